/*
 * Accepts a file the image library opens that isSingleFrame approves.
 */
#include "batch/picture_loading.h"

namespace rz {

bool checkPictureFile(const std::string& path) {
    enterProgramFolder();
    MagickWandPtr wand = openPicture(path);
    return wand && isSingleFrame(wand.get());
}

}  // namespace rz
