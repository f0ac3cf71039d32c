#pragma once
// Pictures made by the tests themselves, and what a user could check on a
// written file.

#include <cstdint>
#include <string>
#include <vector>

#include "services/magick_handles.h"

namespace rz::test {

// Starts the image library with the program's own policy (once per process).
void startImageLibraryForTests();

// A picture of one colour; `colour` is any colour text the library understands.
MagickWandPtr solidPicture(long width, long height, const char* colour = "#336699");

// A photo-like picture (gradients and noise), so JPEG sizes behave like photos.
MagickWandPtr makePhotoLikePicture(size_t width, size_t height);

// Writes `picture` as `format` ("JPEG", "PNG", ...) with an optional quality.
void writePicture(MagickWand* picture, const std::string& path, const char* format,
                  size_t quality = 0);

struct WrittenPicture {
    bool readable = false;
    std::string format;
    size_t width = 0, height = 0;
    ResolutionType units = UndefinedResolution;
    double xResolution = 0, yResolution = 0;
    size_t quality = 0;
    ColorspaceType colourspace = UndefinedColorspace;
    bool hasExif = false;
    bool hasAlpha = false;
};

WrittenPicture inspectPicture(const std::string& path);

// `wand` encoded as `format` ("PNG", "JPEG", ...).
std::string encode(MagickWand* wand, const char* format);

// The red, green and blue samples of every pixel of `wand`'s current picture, 16 bits each.
std::vector<std::uint16_t> rgbSamples(MagickWand* wand);
std::string solidPictureBytes(int width, int height, const char* colour, const char* format);

// A two-frame GIF89a.
std::string animatedGifBytes();

// A red JPEG stored `width` x `height` whose EXIF orientation tells viewers to
// turn it (RightTopOrientation: a quarter turn clockwise).
std::string orientedJpegBytes(int width, int height, OrientationType orientation);

// Files the library used to hand back as a picture after recording an error,
// with blank or random pixels: a tiled CMYK TIFF with JPEG compression (which the
// library cannot decode), a TIFF whose strips claim zero bytes, a BMP whose
// pixels point past its palette. Name (with extension) and bytes.
struct NamedBytes {
    std::string name;
    std::string bytes;
};
std::vector<NamedBytes> unreadablePictures();

// A photo-like JPEG cut off after `keptPercent` of its bytes: the decoder
// fills the missing lower part with grey and warns.
std::string truncatedJpegBytes(int keptPercent = 60);

// Every pixel of an encoded picture as RGBA bytes, in sRGB as a viewer shows it.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(y * width + x) * 4]; }
};
Pixels decodePixels(const std::string& bytes);

// Peak signal-to-noise ratio of the red, green and blue bytes of two pictures of
// one size, in dB (99 when they are equal); how far a result is from a reference.
double psnr(const Pixels& a, const Pixels& b);

}  // namespace rz::test
