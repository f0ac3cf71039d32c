/*
 * Builds what the crop and join previews show, without writing files. A checker texture is cut
 * from one shared 128 x 128 tile and laid under pictures with an alpha channel. Pictures are
 * exported as 8-bit RGB, darkened by a fixed 153 per byte, and passed through JPEG for the pane.
 * Two index helpers wrap around the entry list, and SpareRows passes one buffer between threads
 * under its mutex.
 */
#include "tools/tool_preview.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <mutex>
#include <utility>
#include <vector>

#include "services/colour_space.h"

namespace rz {
namespace {

// Sixteen squares of kCheckerSquare per side, an even count, so each tile ends where the next
// one's pattern begins and the texture has no seams.
constexpr long kTileSide = 128;

// The 128 x 128 tile, made once; the tiles of any size are cut from it. Read
// by preview workers of both tools, so it is built under call_once and only
// cloned afterwards.
MagickWand* checkerTile() {
    static MagickWandPtr tile;
    static std::once_flag once;
    // If constituting the tile fails, `tile` stays null and call_once does not retry, so every
    // later call returns nullptr.
    std::call_once(once, [] {
        std::vector<unsigned char> grey(static_cast<std::size_t>(kTileSide * kTileSide));
        for (long y = 0; y < kTileSide; ++y)
            for (long x = 0; x < kTileSide; ++x) {
                // For example, x = 9 and y = 3 give 1 + 0, an odd sum, so 0xCC; x = 0 and y = 0
                // give the light square in the top-left corner.
                const bool light = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
                grey[static_cast<std::size_t>(y * kTileSide + x)] = light ? 0xFF : 0xCC;
            }
        MagickWandPtr w = newMagickWand();
        // The "I" map reads one intensity byte per pixel, so the grey bytes become a grey image.
        if (MagickConstituteImage(w.get(), kTileSide, kTileSide, "I", CharPixel, grey.data()) ==
            MagickTrue) {
            MagickSetImageColorspace(w.get(), sRGBColorspace);
            tile = std::move(w);
        }
    });
    return tile.get();
}

}  // namespace

MagickWandPtr checkerBackground(long width, long height) {
    MagickWandPtr canvas = newMagickWand();
    PixelWandPtr white = newPixelWand();
    PixelSetColor(white.get(), "#FFFFFF");
    // Only a failed canvas gives nullptr; a missing tile or a failed texture falls back to the
    // plain white canvas.
    if (MagickNewImage(canvas.get(), static_cast<size_t>(width), static_cast<size_t>(height),
                       white.get()) != MagickTrue)
        return nullptr;
    MagickWand* tile = checkerTile();
    if (!tile)
        return canvas;
    MagickWandPtr tiled(MagickTextureImage(canvas.get(), tile));
    if (!tiled)
        return canvas;
    MagickSetImageType(tiled.get(), TrueColorType);
    return tiled;
}

void layOnChecker(MagickWandPtr& picture) {
    // Pictures without an active alpha channel are left as they are, so opaque pictures cost no
    // extra copy.
    if (!picture || MagickGetImageAlphaChannel(picture.get()) != MagickTrue)
        return;
    MagickWandPtr background =
        checkerBackground(static_cast<long>(MagickGetImageWidth(picture.get())),
                          static_cast<long>(MagickGetImageHeight(picture.get())));
    if (!background)
        return;
    MagickCompositeImage(background.get(), picture.get(), OverCompositeOp, 0, 0);
    // The result keeps the picture's resolution and format for the steps after.
    double xr = 0, yr = 0;
    MagickGetImageResolution(picture.get(), &xr, &yr);
    MagickSetImageResolution(background.get(), xr, yr);
    MagickSetImageUnits(background.get(), MagickGetImageUnits(picture.get()));
    MagickTextPtr format(MagickGetImageFormat(picture.get()));
    if (format && *format)
        MagickSetImageFormat(background.get(), format.get());
    // The caller's wand now holds the composited copy, and the old picture is released through the
    // pointer.
    picture = std::move(background);
}

int searchPreviewEntry(int count, int current, int direction,
                       const std::function<bool(int)>& givesPicture) {
    if (count <= 0)
        return -1;
    // An out-of-range start counts as 0: with count 5 and current 7, the forward search checks 0
    // through 4.
    if (current < 0 || current >= count)
        current = 0;
    if (direction >= 0) {
        for (int i = current; i < count; ++i)
            if (givesPicture(i))
                return i;
        for (int i = 0; i < current; ++i)
            if (givesPicture(i))
                return i;
    } else {
        // Going back with count 5 and current 2 checks 2, 1, 0, then 4, 3.
        for (int i = current; i >= 0; --i)
            if (givesPicture(i))
                return i;
        for (int i = count - 1; i > current; --i)
            if (givesPicture(i))
                return i;
    }
    return -1;
}

int stepPreviewIndex(int index, int count, bool forward) {
    if (count <= 0)
        return 0;
    if (index < 0 || index >= count)
        index = 0;
    // With count 4, forward from 3 gives 0, and back from 0 gives (0 + 3) % 4 = 3.
    return forward ? (index + 1) % count : (index + count - 1) % count;
}

RgbPixels exportRgb(MagickWand* picture) {
    // The conversion changes the caller's wand in place, not a copy.
    if (isCmyk(picture))
        makeSrgb(picture);
    RgbPixels pixels;
    pixels.width = static_cast<long>(MagickGetImageWidth(picture));
    pixels.height = static_cast<long>(MagickGetImageHeight(picture));
    pixels.bytes.resize(static_cast<std::size_t>(pixels.width * pixels.height * 3));
    // Zero width or height leaves the bytes empty, and that case and a failed export both return a
    // default RgbPixels.
    if (pixels.empty() || MagickExportImagePixels(picture, 0, 0, static_cast<size_t>(pixels.width),
                                                  static_cast<size_t>(pixels.height), "RGB",
                                                  CharPixel, pixels.bytes.data()) != MagickTrue)
        return {};
    return pixels;
}

namespace {

// 60 % of 255 is 153 exactly, and of 65535 it is 153 x 257: lowering the
// 8-bit value gives the very pixels the library's 16-bit step would.
constexpr std::uint8_t kLowered = 153;

// Works in place when `from` equals `to`, because each byte is read before it is written.
void darkenBytes(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step; a camera photo is tens of megabytes.
    const __m128i lowered = _mm_set1_epi8(static_cast<char>(kLowered));
    // _mm_subs_epu8 stops at 0 just as the scalar min does: 200 becomes 47, and 100 becomes 0.
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_subs_epu8(v, lowered));
    }
#endif
    // Handles the last bytes of fewer than 16, or every byte when SSE2 is absent.
    for (; i < count; ++i)
        to[i] = static_cast<std::uint8_t>(from[i] - std::min(from[i], kLowered));
}

}  // namespace

void darkenForPreview(RgbPixels& pixels) {
    darkenBytes(pixels.bytes.data(), pixels.bytes.data(), pixels.bytes.size());
}

void darkenForPreview(const RgbPixels& from, RgbPixels& to) {
    to.width = from.width;
    to.height = from.height;
    to.bytes.resize(from.bytes.size());
    darkenBytes(from.bytes.data(), to.bytes.data(), from.bytes.size());
}

void SpareRows::give(std::vector<std::uint8_t>&& rows) {
    // Cleared outside the lock; clear keeps the capacity, which is all that is reused.
    rows.clear();
    std::lock_guard lock(mutex_);
    // Only a larger buffer replaces the kept one, and a smaller one is freed when `rows` goes out
    // of scope.
    if (rows.capacity() > rows_.capacity())
        rows_ = std::move(rows);
}

std::vector<std::uint8_t> SpareRows::take() {
    std::lock_guard lock(mutex_);
    // Leaves the slot empty, so a second take gets nothing until the next give.
    return std::exchange(rows_, {});
}

std::optional<ScreenPixels> throughPaneJpeg(const RgbPixels& pixels, int quality,
                                            std::string& error) {
    return jpegRoundTripForScreen(pixels, quality, error);
}

}  // namespace rz
