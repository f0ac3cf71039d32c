#include "core/pipeline/picture_overlay.h"

#include <mutex>

#include "core/settings/collect_settings.h"
#include "services/picture_reading.h"

namespace rz {
namespace {

std::mutex gOverlayLock;
std::shared_ptr<MagickWand> gOverlay;

void setOverlay(MagickWandPtr logo) {
    std::shared_ptr<MagickWand> shared(logo.release(), MagickWandDeleter());
    std::lock_guard guard(gOverlayLock);
    gOverlay = std::move(shared);
}

}  // namespace

void shapePictureOverlay(MagickWand* logo, int rotation, int opacity) {
    if (rotation > 0) {
        PixelWandPtr none = newPixelWand();
        PixelSetColor(none.get(), "none");
        MagickRotateImage(logo, none.get(), rotation);
    }
    if (opacity < 100) {
        const double o = opacity / 100.0;
        if (MagickGetImageAlphaChannel(logo) == MagickTrue) {
            MagickEvaluateImageChannel(logo, AlphaChannel, MultiplyEvaluateOperator, o);
        } else {
            MagickSetImageOpacity(logo, o);
        }
    }
}

bool preparePictureOverlay(const std::string& path, int rotation, int opacity) {
    if (path.empty()) {
        setOverlay(nullptr);
        return true;
    }
    enterProgramFolder();
    MagickWandPtr logo = openPicture(path);
    if (!logo) {
        setOverlay(nullptr);
        return false;
    }
    shapePictureOverlay(logo.get(), rotation, opacity);
    setOverlay(std::move(logo));
    return true;
}

void installPictureWatermarkHooks(CollectHooks& hooks) {
    hooks.checkPictureFile = checkPictureFile;
    hooks.preparePictureOverlay = preparePictureOverlay;
}

std::shared_ptr<MagickWand> pictureOverlay() {
    std::lock_guard guard(gOverlayLock);
    return gOverlay;
}

}  // namespace rz
