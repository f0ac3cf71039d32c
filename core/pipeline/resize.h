#pragma once
// Resizing of the main processor: by pixels (one dimension set, optionally only
// shrinking or only enlarging) or by percent (capped at 9999 pixels a side).
// Lanczos with blur 1.0 in both.

#include <wand/MagickWand.h>

#include <optional>

namespace rz {

struct PixelSize {
    long width = 0;
    long height = 0;
    bool operator==(const PixelSize&) const = default;
};

// zoomType: 0 shrink only, 1 enlarge only, 2 both. sizeType: 0 width, 1 height.
// nullopt when the picture stays as it is.
std::optional<PixelSize> pixelResizeTarget(PixelSize current, int zoomType, int sizeType,
                                           long target, bool keepRatio);
// Always a size: a percent resize happens even at 100 percent.
PixelSize percentResizeTarget(PixelSize current, int sizeType, double percent, bool keepRatio);

void resizeByPixels(MagickWand* picture, int zoomType, int sizeType, long sizeValue,
                    bool keepRatio);
// The same decision taken on the picture's full size when it was decoded smaller
// (the JPEG decoder's scaling), so the result has exactly the size a full decode
// would have given.
void resizeByPixelsFrom(MagickWand* picture, PixelSize fullSize, int zoomType, int sizeType,
                        long sizeValue, bool keepRatio);
void resizeByPercent(MagickWand* picture, int sizeType, double percent, bool keepRatio);

}  // namespace rz
