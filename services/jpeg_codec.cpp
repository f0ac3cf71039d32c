#include "services/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// The codec's module interfaces: the round trip swaps the entropy coder.
#include <jpegint.h>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace rz {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the call that set the codec up, carrying the codec's text.
struct JumpingErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char text[JMSG_LENGTH_MAX];
    int warnings;
};

void jumpBack(j_common_ptr codec) {
    auto* errors = reinterpret_cast<JumpingErrors*>(codec->err);
    codec->err->format_message(codec, errors->text);
    std::longjmp(errors->back, 1);
}

// Level -1 is a warning (damaged data the codec worked around); higher levels
// are trace messages.
void countWarning(j_common_ptr codec, int level) {
    if (level < 0)
        ++reinterpret_cast<JumpingErrors*>(codec->err)->warnings;
}

void installErrors(JumpingErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.emit_message = countWarning;
    errors.text[0] = '\0';
    errors.warnings = 0;
}

// Rows of RGB pixels somewhere in memory, `stride` bytes apart.
struct RowsIn {
    const std::uint8_t* first = nullptr;
    long width = 0, height = 0;
    std::size_t stride = 0;
};

// Where decoded rows go: `components` bytes a pixel in `space`, `stride` bytes
// from one row to the next.
struct RowsOut {
    std::uint8_t* first = nullptr;
    std::size_t stride = 0;
    J_COLOR_SPACE space = JCS_RGB;
    int components = 3;
};

// Chroma is kept whole at 90 and above and halved both ways below, as the
// image library chooses.
int samplingFor(int quality) {
    return quality >= 90 ? 1 : 2;
}

// A round trip needs what the coder's entropy stage carries, not its bits:
// the quantised blocks go from the encoder straight to the decoder in coding
// order, skipping the Huffman coding and decoding of every block, which is
// lossless and so changes no pixel. Everything else (colour conversion,
// sampling, DCT, quantisation, upsampling) is the codec's own.
struct Loopback {
    std::vector<JCOEF> blocks;  // DCTSIZE2 coefficients a block, natural order
    std::size_t used = 0;
    bool overrun = false;
};

// The blocks a JPEG of `width` x `height` at `quality` codes.
std::size_t blockCount(long width, long height, int quality) {
    const long mcu = 8L * samplingFor(quality);
    const long mcus = ((width + mcu - 1) / mcu) * ((height + mcu - 1) / mcu);
    const long perMcu = samplingFor(quality) == 1 ? 3 : 6;
    return static_cast<std::size_t>(mcus * perMcu);
}

boolean keepBlocks(j_compress_ptr codec, JBLOCKROW* mcu) {
    auto* loop = static_cast<Loopback*>(codec->client_data);
    for (int b = 0; b < codec->blocks_in_MCU; ++b) {
        if (loop->used + DCTSIZE2 > loop->blocks.size()) {
            loop->overrun = true;
            return TRUE;
        }
        std::memcpy(&loop->blocks[loop->used], mcu[b][0], sizeof(JBLOCK));
        loop->used += DCTSIZE2;
    }
    return TRUE;
}

boolean giveBlocks(j_decompress_ptr codec, JBLOCKROW* mcu) {
    auto* loop = static_cast<Loopback*>(codec->client_data);
    for (int b = 0; b < codec->blocks_in_MCU; ++b) {
        if (loop->used + DCTSIZE2 > loop->blocks.size()) {
            loop->overrun = true;
            std::memset(mcu[b][0], 0, sizeof(JBLOCK));
            continue;
        }
        std::memcpy(mcu[b][0], &loop->blocks[loop->used], sizeof(JBLOCK));
        loop->used += DCTSIZE2;
    }
    return TRUE;
}

