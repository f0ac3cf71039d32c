#include "core/pipeline/lanczos_resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "services/magick_handles.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rz {
namespace {

// The library's epsilon, which it adds to a sample's centre.
constexpr double kEpsilon = 1.0e-12;
constexpr double kLobes = 3.0;
// Past this many bytes of our own buffers the library's resize, which can keep
// its pixels on disk, is the better choice.
constexpr std::uint64_t kMaxBufferBytes = std::uint64_t{256} << 20;

double sinc(double x) {
    if (x == 0.0)
        return 1.0;
    const double a = M_PI * x;
    return std::sin(a) / a;
}

// The source samples and weights of each result sample along one side.
struct Taps {
    std::vector<int> start;
    std::vector<int> count;
    std::vector<float> weight;  // `width` per result sample
    int width = 0;
};

Taps tapsFor(long from, long to) {
    const double factor = static_cast<double>(to) / static_cast<double>(from);
    double scale = std::max(1.0 / factor + kEpsilon, 1.0);
    const double support = scale * kLobes;
    scale = 1.0 / scale;
    Taps taps;
    taps.width = static_cast<int>(2.0 * support + 3.0);
    taps.start.resize(static_cast<std::size_t>(to));
    taps.count.resize(static_cast<std::size_t>(to));
    taps.weight.assign(static_cast<std::size_t>(to) * taps.width, 0.0f);
    std::vector<double> w(static_cast<std::size_t>(taps.width));
    for (long i = 0; i < to; ++i) {
        const double centre = (static_cast<double>(i) + 0.5) / factor + kEpsilon;
        const long start = static_cast<long>(std::max(centre - support + 0.5, 0.0));
        const long stop = static_cast<long>(std::min(centre + support + 0.5, double(from)));
        const int n = static_cast<int>(std::min<long>(stop - start, taps.width));
        double density = 0.0;
        for (int k = 0; k < n; ++k) {
            const double x = scale * (static_cast<double>(start + k) - centre + 0.5);
            w[static_cast<std::size_t>(k)] = sinc(x / kLobes) * sinc(x);
            density += w[static_cast<std::size_t>(k)];
        }
        if (density != 0.0 && density != 1.0)
            for (int k = 0; k < n; ++k)
                w[static_cast<std::size_t>(k)] /= density;
        taps.start[static_cast<std::size_t>(i)] = static_cast<int>(start);
        taps.count[static_cast<std::size_t>(i)] = n;
        for (int k = 0; k < n; ++k)
            taps.weight[static_cast<std::size_t>(i) * taps.width + k] =
                static_cast<float>(w[static_cast<std::size_t>(k)]);
    }
    return taps;
}

// The library keeps each pass's result in its 16-bit scale.
inline float toQuantum(float v) {
    if (v <= 0.0f)
        return 0.0f;
    if (v >= 65535.0f)
        return 65535.0f;
    return static_cast<float>(static_cast<int>(v + 0.5f));
}

// Four lanes: a pixel's three or four channels (a fourth lane of a three-channel
// pixel reads its neighbour's first channel and is not used).
typedef float Lanes __attribute__((vector_size(16)));
typedef int IntLanes __attribute__((vector_size(16)));

inline Lanes toQuantum(Lanes v) {
    const Lanes zero = {0, 0, 0, 0};
    const Lanes top = {65535, 65535, 65535, 65535};
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    return __builtin_convertvector(__builtin_convertvector(v + 0.5f, IntLanes), Lanes);
}

template <typename T>
inline Lanes load4(const T* p) {
    if constexpr (sizeof(T) == 2) {
#if defined(__SSE2__)
        // Spelled out: the compiler widens 16-bit lanes one at a time otherwise.
        const __m128i shorts = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return Lanes(_mm_cvtepi32_ps(_mm_unpacklo_epi16(shorts, _mm_setzero_si128())));
#else
        typedef std::uint16_t Short4 __attribute__((vector_size(8)));
        Short4 v;
        std::memcpy(&v, p, sizeof v);
        return __builtin_convertvector(v, Lanes);
#endif
    } else {
        Lanes v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
}

// One result pixel: its taps summed in order, in float, as the library does.
template <int C, typename In>
inline Lanes sumTaps(const In* p, const float* w, int n) {
    Lanes acc = {0, 0, 0, 0};
    for (int k = 0; k < n; ++k)
        acc += w[k] * load4(p + k * C);
    return toQuantum(acc);
}

template <int C, typename Out>
inline void store(Out* dst, Lanes v) {
    for (int c = 0; c < C; ++c)
        dst[c] = static_cast<Out>(v[c]);
}

// Rows of `inWidth` pixels of C channels to rows of `taps.start.size()` pixels.
// `in` holds one value more than the pixels need (the unused fourth lane).
template <int C, typename In, typename Out>
void horizontal(const In* in, long rows, long inWidth, const Taps& taps, Out* out) {
    const long outWidth = static_cast<long>(taps.start.size());
    for (long y = 0; y < rows; ++y) {
        const In* row = in + y * inWidth * C;
        Out* dst = out + y * outWidth * C;
        auto first = [&](long x) {
            return row + static_cast<long>(taps.start[static_cast<std::size_t>(x)]) * C;
        };
        auto weights = [&](long x) {
            return &taps.weight[static_cast<std::size_t>(x) * taps.width];
        };
        long x = 0;
        // Four pixels at a time where they have as many taps (all but the
        // edges): four sums in flight instead of one waiting on each addition.
        // Each is the same sequence of operations as alone.
        for (; x + 4 <= outWidth; x += 4) {
            const int n = taps.count[static_cast<std::size_t>(x)];
            if (taps.count[static_cast<std::size_t>(x + 1)] != n ||
                taps.count[static_cast<std::size_t>(x + 2)] != n ||
                taps.count[static_cast<std::size_t>(x + 3)] != n) {
                for (long i = x; i < x + 4; ++i)
                    store<C>(dst + i * C, sumTaps<C>(first(i), weights(i),
                                                     taps.count[static_cast<std::size_t>(i)]));
                continue;
            }
            const In* p0 = first(x);
            const In* p1 = first(x + 1);
            const In* p2 = first(x + 2);
            const In* p3 = first(x + 3);
            const float* w0 = weights(x);
            const float* w1 = weights(x + 1);
            const float* w2 = weights(x + 2);
            const float* w3 = weights(x + 3);
            Lanes a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
            for (int k = 0; k < n; ++k) {
                a0 += w0[k] * load4(p0 + k * C);
                a1 += w1[k] * load4(p1 + k * C);
                a2 += w2[k] * load4(p2 + k * C);
                a3 += w3[k] * load4(p3 + k * C);
            }
            store<C>(dst + x * C, toQuantum(a0));
            store<C>(dst + (x + 1) * C, toQuantum(a1));
            store<C>(dst + (x + 2) * C, toQuantum(a2));
            store<C>(dst + (x + 3) * C, toQuantum(a3));
        }
        for (; x < outWidth; ++x)
            store<C>(dst + x * C,
                     sumTaps<C>(first(x), weights(x), taps.count[static_cast<std::size_t>(x)]));
    }
}

// Rows of `values` samples each (pixels times channels) down or up to
// `taps.start.size()` rows; eight samples at a time, summed in registers.
template <typename In, typename Out>
void vertical(const In* in, long values, const Taps& taps, Out* out) {
    const long outRows = static_cast<long>(taps.start.size());
    for (long y = 0; y < outRows; ++y) {
        const float* w = &taps.weight[static_cast<std::size_t>(y) * taps.width];
        const int n = taps.count[static_cast<std::size_t>(y)];
        const In* first = in + taps.start[static_cast<std::size_t>(y)] * values;
        Out* dst = out + y * values;
        long i = 0;
        // Sixteen samples at a time, four sums in flight.
        for (; i + 16 <= values; i += 16) {
            Lanes a = {0, 0, 0, 0}, b = a, c = a, d = a;
            for (int k = 0; k < n; ++k) {
                const In* src = first + k * values + i;
                a += w[k] * load4(src);
                b += w[k] * load4(src + 4);
                c += w[k] * load4(src + 8);
                d += w[k] * load4(src + 12);
            }
            a = toQuantum(a);
            b = toQuantum(b);
            c = toQuantum(c);
            d = toQuantum(d);
            for (int j = 0; j < 4; ++j) {
                dst[i + j] = static_cast<Out>(a[j]);
                dst[i + 4 + j] = static_cast<Out>(b[j]);
                dst[i + 8 + j] = static_cast<Out>(c[j]);
                dst[i + 12 + j] = static_cast<Out>(d[j]);
            }
        }
        for (; i + 8 <= values; i += 8) {
            Lanes a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
            for (int k = 0; k < n; ++k) {
                const In* src = first + k * values + i;
                a += w[k] * load4(src);
                b += w[k] * load4(src + 4);
            }
            a = toQuantum(a);
            b = toQuantum(b);
            for (int c = 0; c < 4; ++c) {
                dst[i + c] = static_cast<Out>(a[c]);
                dst[i + 4 + c] = static_cast<Out>(b[c]);
            }
        }
        for (; i < values; ++i) {
            float acc = 0.0f;
            for (int k = 0; k < n; ++k)
                acc += w[k] * static_cast<float>(first[k * values + i]);
            dst[i] = static_cast<Out>(toQuantum(acc));
        }
    }
}

template <int C>
void resizePixels(const std::uint16_t* in, long W, long H, long w, long h, std::uint16_t* out) {
    const Taps across = tapsFor(W, w);
    const Taps down = tapsFor(H, h);
    // The library's order: the side that shrinks less (or grows) first.
    const double xFactor = static_cast<double>(w) / static_cast<double>(W);
    const double yFactor = static_cast<double>(h) / static_cast<double>(H);
    // The pass between is not cleared first: every value is written before it
    // is read, but for the one past the end, which only an unused lane reads.
    const std::size_t between = xFactor > yFactor ? static_cast<std::size_t>(w) * H * C
                                                  : static_cast<std::size_t>(W) * h * C;
    std::unique_ptr<float[]> mid(new float[between + 1]);
    mid[between] = 0.0f;
    if (xFactor > yFactor) {
        horizontal<C>(in, H, W, across, mid.get());
        vertical(mid.get(), w * C, down, out);
    } else {
        vertical(in, W * C, down, mid.get());
        horizontal<C>(mid.get(), h, W, across, out);
    }
}

}  // namespace

bool lanczosResize(MagickWand* picture, long width, long height) {
    const Image* image = GetImageFromMagickWand(picture);
    if (!image || width <= 0 || height <= 0 || image->matte != MagickFalse)
        return false;
    const long W = static_cast<long>(image->columns);
    const long H = static_cast<long>(image->rows);
    if (W <= 0 || H <= 0)
        return false;
    const bool cmyk = image->colorspace == CMYKColorspace;
    const int channels = cmyk ? 4 : 3;
    // Source and result at 16 bits, the pass between them in floats.
    const bool acrossFirst = static_cast<double>(width) / static_cast<double>(W) >
                             static_cast<double>(height) / static_cast<double>(H);
    const std::uint64_t between =
        acrossFirst ? std::uint64_t(width) * H : std::uint64_t(W) * height;
    const std::uint64_t bytes =
        (std::uint64_t(W) * H * 2 + between * 4 + std::uint64_t(width) * height * 2) * channels;
    if (bytes > kMaxBufferBytes)
        return false;
    // Our buffers count against the library's memory limit like its own
    // pixels do; when the limit is reached, its resize (which can work on
    // disk) takes over.
    if (AcquireMagickResource(MemoryResource, bytes) != MagickTrue)
        return false;
    struct Held {
        std::uint64_t bytes;
        ~Held() { RelinquishMagickResource(MemoryResource, bytes); }
    } held{bytes};
    const char* map = cmyk ? "CMYK" : "RGB";
    // One value more than the pixels: the unused lane of the last pixel.
    // Not cleared first either: the library writes every value.
    const std::size_t inSize = static_cast<std::size_t>(W) * H * channels;
    std::unique_ptr<std::uint16_t[]> in(new std::uint16_t[inSize + 1]);
    in[inSize] = 0;
    if (MagickExportImagePixels(picture, 0, 0, static_cast<size_t>(W), static_cast<size_t>(H), map,
                                ShortPixel, in.get()) != MagickTrue)
        return false;
    std::unique_ptr<std::uint16_t[]> result(
        new std::uint16_t[static_cast<std::size_t>(width) * height * channels]);
    if (cmyk)
        resizePixels<4>(in.get(), W, H, width, height, result.get());
    else
        resizePixels<3>(in.get(), W, H, width, height, result.get());
    // A picture of the new size with everything else of the old (profiles,
    // resolution, quality, properties), made as the library's resize makes
    // its own; its pixels are then ours.
    const ImagePtr owned(CloneImage(image, static_cast<size_t>(width), static_cast<size_t>(height),
                                    MagickTrue, &GetImageFromMagickWand(picture)->exception));
    Image* resized = owned.get();
    if (!resized)
        return false;
    // A palette picture (a grey JPEG) leaves with pixels of its own, as from the
    // library's resize.
    const bool imported =
        SetImageStorageClass(resized, DirectClass) == MagickTrue &&
        ImportImagePixels(resized, 0, 0, static_cast<size_t>(width), static_cast<size_t>(height),
                          map, ShortPixel, result.get()) == MagickTrue;
    MagickWandPtr holder(NewMagickWandFromImage(resized));
    if (!imported || !holder || MagickSetImage(picture, holder.get()) != MagickTrue) {
        // Nothing of ours reached the picture; the library's resize tries again.
        return false;
    }
    return true;
}

}  // namespace rz
