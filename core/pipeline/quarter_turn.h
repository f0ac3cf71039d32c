#pragma once
// Turning a photo upright by quarter turns, with the image library's pixels
// read and written in place. The library's own turn copies every tile of a
// 12-megapixel photo through a buffer of its own first, which costs more than
// the turn itself.

#include <wand/MagickWand.h>

namespace rz {

// Turns the current picture of `picture` clockwise by `quarters` quarter turns
// (1, 2 or 3): the same pixels, size and everything else as the library's
// MagickRotateImage by 90, 180 or 270 degrees. False, with nothing changed,
// for a picture it does not take (colour-mapped or CMYK pixels, pixels not
// held in memory); the caller then uses the library's turn.
bool quarterTurn(MagickWand* picture, int quarters);

}  // namespace rz