// Only trivially destructible state lives between setjmp and a possible
// longjmp here; the bytes are copied out after the codec is done. With
// `loop`, the blocks go there and the bytes hold only the headers.
bool encodeInto(const RowsIn& in, int quality, unsigned char** out, unsigned long* size,
                JumpingErrors& errors, Loopback* loop) {
    jpeg_compress_struct codec;
    codec.err = &errors.manager;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, out, size);
    codec.image_width = static_cast<JDIMENSION>(in.width);
    codec.image_height = static_cast<JDIMENSION>(in.height);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, std::clamp(quality, 1, 100), TRUE);
    const int sampling = samplingFor(quality);
    codec.comp_info[0].h_samp_factor = sampling;
    codec.comp_info[0].v_samp_factor = sampling;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&codec, TRUE);
    if (loop) {
        codec.client_data = loop;
        codec.entropy->encode_mcu = keepBlocks;
    }
    constexpr JDIMENSION kBatch = 16;
    JSAMPROW rows[kBatch];
    while (codec.next_scanline < codec.image_height) {
        const JDIMENSION count = std::min(kBatch, codec.image_height - codec.next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(in.first + (codec.next_scanline + i) * in.stride);
        jpeg_write_scanlines(&codec, rows, count);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

// Decodes a `width` x `height` JPEG and keeps `keep` of it (in its own
// coordinates) in `out`. Rows or columns left out go through `scratch`, one
// row of the whole width, which the caller owns: a jump out of the loop leaves
// nothing here to free.
bool decodeInto(std::string_view bytes, long width, long height, const PixelRect& keep,
                const RowsOut& out, std::uint8_t* scratch, JumpingErrors& errors, Loopback* loop) {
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
    codec.out_color_space = out.space;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&codec);
    if (codec.output_components != out.components || long(codec.output_width) != width ||
        long(codec.output_height) != height) {
        std::snprintf(errors.text, sizeof errors.text, "JPEG decoding gave another picture");
        jpeg_destroy_decompress(&codec);
        return false;
    }
    if (loop) {
        codec.client_data = loop;
        codec.entropy->decode_mcu = giveBlocks;
    }
    const bool wholeRows = keep.x == 0 && keep.width == width;
    const std::size_t keptBytes = static_cast<std::size_t>(keep.width) * out.components;
    while (codec.output_scanline < codec.output_height) {
        const long y = static_cast<long>(codec.output_scanline);
        const bool kept = y >= keep.y && y < keep.y + keep.height;
        std::uint8_t* target = kept ? out.first + (y - keep.y) * out.stride : nullptr;
        JSAMPROW row = kept && wholeRows ? target : scratch;
        jpeg_read_scanlines(&codec, &row, 1);
        if (kept && !wholeRows)
            std::memcpy(target, scratch + keep.x * out.components, keptBytes);
    }
    // Blocks handed over directly leave the scan's bytes unread: nothing
    // after them is wanted.
    if (loop)
        jpeg_abort_decompress(&codec);
    else
        jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return true;
}

std::optional<std::string> encodeRows(const RowsIn& in, int quality, std::string& error,
                                      Loopback* loop = nullptr) {
    if (in.width <= 0 || in.height <= 0 || in.width > JPEG_MAX_DIMENSION ||
        in.height > JPEG_MAX_DIMENSION) {
        error = "picture size not supported by JPEG";
        return std::nullopt;
    }
    JumpingErrors errors;
    installErrors(errors);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = encodeInto(in, quality, &out, &size, errors, loop);
    std::optional<std::string> bytes;
    if (done && out && size > 0)
        bytes.emplace(reinterpret_cast<const char*>(out), size);
    else
        error = errors.text[0] ? errors.text : "JPEG encoding failed";
    std::free(out);
    return bytes;
}

bool decodeRows(std::string_view bytes, long width, long height, const PixelRect& keep,
                const RowsOut& out, std::string& error, Loopback* loop = nullptr) {
    JumpingErrors errors;
    installErrors(errors);
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(width) * out.components);
    if (decodeInto(bytes, width, height, keep, out, scratch.data(), errors, loop))
        return true;
    error = errors.text[0] ? errors.text : "JPEG decoding failed";
    return false;
}

