#include "services/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <thread>

namespace rz {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the call that set the codec up, carrying the codec's text.
struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
};

void jumpBack(j_common_ptr codec) {
    auto* errors = reinterpret_cast<JumpingErrors*>(codec->err);
    codec->err->format_message(codec, errors->text);
    std::longjmp(errors->back, 1);
}

void quietWarning(j_common_ptr, int) {}

void installErrors(JumpingErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.emit_message = quietWarning;
    errors.text[0] = '\0';
}

// Only trivially destructible state lives between setjmp and a possible
// longjmp here; the bytes are copied out after the codec is done. `first` is
// the top row of `height` rows of `width` RGB pixels.
bool encodeInto(const std::uint8_t* first, long width, long height, int quality,
                unsigned char** out, unsigned long* size, JumpingErrors& errors) {
    jpeg_compress_struct codec;
    codec.err = &errors.manager;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, out, size);
    codec.image_width = static_cast<JDIMENSION>(width);
    codec.image_height = static_cast<JDIMENSION>(height);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, std::clamp(quality, 1, 100), TRUE);
    const int sampling = quality >= 90 ? 1 : 2;
    codec.comp_info[0].h_samp_factor = sampling;
    codec.comp_info[0].v_samp_factor = sampling;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&codec, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    while (codec.next_scanline < codec.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(first + codec.next_scanline * stride);
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

// The decoded rows in `space` (3 or 4 bytes a pixel) into `pixels`, sized
// here before any row is read: a jump out of the loop below leaves only the
// vector to free, which its owner does.
bool decodeFrom(std::string_view bytes, J_COLOR_SPACE space, int components,
                std::vector<std::uint8_t>& pixels, long& width, long& height,
                JumpingErrors& errors) {
    jpeg_decompress_struct codec;
    codec.err = &errors.manager;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    jpeg_create_decompress(&codec);
    jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&codec, TRUE);
    codec.out_color_space = space;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&codec);
    if (codec.output_components != components) {
        std::snprintf(errors.text, sizeof errors.text, "unsupported JPEG colour layout");
        jpeg_destroy_decompress(&codec);
        return false;
    }
    width = static_cast<long>(codec.output_width);
    height = static_cast<long>(codec.output_height);
    const std::size_t stride = static_cast<std::size_t>(width) * components;
    pixels.resize(stride * static_cast<std::size_t>(height));
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = pixels.data() + codec.output_scanline * stride;
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return true;
}

std::optional<std::string> encodeRows(const std::uint8_t* first, long width, long height,
                                      int quality, std::string& error) {
    if (width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        error = "picture size not supported by JPEG";
        return std::nullopt;
    }
    JumpingErrors errors;
    installErrors(errors);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = encodeInto(first, width, height, quality, &out, &size, errors);
    std::optional<std::string> bytes;
    if (done && out && size > 0)
        bytes.emplace(reinterpret_cast<const char*>(out), size);
    else
        error = errors.text[0] ? errors.text : "JPEG encoding failed";
    std::free(out);
    return bytes;
}

bool decodeRows(std::string_view bytes, J_COLOR_SPACE space, int components,
                std::vector<std::uint8_t>& pixels, long& width, long& height, std::string& error) {
    JumpingErrors errors;
    installErrors(errors);
    if (decodeFrom(bytes, space, components, pixels, width, height, errors))
        return true;
    error = errors.text[0] ? errors.text : "JPEG decoding failed";
    return false;
}

// Runs `work(i)` for i in [0, count), the first on this thread and each other
// on a thread of its own; returns when all are done.
template <typename Work>
void onBands(std::size_t count, Work work) {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < count; ++i)
        helpers.emplace_back(work, i);
    if (count > 0)
        work(0);
}

