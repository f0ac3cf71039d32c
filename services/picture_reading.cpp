#include "services/picture_reading.h"

#include <cstring>

#include "services/picture_guard.h"

namespace rz {

MagickWandPtr openPicture(const std::string& path) {
    return openPictureAtLeast(path, 0);
}

MagickWandPtr openPictureAtLeast(const std::string& path, long minimumSide) {
    return openPictureAtLeast(path, minimumSide, minimumSide);
}

MagickWandPtr openPictureAtLeast(const std::string& path, long minimumWidth, long minimumHeight) {
    return openPictureAtLeast(path, minimumWidth, minimumHeight, nullptr);
}

MagickWandPtr openPictureAtLeast(const std::string& path, long minimumWidth, long minimumHeight,
                                 std::string* refusal) {
    auto libraryPath = toLibraryPath(path);
    if (!libraryPath)
        return nullptr;
    const PictureReadPlan plan = planPictureRead(path, *libraryPath);
    if (!plan.refusal.empty()) {
        if (refusal)
            *refusal = plan.refusal;
        return nullptr;
    }
    MagickWandPtr wand = newMagickWand();
    applyReadPlan(wand.get(), plan);
    if (minimumWidth > 0 && minimumHeight > 0) {
        const std::string size = std::to_string(minimumWidth) + "x" + std::to_string(minimumHeight);
        MagickSetOption(wand.get(), "jpeg:size", size.c_str());
    }
    if (MagickReadImage(wand.get(), plan.libraryName.c_str()) != MagickTrue)
        return nullptr;
    dropOversizedText(wand.get());
    return wand;
}

void storedPictureSize(MagickWand* wand, long& width, long& height) {
    const Image* image = GetImageFromMagickWand(wand);
    width = static_cast<long>(image->magick_columns ? image->magick_columns : image->columns);
    height = static_cast<long>(image->magick_rows ? image->magick_rows : image->rows);
}

bool isSingleFrame(MagickWand* wand) {
    MagickTextPtr format(MagickGetImageFormat(wand));
    if (format && std::strcmp(format.get(), "GIF") == 0)
        return MagickGetNumberImages(wand) < 2;
    return true;
}

bool checkPictureFile(const std::string& path) {
    MagickWandPtr wand = openPicture(path);
    return wand && isSingleFrame(wand.get());
}

}  // namespace rz
