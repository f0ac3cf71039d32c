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

MagickWandPtr solidPicture(long width, long height, const char* colour) {
    startImageLibraryForTests();
    MagickWandPtr wand = newMagickWand();
    PixelWandPtr fill = newPixelWand();
    PixelSetColor(fill.get(), colour);
    EXPECT_EQ(MagickNewImage(wand.get(), static_cast<size_t>(width), static_cast<size_t>(height),
                             fill.get()),
              MagickTrue);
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
    if (quality)
        MagickSetImageCompressionQuality(picture, quality);
    ASSERT_EQ(MagickWriteImage(picture, path.c_str()), MagickTrue)
        << path << ": " << takeMagickException(picture);
}

WrittenPicture inspectPicture(const std::string& path) {
    startImageLibraryForTests();
    WrittenPicture info;
    MagickWandPtr wand = newMagickWand();
    if (MagickReadImage(wand.get(), path.c_str()) != MagickTrue)
        return info;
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

std::string encode(MagickWand* wand, const char* format) {
    MagickSetFormat(wand, format);
    MagickResetIterator(wand);
    while (MagickNextImage(wand) == MagickTrue)
        MagickSetImageFormat(wand, format);
    MagickResetIterator(wand);
    size_t length = 0;
    MagickBlobPtr blob(MagickGetImagesBlob(wand, &length));
    EXPECT_TRUE(blob) << format;
    return blob ? std::string(reinterpret_cast<char*>(blob.get()), length) : std::string();
}

std::string solidPictureBytes(int width, int height, const char* colour, const char* format) {
    MagickWandPtr wand = solidPicture(width, height, colour);
    return encode(wand.get(), format);
}

std::string animatedGifBytes() {
    MagickWandPtr wand = solidPicture(8, 8, "red");
    MagickWandPtr second = solidPicture(8, 8, "blue");
    MagickAddImage(wand.get(), second.get());
    return encode(wand.get(), "GIF");
}

std::string orientedJpegBytes(int width, int height, OrientationType orientation) {
    MagickWandPtr wand = solidPicture(width, height, "red");
    // The library writes the orientation into an EXIF block only when the
    // picture already has one, as camera pictures do.
    static const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0,    'I',  'I', 42, 0, 8,
                                         0,   0,   0,   1,   0, 0x12, 0x01, 3,   0,  1, 0,
                                         0,   0,   1,   0,   0, 0,    0,    0,   0,  0};
    MagickSetImageProfile(wand.get(), "exif", exif, sizeof exif);
    MagickSetImageOrientation(wand.get(), orientation);
    return encode(wand.get(), "JPEG");
}

Pixels decodePixels(const std::string& bytes) {
    startImageLibraryForTests();
    MagickWandPtr wand = newMagickWand();
    Pixels p;
    if (MagickReadImageBlob(wand.get(), bytes.data(), bytes.size()) != MagickTrue) {
        ADD_FAILURE() << "cannot decode";
        return p;
    }
    p.width = static_cast<int>(MagickGetImageWidth(wand.get()));
    p.height = static_cast<int>(MagickGetImageHeight(wand.get()));
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    MagickExportImagePixels(wand.get(), 0, 0, p.width, p.height, "RGBA", CharPixel, p.rgba.data());
    return p;
}

}  // namespace rz::test
