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
// longjmp here; the bytes are copied out after the codec is done.
bool encodeInto(const RgbPixels& pixels, int quality, unsigned char** out, unsigned long* size,
                JumpingErrors& errors) {
    jpeg_compress_struct codec;
    codec.err = &errors.manager;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&codec);
        return false;
    }
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, out, size);
    codec.image_width = static_cast<JDIMENSION>(pixels.width);
    codec.image_height = static_cast<JDIMENSION>(pixels.height);
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, std::clamp(quality, 1, 100), TRUE);
    const int sampling = quality >= 90 ? 1 : 2;
    codec.comp_info[0].h_samp_factor = sampling;
    codec.comp_info[0].v_samp_factor = sampling;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.row(static_cast<long>(codec.next_scanline)));
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return true;
}

bool decodeFrom(std::string_view bytes, RgbPixels& pixels, JumpingErrors& errors) {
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
    codec.out_color_space = JCS_RGB;
    codec.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&codec);
    if (codec.output_components != 3) {
        std::snprintf(errors.text, sizeof errors.text, "unsupported JPEG colour layout");
        jpeg_destroy_decompress(&codec);
        return false;
    }
    if (pixels.width != static_cast<long>(codec.output_width) ||
        pixels.height != static_cast<long>(codec.output_height)) {
        // Sized before any row is read: a jump out of the loop below leaves only
        // the vector to free, which its owner does.
        pixels.width = static_cast<long>(codec.output_width);
        pixels.height = static_cast<long>(codec.output_height);
        pixels.bytes.resize(static_cast<std::size_t>(pixels.width * pixels.height * 3));
    }
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW row = pixels.row(static_cast<long>(codec.output_scanline));
        jpeg_read_scanlines(&codec, &row, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return true;
}

// The rows [top, top + rows) of `whole` through JPEG into `back`. The band
// coded reaches `margin` rows beyond them on each side (within the picture):
// the decoder smooths halved chroma across neighbouring block rows, so only
// with a neighbour of the same content on each side do the seam rows come out
// as they would from one JPEG of the whole.
bool roundTripBand(const RgbPixels& whole, long top, long rows, long margin, int quality,
                   RgbPixels& back, std::string& error) {
    const long from = std::max(0L, top - margin);
    const long to = std::min(whole.height, top + rows + margin);
    RgbPixels band;
    band.width = whole.width;
    band.height = to - from;
    band.bytes.assign(whole.row(from),
                      whole.row(from) + static_cast<std::size_t>(band.height * whole.width * 3));
    std::optional<std::string> jpeg = encodeJpeg(band, quality, error);
    if (!jpeg)
        return false;
    std::optional<RgbPixels> decoded = decodeJpeg(*jpeg, error);
    if (!decoded || decoded->width != whole.width || decoded->height != band.height) {
        if (error.empty())
            error = "JPEG decoding gave another size";
        return false;
    }
    back.width = whole.width;
    back.height = rows;
    const std::uint8_t* first = decoded->row(top - from);
    back.bytes.assign(first, first + static_cast<std::size_t>(rows * whole.width * 3));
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
    if (pixels.empty() || pixels.width > JPEG_MAX_DIMENSION || pixels.height > JPEG_MAX_DIMENSION) {
        error = "picture size not supported by JPEG";
        return std::nullopt;
    }
    JumpingErrors errors;
    installErrors(errors);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = encodeInto(pixels, quality, &out, &size, errors);
    std::optional<std::string> bytes;
    if (done && out && size > 0)
        bytes.emplace(reinterpret_cast<const char*>(out), size);
    else
        error = errors.text[0] ? errors.text : "JPEG encoding failed";
    std::free(out);
    return bytes;
}

std::optional<RgbPixels> decodeJpeg(std::string_view bytes, std::string& error) {
    JumpingErrors errors;
    installErrors(errors);
    RgbPixels pixels;
    if (!decodeFrom(bytes, pixels, errors)) {
        error = errors.text[0] ? errors.text : "JPEG decoding failed";
        return std::nullopt;
    }
    return pixels;
}

bool jpegRoundTrip(RgbPixels& pixels, int quality, std::string& error, int threads) {
    if (pixels.empty()) {
        error = "empty picture";
        return false;
    }
    // A band of fewer rows than this gains nothing from a thread of its own.
    constexpr long kBandRows = 512;
    // Bands start on 16-row steps, so every 8 x 8 block (and every block of
    // halved chroma) sits where one JPEG of the whole picture would put it.
    constexpr long kBlockRows = 16;
    const long wanted = std::clamp<long>(threads, 1, std::max(1L, pixels.height / kBandRows));
    long bandRows = (pixels.height + wanted - 1) / wanted;
    bandRows = (bandRows + kBlockRows - 1) / kBlockRows * kBlockRows;
    std::vector<long> tops;
    for (long top = 0; top < pixels.height; top += bandRows)
        tops.push_back(top);
    std::vector<std::string> errors(tops.size());
    std::vector<RgbPixels> bands(tops.size());
    std::vector<char> done(tops.size(), 0);
    auto run = [&](std::size_t i) {
        done[i] = roundTripBand(pixels, tops[i], std::min(bandRows, pixels.height - tops[i]),
                                kBlockRows, quality, bands[i], errors[i]);
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < tops.size(); ++i)
            helpers.emplace_back(run, i);
        run(0);
    }
    for (std::size_t i = 0; i < tops.size(); ++i)
        if (!done[i]) {
            error = errors[i];
            return false;
        }
    for (std::size_t i = 0; i < tops.size(); ++i)
        std::memcpy(pixels.row(tops[i]), bands[i].bytes.data(), bands[i].bytes.size());
    return true;
}

}  // namespace rz
