#include "core/pipeline/reduced_decode.h"

#include <algorithm>
#include <utility>

namespace rz {

std::optional<PixelSize> reducedDecodeSize(PixelSize stored, bool sidesSwapped,
                                           const PixelResize& resize) {
    if (stored.width <= 0 || stored.height <= 0 || resize.target <= 0)
        return std::nullopt;
    PixelSize shown = stored;
    if (sidesSwapped)
        std::swap(shown.width, shown.height);
    std::optional<PixelSize> result =
        pixelResizeTarget(shown, resize.direction, resize.side, resize.target, resize.keepRatio);
    if (!result)
        return std::nullopt;
    PixelSize asStored = *result;
    if (sidesSwapped)
        std::swap(asStored.width, asStored.height);
    // The decoder's smallest step is a half; a whole ratio below 2 on either side
    // means a full decode.
    const long ratio = std::min(stored.width / asStored.width, stored.height / asStored.height);
    if (ratio < 2)
        return std::nullopt;
    return asStored;
}

}  // namespace rz
