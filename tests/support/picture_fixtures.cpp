/*
 * Builds test pictures with the image library's wand interface, writes and encodes them, and reads
 * back what a written file holds. The helpers that create a wand first call
 * startImageLibraryForTests, so they work in tests without the shell fixture. Generated wands go
 * through encode to give the bytes the byte helpers return; two of the unreadable files are
 * instead made by editing or assembling bytes directly. decodePixels and psnr compare results
 * against references as sRGB bytes.
 */
#include "support/picture_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "services/image_library.h"

namespace rz::test {

void startImageLibraryForTests() {
#ifdef RORAZERE_BUILD_DIR
    // When the build passes its directory, the library's environment is prepared from it before
    // starting.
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
    // The size must be set before reading, since the gradient source takes its dimensions from it.
    MagickSetSize(wand.get(), width, height);
    EXPECT_EQ(MagickReadImage(wand.get(), spec.c_str()), MagickTrue);
    MagickAddNoiseImage(wand.get(), GaussianNoise);
    return wand;
}

void writePicture(MagickWand* picture, const std::string& path, const char* format,
                  size_t quality) {
    MagickSetImageFormat(picture, format);
    // A quality of 0 leaves the wand's compression quality as it is.
    if (quality)
        MagickSetImageCompressionQuality(picture, quality);
    // A failed write ends this helper with a fatal failure naming the path and the library's
    // exception text; the calling test continues unless it checks for fatal failures.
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
    // The wand's format and each frame's format are both set, and the iterator is reset before and
    // after, so the blob holds every frame from the first, as the two-frame GIF needs.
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

std::vector<std::uint16_t> rgbSamples(MagickWand* wand) {
    const size_t width = MagickGetImageWidth(wand), height = MagickGetImageHeight(wand);
    std::vector<std::uint16_t> samples(width * height * 3);
    MagickExportImagePixels(wand, 0, 0, width, height, "RGB", ShortPixel, samples.data());
    return samples;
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

namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// A little-endian TIFF whose StripByteCounts are all zero.
std::string zeroStripTiff() {
    MagickWandPtr wand = makePhotoLikePicture(64, 64);
    MagickSetCompression(wand.get(), LZWCompression);
    // Eight rows per strip on 64 rows gives eight strips, and lsb keeps the little-endian reads
    // below valid.
    MagickSetOption(wand.get(), "tiff:rows-per-strip", "8");
    MagickSetOption(wand.get(), "tiff:endian", "lsb");
    std::string b = encode(wand.get(), "TIFF");
    // Bytes 4 to 7 of the header hold the offset of the first directory, which begins with a
    // 16-bit entry count.
    const std::uint32_t directory = le32(b, 4);
    const unsigned count = le16(b, directory);
    for (unsigned i = 0; i < count; ++i) {
        // Entries are 12 bytes each: tag, type, value count, then either the values or their
        // offset.
        const std::size_t entry = directory + 2 + 12 * i;
        if (le16(b, entry) != 279)
            continue;
        // A type of 4 gives 4-byte values, any other 2 bytes; eight 4-byte counts make 32 bytes,
        // more than the 4 that fit in the entry, so they are found at the stored offset and
        // zeroed.
        const std::size_t width = le16(b, entry + 2) == 4 ? 4 : 2;
        const std::size_t bytes = width * le32(b, entry + 4);
        const std::size_t at = bytes <= 4 ? entry + 8 : le32(b, entry + 8);
        b.replace(at, bytes, bytes, '\0');
    }
    return b;
}

std::string paletteOverrunBmp() {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string pixels =
        std::string("\x00\x01\xC8\x01", 4) + std::string("\x01\x00\xC8\x00", 4);
    const std::string palette("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);  // two colours
    std::string info = u32(40) + u32(4) + u32(2) + u16(1) + u16(8) + u32(0) + u32(8) + u32(2835) +
                       u32(2835) + u32(2) + u32(2);
    // The pixels start after the 14-byte file header, the 40-byte info header and the 8-byte
    // palette, at 62; the size field adds the 8 pixel bytes, giving 70.
    const std::uint32_t offset = 14 + 40 + 8;
    return "BM" + u32(offset + 8) + u32(0) + u32(offset) + info + palette + pixels;
}

}  // namespace

std::vector<NamedBytes> unreadablePictures() {
    MagickWandPtr tiled = makePhotoLikePicture(64, 64);
    MagickTransformImageColorspace(tiled.get(), CMYKColorspace);
    MagickSetCompression(tiled.get(), JPEGCompression);  // the writer's setting, not the picture's
    MagickSetOption(tiled.get(), "tiff:tile-geometry", "32x32");
    return {{"tiled-cmyk.tif", encode(tiled.get(), "TIFF")},
            {"zero-strips.tif", zeroStripTiff()},
            {"palette-overrun.bmp", paletteOverrunBmp()}};
}

std::string truncatedJpegBytes(int keptPercent) {
    MagickWandPtr wand = makePhotoLikePicture(200, 150);
    MagickSetImageCompressionQuality(wand.get(), 90);
    std::string bytes = encode(wand.get(), "JPEG");
    // The size is multiplied before dividing, so at 60 percent a 10000-byte JPEG keeps its first
    // 6000 bytes.
    bytes.resize(bytes.size() * static_cast<std::size_t>(keptPercent) / 100);
    return bytes;
}

Pixels decodePixels(const std::string& bytes) {
    startImageLibraryForTests();
    MagickWandPtr wand = newMagickWand();
    Pixels p;
    if (MagickReadImageBlob(wand.get(), bytes.data(), bytes.size()) != MagickTrue) {
        // Undecodable bytes record a failure and give an empty Pixels of width and height 0.
        ADD_FAILURE() << "cannot decode";
        return p;
    }
    // As a viewer shows it: CMYK, Lab and YCbCr pixels turned into sRGB.
    const ColorspaceType space = MagickGetImageColorspace(wand.get());
    if (space != sRGBColorspace && space != RGBColorspace && space != GRAYColorspace)
        MagickTransformImageColorspace(wand.get(), sRGBColorspace);
    p.width = static_cast<int>(MagickGetImageWidth(wand.get()));
    p.height = static_cast<int>(MagickGetImageHeight(wand.get()));
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    MagickExportImagePixels(wand.get(), 0, 0, p.width, p.height, "RGBA", CharPixel, p.rgba.data());
    return p;
}

double psnr(const Pixels& a, const Pixels& b) {
    // Mismatched sizes or an empty first picture record a failure and score 0.
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) {
        ADD_FAILURE() << "sizes differ: " << a.width << "x" << a.height << " and " << b.width << "x"
                      << b.height;
        return 0;
    }
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        // Every fourth byte is alpha and is left out, so only colour differences count.
        if (i % 4 == 3)
            continue;
        const double d = double(a.rgba[i]) - double(b.rgba[i]);
        sum += d * d;
        ++count;
    }
    if (sum == 0)
        return 99;
    // Ten times log10 of 255 squared over the mean squared error: a mean squared error of 1 gives
    // about 48.1 dB, one of 100 about 28.1 dB.
    return 10 * std::log10(255.0 * 255.0 / (sum / double(count)));
}

}  // namespace rz::test