// `pixels` through JPEG at `quality` into `out` (rows of `components` bytes a
// pixel in `space`; `out` may be the pixels themselves). Bands start on 16-row
// steps, so every 8 x 8 block (and every block of halved chroma) sits where one
// JPEG of the whole picture would put it; each band is coded with one block
// row of its neighbours on either side, since the decoder smooths halved
// chroma across block rows, so its seam rows come out as they would from one
// JPEG of the whole. Every band is encoded before any is written back, as the
// margins read rows of the neighbouring bands.
bool roundTripBands(const RgbPixels& pixels, int quality, int threads, J_COLOR_SPACE space,
                    int components, std::uint8_t* out, std::string& error) {
    // A band of fewer rows than this gains nothing from a thread of its own.
    constexpr long kBandRows = 512;
    constexpr long kBlockRows = 16;
    const long wanted = std::clamp<long>(threads, 1, std::max(1L, pixels.height / kBandRows));
    long bandRows = (pixels.height + wanted - 1) / wanted;
    bandRows = (bandRows + kBlockRows - 1) / kBlockRows * kBlockRows;
    struct Band {
        long top = 0, rows = 0, from = 0, to = 0;
        std::optional<std::string> jpeg;
        std::string error;
        bool done = false;
    };
    std::vector<Band> bands;
    for (long top = 0; top < pixels.height; top += bandRows) {
        Band b;
        b.top = top;
        b.rows = std::min(bandRows, pixels.height - top);
        b.from = std::max(0L, top - kBlockRows);
        b.to = std::min(pixels.height, top + b.rows + kBlockRows);
        bands.push_back(std::move(b));
    }
    onBands(bands.size(), [&](std::size_t i) {
        Band& b = bands[i];
        b.jpeg = encodeRows(pixels.row(b.from), pixels.width, b.to - b.from, quality, b.error);
    });
    const std::size_t stride = static_cast<std::size_t>(pixels.width) * components;
    onBands(bands.size(), [&](std::size_t i) {
        Band& b = bands[i];
        if (!b.jpeg)
            return;
        std::vector<std::uint8_t> decoded;
        long w = 0, h = 0;
        if (!decodeRows(*b.jpeg, space, components, decoded, w, h, b.error))
            return;
        if (w != pixels.width || h != b.to - b.from) {
            b.error = "JPEG decoding gave another size";
            return;
        }
        std::memcpy(out + static_cast<std::size_t>(b.top) * stride,
                    decoded.data() + static_cast<std::size_t>(b.top - b.from) * stride,
                    static_cast<std::size_t>(b.rows) * stride);
        b.done = true;
    });
    for (const Band& b : bands)
        if (!b.done) {
            error = b.error.empty() ? "JPEG round trip failed" : b.error;
            return false;
        }
    return true;
}

}  // namespace

RgbPixels filledRgb(long width, long height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    RgbPixels p;
    p.width = std::max(0L, width);
    p.height = std::max(0L, height);
    p.bytes.resize(static_cast<std::size_t>(p.width * p.height * 3));
    for (std::size_t i = 0; i < p.bytes.size(); i += 3) {
        p.bytes[i] = r;
        p.bytes[i + 1] = g;
        p.bytes[i + 2] = b;
    }
    return p;
}

std::optional<std::string> encodeJpeg(const RgbPixels& pixels, int quality, std::string& error) {
    if (pixels.empty()) {
        error = "empty picture";
        return std::nullopt;
    }
    return encodeRows(pixels.row(0), pixels.width, pixels.height, quality, error);
}

std::optional<RgbPixels> decodeJpeg(std::string_view bytes, std::string& error) {
    RgbPixels pixels;
    if (!decodeRows(bytes, JCS_RGB, 3, pixels.bytes, pixels.width, pixels.height, error))
        return std::nullopt;
    return pixels;
}

bool jpegRoundTrip(RgbPixels& pixels, int quality, std::string& error, int threads) {
    if (pixels.empty()) {
        error = "empty picture";
        return false;
    }
    // Taken over only once every band came through: a failure leaves the
    // pixels as they were.
    std::vector<std::uint8_t> back(pixels.bytes.size());
    if (!roundTripBands(pixels, quality, threads, JCS_RGB, 3, back.data(), error))
        return false;
    pixels.bytes.swap(back);
    return true;
}

std::optional<ScreenPixels> jpegRoundTripForScreen(const RgbPixels& pixels, int quality,
                                                   std::string& error, int threads) {
    if (pixels.empty()) {
        error = "empty picture";
        return std::nullopt;
    }
    ScreenPixels screen;
    screen.width = pixels.width;
    screen.height = pixels.height;
    screen.bytes.resize(static_cast<std::size_t>(pixels.width * pixels.height * 4));
    if (!roundTripBands(pixels, quality, threads, JCS_EXT_BGRA, 4, screen.bytes.data(), error))
        return std::nullopt;
    return screen;
}

}  // namespace rz
