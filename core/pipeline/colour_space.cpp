#include "core/pipeline/colour_space.h"

#include "services/magick_handles.h"

namespace rz {
namespace {

bool selected(ColorspaceType current, int fromFilter) {
    switch (fromFilter) {
        case 0:
            return current == CMYKColorspace;
        case 1:
            return current == RGBColorspace;
        case 2:
            return current == sRGBColorspace;
        default:
            return true;
    }
}

bool hasEmbeddedIcc(MagickWand* picture) {
    size_t length = 0;
    MagickBlobPtr profile(MagickGetImageProfile(picture, "ICC", &length));
    return profile != nullptr && length > 0;
}

void applyProfile(MagickWand* picture, const std::string& profile) {
    MagickProfileImage(picture, "ICC", profile.data(), profile.size());
}

}  // namespace

void convertColourSpace(MagickWand* picture, int fromFilter, int target, bool useSrgbIcc,
                        const std::string& srgbProfile, const std::string& cmykDefaultProfile) {
    const ColorspaceType current = MagickGetImageColorspace(picture);
    if (!selected(current, fromFilter))
        return;
    if (current == CMYKColorspace && !hasEmbeddedIcc(picture) && !cmykDefaultProfile.empty())
        applyProfile(picture, cmykDefaultProfile);

    if (target == 1 || target == 2) {
        const ColorspaceType wanted = target == 1 ? RGBColorspace : sRGBColorspace;
        if (useSrgbIcc && !srgbProfile.empty())
            applyProfile(picture, srgbProfile);
        if (current != wanted)
            MagickTransformImageColorspace(picture, wanted);
    } else if (current != CMYKColorspace) {
        MagickTransformImageColorspace(picture, CMYKColorspace);
    }
}

}  // namespace rz
