#pragma once
// The tool previews show what an output encoding does to a picture: the picture is
// encoded in memory and decoded back into the same wand. Pictures built into the
// program are read from memory the same way.

#include <cstddef>
#include <cstdint>
#include <span>

#include <wand/MagickWand.h>

namespace rz {

// Clears the wand and reads the encoded picture into it; false when the bytes do
// not decode (the wand is then empty).
bool decodeInto(MagickWand* wand, std::span<const std::uint8_t> encoded);

// The wand's current image through JPEG at `quality` and back.
bool roundTripJpeg(MagickWand* wand, int quality);

// The wand's current image through the PNG-8 encoder and back; false after the
// encoder's message when it fails.
bool roundTripPng8(MagickWand* wand, unsigned colours);

}  // namespace rz
