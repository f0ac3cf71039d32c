#include "core/pipeline/resize.h"

#include <algorithm>

namespace rz {
namespace {

constexpr long kMaxSide = 9999;

// Integer part plus one when the fraction is at least one half.
long roundHalfUp(double v) {
    return static_cast<long>(v + 0.5);
}

long clampSide(long v) {
    return std::clamp(v, 1L, kMaxSide);
}

void resizeTo(MagickWand* picture, PixelSize size) {
    MagickResizeImage(picture, static_cast<size_t>(size.width), static_cast<size_t>(size.height),
                      LanczosFilter, 1.0);
}

PixelSize currentSize(MagickWand* picture) {
    return {static_cast<long>(MagickGetImageWidth(picture)),
            static_cast<long>(MagickGetImageHeight(picture))};
}

}  // namespace

std::optional<PixelSize> pixelResizeTarget(PixelSize cur, int zoomType, int sizeType, long c,
                                           bool keepRatio) {
    const bool shrinkAllowed = zoomType == 0 || zoomType == 2;
    const bool enlargeAllowed = zoomType == 1 || zoomType == 2;
    const long W = cur.width, H = cur.height;
    if (W <= 0 || H <= 0)
        return std::nullopt;
    if (sizeType == 0) {
        if (c < W && shrinkAllowed) {
            return keepRatio ? PixelSize{c, std::max(1L, roundHalfUp(double(c) * H / W))}
                             : PixelSize{c, H};
        }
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

PixelSize percentResizeTarget(PixelSize cur, int sizeType, double p, bool keepRatio) {
    const long W = cur.width, H = cur.height;
    if (sizeType == 0) {
        const long w = clampSide(roundHalfUp(W * p / 100));
        if (!keepRatio)
            return {w, H};
        const long h = roundHalfUp(p * H / 100);
        if (h <= 0)
            return {w, 1};
        if (h > kMaxSide)
            return {std::max(1L, roundHalfUp(double(W) * kMaxSide / H)), kMaxSide};
        return {w, h};
    }
    const long h = roundHalfUp(H * p / 100);
    if (!keepRatio)
        return {W, clampSide(h)};
    const long w = roundHalfUp(p * W / 100);
    if (w > kMaxSide)
        return {kMaxSide, std::max(1L, roundHalfUp(double(H) * kMaxSide / W))};
    return {std::max(1L, w), clampSide(h)};
}

void resizeByPixels(MagickWand* picture, int zoomType, int sizeType, long sizeValue,
                    bool keepRatio) {
    if (auto size =
            pixelResizeTarget(currentSize(picture), zoomType, sizeType, sizeValue, keepRatio))
        resizeTo(picture, *size);
}

void resizeByPixelsFrom(MagickWand* picture, PixelSize fullSize, int zoomType, int sizeType,
                        long sizeValue, bool keepRatio) {
    if (auto size = pixelResizeTarget(fullSize, zoomType, sizeType, sizeValue, keepRatio))
        resizeTo(picture, *size);
}

void resizeByPercent(MagickWand* picture, int sizeType, double percent, bool keepRatio) {
    resizeTo(picture, percentResizeTarget(currentSize(picture), sizeType, percent, keepRatio));
}

}  // namespace rz
