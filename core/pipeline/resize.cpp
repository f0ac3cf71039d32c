/*
 * Works out target sizes for the two resize modes and applies them. The pixel mode decides from
 * the current size (or the full size before a reduced decode) whether the picture changes at all.
 * The percent mode always gives a size and caps the sides at 9999. Both end in resizeTo, which
 * refuses sizes past the library's limits, tries the own Lanczos resize and falls back to the
 * library's.
 */
#include "core/pipeline/resize.h"

#include <cstdint>
#include <string>

#include "core/pipeline/lanczos_resize.h"
#include "services/picture_guard.h"

#include <algorithm>

namespace rz {
namespace {

constexpr long kMaxSide = 9999;

// Integer part plus one when the fraction is at least one half.
long roundHalfUp(double v) {
    // Meant for non-negative values: the cast truncates toward zero, so 2.5 gives 3 and 2.49 gives
    // 2.
    return static_cast<long>(v + 0.5);
}

long clampSide(long v) {
    return std::clamp(v, 1L, kMaxSide);
}

void resizeTo(MagickWand* picture, PixelSize size) {
    // A size past the library's limits (an enlargement to 65000 pixels, or to
    // 2147483647) is refused before anything is allocated, and recorded on the
    // picture as the library records its own refusals, for the caller to report.
    const std::string refusal = pictureSizeRefusal(static_cast<std::uint64_t>(size.width),
                                                   static_cast<std::uint64_t>(size.height));
    if (!refusal.empty()) {
        if (Image* image = GetImageFromMagickWand(picture))
            ThrowMagickException(&image->exception, GetMagickModule(), ResourceLimitError,
                                 ("缩放后" + refusal).c_str(), "%s", "");
        return;
    }
    // When the own resize returns false, the library resizes with the same filter and blur, so
    // either path gives the same size.
    if (!lanczosResize(picture, size.width, size.height))
        MagickResizeImage(picture, static_cast<size_t>(size.width),
                          static_cast<size_t>(size.height), LanczosFilter, 1.0);
}

PixelSize currentSize(MagickWand* picture) {
    return {static_cast<long>(MagickGetImageWidth(picture)),
            static_cast<long>(MagickGetImageHeight(picture))};
}

}  // namespace

std::optional<ResizeDirection> resizeDirectionOf(int zoomType) {
    switch (zoomType) {
        case 0:
            return ResizeDirection::ShrinkOnly;
        case 1:
            return ResizeDirection::EnlargeOnly;
        case 2:
            return ResizeDirection::Both;
        default:
            return std::nullopt;
    }
}

ResizeSide resizeSideOf(int sizeType) {
    return sizeType == 0 ? ResizeSide::Width : ResizeSide::Height;
}

std::optional<PixelSize> pixelResizeTarget(PixelSize cur, ResizeDirection direction,
                                           ResizeSide side, long c, bool keepRatio) {
    const bool shrinkAllowed = direction != ResizeDirection::EnlargeOnly;
    const bool enlargeAllowed = direction != ResizeDirection::ShrinkOnly;
    const long W = cur.width, H = cur.height;
    if (W <= 0 || H <= 0)
        return std::nullopt;
    if (side == ResizeSide::Width) {
        // Example: 4000x3000 with a width target of 1000, shrinking allowed and the ratio kept:
        // 1000*3000/4000 = 750, giving 1000x750. A target equal to the current width returns
        // nullopt, so nothing is resized. Only shrinking needs the floor of 1, because a very wide
        // picture can round its height down to 0.
        if (c < W && shrinkAllowed) {
            return keepRatio ? PixelSize{c, std::max(1L, roundHalfUp(double(c) * H / W))}
                             : PixelSize{c, H};
        }
        // Enlargement is not capped here; a size past the limits is refused later in resizeTo.
        if (c > W && enlargeAllowed) {
            return keepRatio ? PixelSize{c, roundHalfUp(double(c) * H / W)} : PixelSize{c, H};
        }
        return std::nullopt;
    }
    if (c < H && shrinkAllowed) {
        return keepRatio ? PixelSize{std::max(1L, roundHalfUp(double(c) * W / H)), c}
                         : PixelSize{W, c};
    }
    if (c > H && enlargeAllowed) {
        return keepRatio ? PixelSize{roundHalfUp(double(c) * W / H), c} : PixelSize{W, c};
    }
    return std::nullopt;
}

PixelSize percentResizeTarget(PixelSize cur, ResizeSide side, double p, bool keepRatio) {
    const long W = cur.width, H = cur.height;
    if (side == ResizeSide::Width) {
        // With the ratio kept, the height is worked out from p on its own. When it passes 9999,
        // the height is pinned and the width follows the source ratio. Example: 4000x6000 at 200%:
        // the height would be 12000, so the result is round(4000*9999/6000) = 6666 by 9999.
        const long w = clampSide(roundHalfUp(W * p / 100));
        if (!keepRatio)
            return {w, H};
        const long h = roundHalfUp(p * H / 100);
        // A tiny percentage rounds the height to 0. Example: a height of 100 at 0.4% gives 0.4,
        // which rounds to 0, so the height becomes 1.
        if (h <= 0)
            return {w, 1};
        if (h > kMaxSide)
            return {std::max(1L, roundHalfUp(double(W) * kMaxSide / H)), kMaxSide};
        return {w, h};
    }
    const long h = roundHalfUp(H * p / 100);
    if (!keepRatio)
        return {W, clampSide(h)};
    // The mirror of the width case: a width over 9999 pins the width and recomputes the height
    // from the ratio. Otherwise the width is floored at 1 and the height clamped to 1..9999
    // separately.
    const long w = roundHalfUp(p * W / 100);
    if (w > kMaxSide)
        return {kMaxSide, std::max(1L, roundHalfUp(double(H) * kMaxSide / W))};
    return {std::max(1L, w), clampSide(h)};
}

void resizeByPixels(MagickWand* picture, ResizeDirection direction, ResizeSide side, long sizeValue,
                    bool keepRatio) {
    if (auto size = pixelResizeTarget(currentSize(picture), direction, side, sizeValue, keepRatio))
        resizeTo(picture, *size);
}

// The picture may already be smaller than fullSize. The decision and the target come from
// fullSize, so the picture is resampled straight to the size a full decode would have reached.
void resizeByPixelsFrom(MagickWand* picture, PixelSize fullSize, ResizeDirection direction,
                        ResizeSide side, long sizeValue, bool keepRatio) {
    if (auto size = pixelResizeTarget(fullSize, direction, side, sizeValue, keepRatio))
        resizeTo(picture, *size);
}

void resizeByPercent(MagickWand* picture, ResizeSide side, double percent, bool keepRatio) {
    resizeTo(picture, percentResizeTarget(currentSize(picture), side, percent, keepRatio));
}

}  // namespace rz