// `in` through JPEG at `quality` and back, `keep` of it into `out`; with
// `loopback`, the blocks skip the entropy coding.
bool roundTripPiece(const RowsIn& in, int quality, const PixelRect& keep, const RowsOut& out,
                    bool loopback, std::string& error) {
    Loopback loop;
    if (loopback)
        loop.blocks.resize(blockCount(in.width, in.height, quality) * DCTSIZE2);
    Loopback* through = loopback ? &loop : nullptr;
    std::optional<std::string> jpeg = encodeRows(in, quality, error, through);
    if (!jpeg)
        return false;
    if (loopback && (loop.overrun || loop.used != loop.blocks.size())) {
        error = "JPEG blocks miscounted";
        return false;
    }
    loop.used = 0;
    if (!decodeRows(*jpeg, in.width, in.height, keep, out, error, through))
        return false;
    if (loopback && (loop.overrun || loop.used != loop.blocks.size())) {
        error = "JPEG blocks miscounted";
        return false;
    }
    return true;
}

// Whether the blocks handed over directly give what real JPEG bytes give, on
// a small picture with both samplings and edges off the block grid: checked
// once, so a codec built another way falls back to coding the bits.
bool loopbackMatches() {
    static const bool matches = [] {
        constexpr long kWidth = 45, kHeight = 37;
        std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>((i * 7919) % 251 + (i / 3 % kWidth) * 2);
        const RowsIn in{pixels.data(), kWidth, kHeight, kWidth * 3};
        for (int quality : {91, 75}) {
            std::vector<std::uint8_t> viaBits(pixels.size()), viaBlocks(pixels.size());
            std::string error;
            const PixelRect all{0, 0, kWidth, kHeight};
            if (!roundTripPiece(in, quality, all, {viaBits.data(), kWidth * 3, JCS_RGB, 3}, false,
                                error) ||
                !roundTripPiece(in, quality, all, {viaBlocks.data(), kWidth * 3, JCS_RGB, 3}, true,
                                error) ||
                viaBits != viaBlocks)
                return false;
        }
        return true;
    }();
    return matches;
}

// Runs `work(i)` for every i in [0, count) on at most `threads` threads, this
// one among them, taking the next index as each finishes; returns when all
// are done.
template <typename Work>
void onThreads(std::size_t count, int threads, Work work) {
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::jthread> helpers;
    const std::size_t extra = std::min<std::size_t>(count, std::max(1, threads)) - (count ? 1 : 0);
    for (std::size_t i = 0; i < extra; ++i)
        helpers.emplace_back(drain);
    drain();
}

// `keep` of `picture` (on the block grid of one JPEG of the whole picture at
// `quality`) through JPEG and back into `out`, whose first row is the first
// kept one. The kept rows are cut into bands on block rows, each coded as a
// JPEG of its own on the next free thread; with halved chroma each band and
// the kept columns carry one block of their neighbours on every side, since
// the decoder smooths chroma across blocks. So every kept pixel comes out as
// one JPEG of the whole picture would give it.
bool roundTripRect(const RowsIn& picture, const PixelRect& keep, int quality, const RowsOut& out,
                   int threads, std::string& error) {
    // Bands this short would spend more on the codec's set-up than they save.
    constexpr long kBandRows = 256;
    const long unit = 8L * samplingFor(quality);
    const long margin = samplingFor(quality) == 1 ? 0 : unit;
    const long left = std::max(0L, keep.x - margin);
    const long right = std::min(picture.width, keep.x + keep.width + margin);
    long bandRows = keep.height;
    if (threads > 1 && keep.height >= 2 * kBandRows) {
        // Several bands a thread, so one slow band does not leave a core idle.
        const long bands = std::min<long>(keep.height / kBandRows, 4L * threads);
        bandRows = ((keep.height + bands - 1) / bands + unit - 1) / unit * unit;
    }
    struct Band {
        long top = 0, rows = 0;
        std::string error;
        bool done = false;
    };
    const bool loopback = loopbackMatches();
    std::vector<Band> bands;
    for (long top = keep.y; top < keep.y + keep.height; top += bandRows)
        bands.push_back({top, std::min(bandRows, keep.y + keep.height - top), {}, false});
    onThreads(bands.size(), threads, [&](std::size_t i) {
        Band& b = bands[i];
        const long from = std::max(0L, b.top - margin);
        const long to = std::min(picture.height, b.top + b.rows + margin);
        RowsIn part{picture.first + from * picture.stride + left * 3, right - left, to - from,
                    picture.stride};
        RowsOut into = out;
        into.first = out.first + (b.top - keep.y) * out.stride;
        b.done = roundTripPiece(part, quality, {keep.x - left, b.top - from, keep.width, b.rows},
                                into, loopback, b.error);
    });
    for (const Band& b : bands)
        if (!b.done) {
            error = b.error.empty() ? "JPEG round trip failed" : b.error;
            return false;
        }
    return true;
}

