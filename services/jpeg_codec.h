#pragma once
// JPEG in memory for what is only shown on screen: the tool previews' panes
// encode at the pane quality and decode again so the screen shows what such a
// JPEG looks like. The image library does the same at 16 bits a channel and
// through its pixel cache, several times slower on a camera photo; these work
// on plain 8-bit rows and split a large picture into bands on two threads.
// Nothing written to disk goes through here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// 8-bit RGB rows, top to bottom, no padding.
struct RgbPixels {
    long width = 0;
    long height = 0;
    std::vector<std::uint8_t> bytes;

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* row(long y) { return bytes.data() + static_cast<std::size_t>(y * width * 3); }
    const std::uint8_t* row(long y) const {
        return bytes.data() + static_cast<std::size_t>(y * width * 3);
    }
};

// A rectangle of a picture, in pixels.
struct PixelRect {
    long x = 0, y = 0, width = 0, height = 0;
};

// 32-bit rows as the screen takes them: blue, green, red, then 0xFF.
struct ScreenPixels {
    long width = 0;
    long height = 0;
    std::vector<std::uint8_t> bytes;
};

// A `width` x `height` picture of one colour.
RgbPixels filledRgb(long width, long height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The pixels of a colour (YCbCr or RGB) or grey JPEG file at 8 bits, as stored:
// no turn for an orientation tag, no colour profile applied. nullopt with a
// reason in `error` for any other kind (CMYK, say), for data the codec had to
// work around, and for anything that is no JPEG: the caller then leaves the
// file to the image library, which knows what to do with those. Read into
// `pixels`, whose memory is reused; false with a reason in `error` (and
// `pixels` empty) when the file is not read.
bool decodeJpegFile(const std::string& path, RgbPixels& pixels, std::string& error);

// The JPEG bytes at `quality`, with the chroma sampling the image library
// chooses for that quality (full at 90 and above, halved both ways below), so a
// round trip here looks like one through the library. nullopt with the codec's
// text in `error` on failure.
std::optional<std::string> encodeJpeg(const RgbPixels& pixels, int quality, std::string& error);

// The pixels of JPEG bytes (a grey JPEG comes out as RGB). nullopt with the
// codec's text in `error` when the bytes do not decode.
std::optional<RgbPixels> decodeJpeg(std::string_view bytes, std::string& error);

// The pixels through JPEG at `quality` and back, in place. A tall picture is
// cut into bands whose seams fall on the codec's block rows, the bands coded on
// at most `threads` threads, so the blocks are the ones one JPEG of the whole
// would have. False with the codec's text in `error` when it fails (the pixels
// are then as they were).
bool jpegRoundTrip(RgbPixels& pixels, int quality, std::string& error, int threads = 2);

// The same round trip, decoded straight into the screen's 32-bit rows.
std::optional<ScreenPixels> jpegRoundTripForScreen(const RgbPixels& pixels, int quality,
                                                   std::string& error, int threads = 2);

// `rect` grown outwards to the block grid of a JPEG at `quality` of a `width` x
// `height` picture (its sides on the grid or on the picture's edge) and cut to
// the picture. Empty when nothing of `rect` is inside.
PixelRect jpegBlockAligned(const PixelRect& rect, long width, long height, int quality);

// Only the blocks of `rect` (grown to the grid as above) after the round trip
// of `pixels` at `quality`, written to the same place in `screen`, which has
// the size of `pixels`: the very pixels the round trip of the whole picture
// gives there, the rest of `screen` untouched. A picture that changed in one
// place is brought up to date at the cost of that place. On failure (false,
// the codec's text in `error`) the rectangle's pixels are undefined.
bool jpegRoundTripRegion(const RgbPixels& pixels, const PixelRect& rect, int quality,
                         ScreenPixels& screen, std::string& error, int threads = 2);

// `part` of `pixels` as a picture of its own through JPEG at `quality` and
// back, written into `to` (another picture) with its top-left corner at (x, y);
// whatever falls outside `to` is left off. On failure the written place is
// undefined.
bool jpegRoundTripPart(const RgbPixels& pixels, const PixelRect& part, int quality, RgbPixels& to,
                       long x, long y, std::string& error, int threads = 2);

}  // namespace rz
