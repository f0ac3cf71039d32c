/*
 * Brings pictures to the target colourspace when they match the chosen source filter. A CMYK
 * picture without an embedded profile first gets the default CMYK profile. An RGB or sRGB target
 * gets the sRGB profile when asked. A separate step moves pictures with a non-sRGB embedded
 * profile to sRGB. A pair of calls takes a picture into sRGB for drawing decorations and returns a
 * CMYK one to CMYK afterwards.
 */
#include "core/pipeline/colour_space.h"

#include <cstring>

#include "core/pipeline/icc_conversion.h"
#include "services/magick_handles.h"

namespace rz {
namespace {

// All matches every picture; the others need the exact colourspace, so the Rgb filter skips an
// sRGB picture.
bool selected(ColorspaceType current, ColourSpaceFilter from) {
    switch (from) {
        case ColourSpaceFilter::Cmyk:
            return current == CMYKColorspace;
        case ColourSpaceFilter::Rgb:
            return current == RGBColorspace;
        case ColourSpaceFilter::Srgb:
            return current == sRGBColorspace;
        case ColourSpaceFilter::All:
            break;
    }
    return true;
}

bool hasEmbeddedIcc(MagickWand* picture) {
    size_t length = 0;
    MagickBlobPtr profile(MagickGetImageProfile(picture, "ICC", &length));
    // A profile counts only when one is returned and it is not empty.
    return profile != nullptr && length > 0;
}

}  // namespace

// Record values: 0 CMYK, 1 RGB, 2 sRGB, anything else all pictures.
ColourSpaceFilter colourSpaceFilterOf(int recordValue) {
    switch (recordValue) {
        case 0:
            return ColourSpaceFilter::Cmyk;
        case 1:
            return ColourSpaceFilter::Rgb;
        case 2:
            return ColourSpaceFilter::Srgb;
        default:
            return ColourSpaceFilter::All;
    }
}

// 1 RGB, 2 sRGB; 0 and any other value mean CMYK.
TargetColourSpace targetColourSpaceOf(int recordValue) {
    switch (recordValue) {
        case 1:
            return TargetColourSpace::Rgb;
        case 2:
            return TargetColourSpace::Srgb;
        default:
            return TargetColourSpace::Cmyk;
    }
}

void convertColourSpace(MagickWand* picture, ColourSpaceFilter from, TargetColourSpace target,
                        bool useSrgbIcc, const std::string& srgbProfile,
                        const std::string& cmykDefaultProfile, ProfileConversions* conversions) {
    const ColorspaceType current = MagickGetImageColorspace(picture);
    if (!selected(current, from))
        return;
    // This gives a CMYK picture a source profile before any transform; an empty default profile
    // skips it.
    if (current == CMYKColorspace && !hasEmbeddedIcc(picture) && !cmykDefaultProfile.empty())
        applyIccProfile(picture, cmykDefaultProfile, conversions);

    if (target != TargetColourSpace::Cmyk) {
        const ColorspaceType wanted =
            target == TargetColourSpace::Rgb ? RGBColorspace : sRGBColorspace;
        if (useSrgbIcc && !srgbProfile.empty())
            applyIccProfile(picture, srgbProfile, conversions);
        // `current` is the colourspace read before any profile was applied, so the transform runs
        // only when that differs from the target.
        if (current != wanted)
            MagickTransformImageColorspace(picture, wanted);
    } else if (current != CMYKColorspace) {
        MagickTransformImageColorspace(picture, CMYKColorspace);
    }
}

bool convertEmbeddedProfileToSrgb(MagickWand* picture, const std::string& srgbProfile,
                                  ProfileConversions* conversions) {
    // Success with nothing to do when no sRGB profile is held or the picture has no embedded one;
    // CMYK and grey pictures are left alone too.
    if (srgbProfile.empty() || !hasEmbeddedIcc(picture))
        return true;
    const ColorspaceType space = MagickGetImageColorspace(picture);
    if (space == CMYKColorspace || space == GRAYColorspace)
        return true;
    // The library reads the profile's own description ("sRGB IEC61966-2.1",
    // "Compatible with Adobe RGB (1998)", "Display P3").
    MagickTextPtr description(MagickGetImageProperty(picture, "icc:description"));
    // A description containing "srgb" in any case counts as sRGB already, e.g. "sRGB
    // IEC61966-2.1".
    if (description && strcasestr(description.get(), "srgb") != nullptr)
        return true;
    return applyIccProfile(picture, srgbProfile, conversions);
}

bool enterDecorationSpace(MagickWand* picture, ColorspaceType& turnBackTo) {
    // Cleared first so that leaveDecorationSpace does nothing unless a CMYK picture was converted
    // here.
    turnBackTo = UndefinedColorspace;
    const ColorspaceType space = MagickGetImageColorspace(picture);
    // Grey is turned into sRGB by the watermark steps themselves; linear RGB
    // shares sRGB's primaries, so pure colours keep their place there.
    if (space == sRGBColorspace || space == RGBColorspace || space == GRAYColorspace ||
        space == TransparentColorspace || space == UndefinedColorspace)
        return true;
    // On failure turnBackTo stays undefined; on success only CMYK is remembered, so a picture in
    // another space, such as Lab, stays in sRGB.
    if (MagickTransformImageColorspace(picture, sRGBColorspace) != MagickTrue)
        return false;
    // The type recorded for the old space (colour separation) would steer the
    // writer back to it.
    MagickSetImageType(picture, TrueColorType);
    if (space == CMYKColorspace)
        turnBackTo = CMYKColorspace;
    return true;
}

bool leaveDecorationSpace(MagickWand* picture, ColorspaceType turnBackTo) {
    // Undefined means enterDecorationSpace changed nothing that needs turning back.
    if (turnBackTo == UndefinedColorspace)
        return true;
    return MagickTransformImageColorspace(picture, turnBackTo) == MagickTrue;
}

}  // namespace rz
