#pragma once
// The two colour-space steps every reader of pictures shares: a CMYK picture is
// turned into sRGB before anything is drawn on it or shown.

#include <wand/MagickWand.h>

namespace rz {

bool isCmyk(MagickWand* wand);

// Transforms the current image to sRGB unless it already is; false when the
// library refuses.
bool makeSrgb(MagickWand* wand);

}  // namespace rz
