#pragma once
// PNG sources decoded by the program itself on libpng. The image library's PNG
// reader holds one lock for the whole process while it decodes, so two workers
// converting PNGs take turns; here only the short look at the header goes
// through the library (it keeps deciding everything it decides from the
// chunks before the pixels: colour space, gamma, profiles, resolution,
// orientation), and the pixels are decoded outside its lock into the same
// picture the library would have made. Anything this reader is not sure of is
// declined, and the caller reads the file with the library as before.

#include <string>

#include "services/magick_handles.h"
#include "services/picture_deadline.h"

namespace rz {

struct OwnPngRead {
    // The picture, or null when the file was declined (not a PNG, a kind or a
    // chunk this reader leaves to the library, damage of any sort).
    MagickWandPtr picture;
    // The deadline expired while decoding; there is no picture.
    bool timedOut = false;
};

// Reads the PNG at `path` (`libraryName`: the name the library reads it by, as
// planPictureRead gave it). The picture is the one the library's reader makes:
// the same pixels at the same depth, alpha state, storage class and colour map,
// properties (text chunks included) and profiles. The wand carries the
// reading options of `newMagickWand`; the caller adds its own.
OwnPngRead readPngPicture(const std::string& path, const std::string& libraryName,
                          PictureDeadline* deadline);

}  // namespace rz
