#include "support/picture_fixtures.h"

#include <gtest/gtest.h>

#include "services/image_library.h"

namespace rz::test {

void startImageLibraryForTests() {
#ifdef RORAZERE_BUILD_DIR
    prepareImageLibraryEnvironment(RORAZERE_BUILD_DIR);
#endif
    startImageLibrary();
    limitImageLibraryMemory();
}

MagickWandPtr makePicture(size_t width, size_t height, const char* colour) {
    startImageLibraryForTests();
    MagickWandPtr wand = newMagickWand();
    PixelWandPtr fill = newPixelWand();
    PixelSetColor(fill.get(), colour);
    EXPECT_EQ(MagickNewImage(wand.get(), width, height, fill.get()), MagickTrue);
    return wand;
}

MagickWandPtr makePhotoLikePicture(size_t width, size_t height) {
    startImageLibraryForTests();
    MagickWandPtr wand = newMagickWand();
    std::string spec = "gradient:#204080-#e0c060";
    MagickSetSize(wand.get(), width, height);
    EXPECT_EQ(MagickReadImage(wand.get(), spec.c_str()), MagickTrue);
    MagickAddNoiseImage(wand.get(), GaussianNoise);
    return wand;
}

void writePicture(MagickWand* picture, const std::string& path, const char* format,
                  size_t quality) {
    MagickSetImageFormat(picture, format);
    if (quality) MagickSetImageCompressionQuality(picture, quality);
    ASSERT_EQ(MagickWriteImage(picture, path.c_str()), MagickTrue)
        << path << ": " << takeMagickException(picture);
}

WrittenPicture inspectPicture(const std::string& path) {
    startImageLibraryForTests();
    WrittenPicture info;
    MagickWandPtr wand = newMagickWand();
    if (MagickReadImage(wand.get(), path.c_str()) != MagickTrue) return info;
    info.readable = true;
    MagickTextPtr format(MagickGetImageFormat(wand.get()));
    info.format = format ? format.get() : "";
    info.width = MagickGetImageWidth(wand.get());
    info.height = MagickGetImageHeight(wand.get());
    info.units = MagickGetImageUnits(wand.get());
    MagickGetImageResolution(wand.get(), &info.xResolution, &info.yResolution);
    info.quality = MagickGetImageCompressionQuality(wand.get());
    info.colourspace = MagickGetImageColorspace(wand.get());
    size_t length = 0;
    MagickBlobPtr exif(MagickGetImageProfile(wand.get(), "exif", &length));
    info.hasExif = exif && length > 0;
    info.hasAlpha = MagickGetImageAlphaChannel(wand.get()) == MagickTrue;
    return info;
}

}  // namespace rz::test
