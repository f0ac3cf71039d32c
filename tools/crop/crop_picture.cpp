#include "tools/crop/crop_picture.h"

#include "services/ascii_text.h"
#include "services/picture_reading.h"
#include "services/user_channel.h"
#include "tools/normalize_resolution.h"
#include "tools/tool_output.h"

namespace rz {

MagickWandPtr cropPicture(const std::string& path, const CropSettings& settings, CropRect* keptAt) {
    return cropOpenedPicture(openPicture(path), path, settings, keptAt);
}

bool cropRefuses(MagickWand* picture, const std::string& path) {
    if (!picture) {
        logInfo(formatText(kCropUnreadableLog, path.c_str()));
        return true;
    }
    if (pictureFormatName(picture) == "GIF" && MagickGetNumberImages(picture) > 1) {
        logInfo(formatText(kCropAnimatedGifLog, path.c_str()));
        return true;
    }
    return false;
}

MagickWandPtr cropOpenedPicture(MagickWandPtr picture, const std::string& path,
                                const CropSettings& settings, CropRect* keptAt) {
    if (cropRefuses(picture.get(), path))
        return nullptr;
    picture = firstImageOnly(std::move(picture));
    MagickWand* w = picture.get();
    const ToolResolution resolution = readToolResolution(w);

    const long W = static_cast<long>(MagickGetImageWidth(w));
    const long H = static_cast<long>(MagickGetImageHeight(w));
    const CropRect rect = computeCropRect(settings, W, H);
    if (keptAt)
        *keptAt = rect;

    // A picture carrying a page offset (a GIF frame, say) would be cut relative
    // to that offset; start from a plain canvas and leave one behind.
    MagickSetImagePage(w, static_cast<size_t>(W), static_cast<size_t>(H), 0, 0);
    MagickCropImage(w, static_cast<size_t>(rect.width), static_cast<size_t>(rect.height), rect.x,
                    rect.y);
    MagickSetImagePage(w, static_cast<size_t>(rect.width), static_cast<size_t>(rect.height), 0, 0);

    // White goes under the transparent parts before the alpha channel is
    // dropped; dropping it first would bring back whatever colour those pixels
    // happened to hold.
    if (pictureFormatName(w).starts_with("BMP"))
        layOnWhite(w, true);

    normalizeResolution(w, resolution);
    return picture;
}

}  // namespace rz
