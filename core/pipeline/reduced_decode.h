#pragma once
// When a JPEG that is about to be shrunk may be decoded at a reduced scale.
//
// The JPEG decoder can hand out the picture at M/8 of its size for a fraction of
// the cost of a full decode. That is only the same picture when every side the
// resize keeps is still decoded at least as large as it ends: a picture no larger
// than the result would be enlarged by the decoder, and a side the resize leaves
// alone (keep ratio off) would lose its detail and be blown up again.

#include <optional>

#include "core/pipeline/resize.h"

namespace rz {

// A resize by pixels as the record asks for it.
struct PixelResize {
    ResizeDirection direction = ResizeDirection::ShrinkOnly;
    ResizeSide side = ResizeSide::Width;
    long target = 0;
    bool keepRatio = true;
};

// The size to ask the decoder for, in the file's stored orientation, or nullopt
// for a full decode. `stored` is the size the file holds; `sidesSwapped` says
// that the picture is a quarter turn away from the stored one when it reaches
// the resize (an EXIF turn, the list's turn, or both cancelling out). The answer
// is the result's own size: the decoder then picks the strongest of its scales
// that keeps both sides at least that large, and is asked only when the stored
// picture is at least twice as large on both sides.
std::optional<PixelSize> reducedDecodeSize(PixelSize stored, bool sidesSwapped,
                                           const PixelResize& resize);

}  // namespace rz