RowsIn rowsOf(const RgbPixels& pixels) {
    return {pixels.bytes.data(), pixels.width, pixels.height,
            static_cast<std::size_t>(pixels.width) * 3};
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
    return encodeRows(rowsOf(pixels), quality, error);
}

namespace {

bool readSize(std::string_view bytes, long& width, long& height, JumpingErrors& errors) {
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
    width = static_cast<long>(codec.image_width);
    height = static_cast<long>(codec.image_height);
    jpeg_destroy_decompress(&codec);
    return true;
}

}  // namespace

std::optional<RgbPixels> decodeJpeg(std::string_view bytes, std::string& error) {
    JumpingErrors errors;
    installErrors(errors);
    RgbPixels pixels;
    if (!readSize(bytes, pixels.width, pixels.height, errors)) {
        error = errors.text[0] ? errors.text : "JPEG decoding failed";
        return std::nullopt;
    }
    pixels.bytes.resize(static_cast<std::size_t>(pixels.width * pixels.height * 3));
    const RowsOut out{pixels.bytes.data(), static_cast<std::size_t>(pixels.width) * 3, JCS_RGB, 3};
    if (!decodeRows(bytes, pixels.width, pixels.height, {0, 0, pixels.width, pixels.height}, out,
                    error))
        return std::nullopt;
    return pixels;
}

