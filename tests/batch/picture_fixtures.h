#pragma once
// Pictures made by the tests themselves with the image library.

#include <cstdint>
#include <string>
#include <vector>

#include "services/magick_handles.h"

namespace rz::test {

// Starts the image library once for the test program.
void useImageLibrary();

// A picture of one colour, encoded as `format` ("PNG", "JPEG", ...).
MagickWandPtr solidPicture(int width, int height, const char* colour);
std::string encode(MagickWand* wand, const char* format);
std::string solidPictureBytes(int width, int height, const char* colour, const char* format);

// A two-frame GIF89a.
std::string animatedGifBytes();

// A JPEG whose EXIF orientation says it is displayed turned (6: a quarter turn
// clockwise), stored `width` x `height`, red.
std::string orientedJpegBytes(int width, int height, OrientationType orientation);

// Every pixel of an encoded picture as RGBA bytes.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int y) const { return &rgba[(y * width + x) * 4]; }
};
Pixels decodePixels(const std::string& bytes);

}  // namespace rz::test
