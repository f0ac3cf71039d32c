#pragma once
// Colour-space conversion of the main processor, with ICC profiles where they
// are loaded.

#include <wand/MagickWand.h>

#include <string>

namespace rz {

class ProfileConversions;

// Which source pictures are converted.
enum class ColourSpaceFilter { Cmyk, Rgb, Srgb, All };
// What they become.
enum class TargetColourSpace { Cmyk, Rgb, Srgb };

// The record's `fromColorspace` (0 CMYK, 1 RGB, 2 sRGB, anything else all) and
// `toColorspace` (1 RGB, 2 sRGB, anything else CMYK).
ColourSpaceFilter colourSpaceFilterOf(int recordValue);
TargetColourSpace targetColourSpaceOf(int recordValue);

// Profiles are whole ICC files; an empty string means none is loaded.
// `conversions` (may be null) keeps the run's profile conversions.
void convertColourSpace(MagickWand* picture, ColourSpaceFilter from, TargetColourSpace target,
                        bool useSrgbIcc, const std::string& srgbProfile,
                        const std::string& cmykDefaultProfile,
                        ProfileConversions* conversions = nullptr);

// Watermark and border colours are sRGB colours; composited as they are onto a
// picture stored in CMYK, Lab or YCbCr their numbers would be read as that
// space's (red text turns cyan on CMYK, blue on Lab). The picture is turned into
// sRGB for them instead. Returns the colour space to turn back to afterwards:
// CMYK (a CMYK picture stays CMYK when written), or UndefinedColorspace when
// nothing needs turning back. Lab and YCbCr pictures stay sRGB, which is what
// the JPEG writer would make of them anyway. False when the library refused.
// Before a picture loses its embedded colour profile (the rebase of a JPEG that
// gets a watermark or border), its pixels are converted from that profile into
// sRGB, so the untagged result looks as the original did in a colour-managed
// viewer (an Adobe RGB photo would otherwise come out washed out). Profiles
// that already describe sRGB, CMYK and grey pictures are left alone; nothing
// happens without an sRGB profile to convert into. False when the library
// refused the conversion.
bool convertEmbeddedProfileToSrgb(MagickWand* picture, const std::string& srgbProfile,
                                  ProfileConversions* conversions = nullptr);

bool enterDecorationSpace(MagickWand* picture, ColorspaceType& turnBackTo);
bool leaveDecorationSpace(MagickWand* picture, ColorspaceType turnBackTo);

}  // namespace rz