PixelRect jpegBlockAligned(const PixelRect& rect, long width, long height, int quality) {
    const long unit = 8L * samplingFor(quality);
    const long left = std::clamp(rect.x, 0L, width) / unit * unit;
    const long top = std::clamp(rect.y, 0L, height) / unit * unit;
    const long right =
        std::min(width, (std::clamp(rect.x + rect.width, 0L, width) + unit - 1) / unit * unit);
    const long bottom =
        std::min(height, (std::clamp(rect.y + rect.height, 0L, height) + unit - 1) / unit * unit);
    if (rect.width <= 0 || rect.height <= 0 || right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

bool jpegRoundTrip(RgbPixels& pixels, int quality, std::string& error, int threads) {
    if (pixels.empty()) {
        error = "empty picture";
        return false;
    }
    // Taken over only once every band came through: a failure leaves the
    // pixels as they were. The bands also read their neighbours' rows, which
    // must not change under them.
    std::vector<std::uint8_t> back(pixels.bytes.size());
    const RowsOut out{back.data(), static_cast<std::size_t>(pixels.width) * 3, JCS_RGB, 3};
    if (!roundTripRect(rowsOf(pixels), {0, 0, pixels.width, pixels.height}, quality, out, threads,
                       error))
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
    if (!jpegRoundTripRegion(pixels, {0, 0, pixels.width, pixels.height}, quality, screen, error,
                             threads))
        return std::nullopt;
    return screen;
}

bool jpegRoundTripRegion(const RgbPixels& pixels, const PixelRect& rect, int quality,
                         ScreenPixels& screen, std::string& error, int threads) {
    if (pixels.empty() || screen.width != pixels.width || screen.height != pixels.height ||
        screen.bytes.size() != static_cast<std::size_t>(pixels.width * pixels.height * 4)) {
        error = "empty picture";
        return false;
    }
    const PixelRect keep = jpegBlockAligned(rect, pixels.width, pixels.height, quality);
    if (keep.width <= 0)
        return true;
    const std::size_t stride = static_cast<std::size_t>(screen.width) * 4;
    const RowsOut out{screen.bytes.data() + keep.y * stride + keep.x * 4, stride, JCS_EXT_BGRA, 4};
    return roundTripRect(rowsOf(pixels), keep, quality, out, threads, error);
}

bool jpegRoundTripPart(const RgbPixels& pixels, const PixelRect& part, int quality, RgbPixels& to,
                       long x, long y, std::string& error, int threads) {
    if (part.width <= 0 || part.height <= 0 || part.x < 0 || part.y < 0 ||
        part.x + part.width > pixels.width || part.y + part.height > pixels.height || x < 0 ||
        y < 0 || x >= to.width || y >= to.height || &pixels == &to) {
        error = "picture part outside the picture";
        return false;
    }
    const std::size_t inStride = static_cast<std::size_t>(pixels.width) * 3;
    const RowsIn in{pixels.bytes.data() + part.y * inStride + part.x * 3, part.width, part.height,
                    inStride};
    const PixelRect whole{0, 0, part.width, part.height};
    if (x + part.width <= to.width && y + part.height <= to.height) {
        const std::size_t outStride = static_cast<std::size_t>(to.width) * 3;
        const RowsOut out{to.bytes.data() + y * outStride + x * 3, outStride, JCS_RGB, 3};
        return roundTripRect(in, whole, quality, out, threads, error);
    }
    // Hanging over the edge of `to`: coded whole, then cut.
    RgbPixels back = filledRgb(part.width, part.height, 0, 0, 0);
    const RowsOut out{back.bytes.data(), static_cast<std::size_t>(part.width) * 3, JCS_RGB, 3};
    if (!roundTripRect(in, whole, quality, out, threads, error))
        return false;
    const long columns = std::min(part.width, to.width - x);
    for (long row = 0; row < std::min(part.height, to.height - y); ++row)
        std::memcpy(to.row(y + row) + x * 3, back.row(row), static_cast<std::size_t>(columns * 3));
    return true;
}

namespace {

// The whole file in RGB rows, when it is a colour or grey JPEG. `file` is the
// caller's, as is `pixels`, sized here before any row is read.
bool decodeFile(std::FILE* file, RgbPixels& pixels, JumpingErrors& errors) {
    jpeg_decompress_struct codec;
    codec.err = &errors.manager;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&codec);
        return false;
    }
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file);
    jpeg_read_header(&codec, TRUE);
    if (codec.jpeg_color_space != JCS_YCbCr && codec.jpeg_color_space != JCS_GRAYSCALE &&
        codec.jpeg_color_space != JCS_RGB) {
        std::snprintf(errors.text, sizeof errors.text, "not a colour or grey JPEG");
        jpeg_destroy_decompress(&codec);
        return false;
    }
    // Far past any camera: such a picture is left to the library's limits.
    constexpr double kMostPixels = 256.0 * 1024 * 1024;
    if (double(codec.image_width) * double(codec.image_height) > kMostPixels) {
        std::snprintf(errors.text, sizeof errors.text, "picture too large");
        jpeg_destroy_decompress(&codec);
        return false;
    }
    codec.out_color_space = JCS_RGB;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&codec);
    pixels.width = static_cast<long>(codec.output_width);
    pixels.height = static_cast<long>(codec.output_height);
    pixels.bytes.resize(static_cast<std::size_t>(pixels.width) * 3 *
                        static_cast<std::size_t>(pixels.height));
    const std::size_t stride = static_cast<std::size_t>(pixels.width) * 3;
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = pixels.bytes.data() + codec.output_scanline * stride;
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return true;
}

}  // namespace

bool decodeJpegFile(const std::string& path, RgbPixels& pixels, std::string& error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    JumpingErrors errors;
    installErrors(errors);
    if (!file)
        error = "cannot open the file";
    else if (!decodeFile(file.get(), pixels, errors))
        error = errors.text[0] ? errors.text : "JPEG decoding failed";
    else if (errors.warnings > 0)
        error = "damaged JPEG data";
    else
        return true;
    pixels.width = pixels.height = 0;
    pixels.bytes.clear();
    return false;
}

}  // namespace rz
