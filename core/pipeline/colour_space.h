#pragma once
// Colour-space conversion of the main processor, with ICC profiles where they
// are loaded.

#include <wand/MagickWand.h>

#include <string>

namespace rz {

// fromFilter: 0 CMYK, 1 RGB, 2 sRGB, 3 all. target: 0 CMYK, 1 RGB, 2 sRGB.
// Profiles are whole ICC files; an empty string means none is loaded.
void convertColourSpace(MagickWand* picture, int fromFilter, int target, bool useSrgbIcc,
                        const std::string& srgbProfile, const std::string& cmykDefaultProfile);

}  // namespace rz
