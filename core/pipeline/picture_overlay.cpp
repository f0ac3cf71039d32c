/*
 * Reads the watermark logo and shapes it before any picture is stamped: first a turn on a
 * transparent fill, then the opacity. preparePictureOverlay opens and shapes in one call;
 * shapePictureOverlay does the shaping on a wand already read.
 */
#include "core/pipeline/picture_overlay.h"

#include "services/picture_reading.h"

namespace rz {
void shapePictureOverlay(MagickWand* logo, int rotation, int opacity) {
    // A rotation of zero or below leaves the logo unturned.
    if (rotation > 0) {
        PixelWandPtr none = newPixelWand();
        PixelSetColor(none.get(), "none");
        MagickRotateImage(logo, none.get(), rotation);
    }
    // An opacity of 40 multiplies existing alpha by 0.4; a logo without alpha gets one uniform
    // opacity instead.
    if (opacity < 100) {
        const double o = opacity / 100.0;
        if (MagickGetImageAlphaChannel(logo) == MagickTrue) {
            MagickEvaluateImageChannel(logo, AlphaChannel, MultiplyEvaluateOperator, o);
        } else {
            MagickSetImageOpacity(logo, o);
        }
    }
}

MagickWandPtr preparePictureOverlay(const std::string& path, int rotation, int opacity) {
    MagickWandPtr logo = openPicture(path);
    if (!logo)
        return nullptr;
    shapePictureOverlay(logo.get(), rotation, opacity);
    return logo;
}

}  // namespace rz
