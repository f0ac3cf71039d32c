#pragma once
// Colour-space conversion of the main processor, with ICC profiles where they
// are loaded.

#include <wand/MagickWand.h>

#include <string>

namespace rz {

// Which source pictures are converted.
enum class ColourSpaceFilter { Cmyk, Rgb, Srgb, All };
// What they become.
enum class TargetColourSpace { Cmyk, Rgb, Srgb };

// The record's `fromColorspace` (0 CMYK, 1 RGB, 2 sRGB, anything else all) and
// `toColorspace` (1 RGB, 2 sRGB, anything else CMYK).
ColourSpaceFilter colourSpaceFilterOf(int recordValue);
TargetColourSpace targetColourSpaceOf(int recordValue);

// Profiles are whole ICC files; an empty string means none is loaded.
void convertColourSpace(MagickWand* picture, ColourSpaceFilter from, TargetColourSpace target,
                        bool useSrgbIcc, const std::string& srgbProfile,
                        const std::string& cmykDefaultProfile);

}  // namespace rz
