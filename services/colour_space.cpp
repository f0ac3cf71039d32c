/*
 * Detects CMYK images and converts an image to sRGB, skipping the transform when it is already
 * sRGB.
 */
#include "services/colour_space.h"

namespace rz {

bool isCmyk(MagickWand* wand) {
    return MagickGetImageColorspace(wand) == CMYKColorspace;
}

bool makeSrgb(MagickWand* wand) {
    if (MagickGetImageColorspace(wand) == sRGBColorspace)
        return true;
    return MagickTransformImageColorspace(wand, sRGBColorspace) == MagickTrue;
}

}  // namespace rz
