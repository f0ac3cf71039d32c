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

// Which way a resize by pixels may change the picture.
enum class ResizeDirection { ShrinkOnly, EnlargeOnly, Both };
// The side the size value sets; the other follows when the ratio is kept.
enum class ResizeSide { Width, Height };

// The record's `zoomType` (0 shrink only, 1 enlarge only, 2 both); nothing for a
// value outside those, which allows no resize at all.
std::optional<ResizeDirection> resizeDirectionOf(int zoomType);
// The record's `sizeType`: 0 width, anything else height.
ResizeSide resizeSideOf(int sizeType);

// nullopt when the picture stays as it is.
std::optional<PixelSize> pixelResizeTarget(PixelSize current, ResizeDirection direction,
                                           ResizeSide side, long target, bool keepRatio);
// Always a size: a percent resize happens even at 100 percent.
PixelSize percentResizeTarget(PixelSize current, ResizeSide side, double percent, bool keepRatio);

void resizeByPixels(MagickWand* picture, ResizeDirection direction, ResizeSide side, long sizeValue,
                    bool keepRatio);
// The same decision taken on the picture's full size when it was decoded smaller
// (the JPEG decoder's scaling), so the result has exactly the size a full decode
// would have given.
void resizeByPixelsFrom(MagickWand* picture, PixelSize fullSize, ResizeDirection direction,
                        ResizeSide side, long sizeValue, bool keepRatio);
void resizeByPercent(MagickWand* picture, ResizeSide side, double percent, bool keepRatio);

}  // namespace rz
