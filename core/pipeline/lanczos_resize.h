#pragma once
// The main processor's resize (Lanczos, blur 1.0) done on the picture's pixels
// by our own code: the same filter, weights, pass order and rounding as the
// image library's, so the result matches it to the last step of its 16-bit
// scale or one above, at a third of the library's time for a photo. The
// library's general resize costs more than decoding the JPEG at a reduced
// scale.

#include <wand/MagickWand.h>

namespace rz {

// Resizes the current picture of `picture` to `width` x `height`. False, with
// nothing changed, for a picture it does not take (transparency, a size
// whose buffers would be large); the caller then uses the library's. A
// failure after the size changed is recorded on the picture as the library
// records its own.
bool lanczosResize(MagickWand* picture, long width, long height);

}  // namespace rz
