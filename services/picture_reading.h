#pragma once
// Opening pictures with the image library, shared by every layer that reads one.

#include <string>

#include "services/library_path.h"
#include "services/magick_handles.h"

namespace rz {

// The picture in a new wand, or null when the path is refused by toLibraryPath
// or the library cannot read it.
MagickWandPtr openPicture(const std::string& path);

// The same, letting the JPEG decoder scale by a power of two while both sides
// stay at least `minimumSide` pixels (a picture that will be shrunk anyway is
// decoded at a fraction of the cost). Other formats ignore the hint.
MagickWandPtr openPictureAtLeast(const std::string& path, long minimumSide);
// The same with a floor for each side: a picture that will be shrunk to
// `minimumWidth` x `minimumHeight` is decoded at no less than that.
MagickWandPtr openPictureAtLeast(const std::string& path, long minimumWidth, long minimumHeight);

// Every read goes through the checks made before decoding
// (services/picture_guard.h): a file that is not a regular file, or whose
// header is beyond the library's limits, is not handed to the decoder, and
// `refusal` (when given) receives why; only the frames in use are decoded and
// oversized text is dropped.
MagickWandPtr openPictureAtLeast(const std::string& path, long minimumWidth, long minimumHeight,
                                 std::string* refusal);

// The size the file holds, before any scaling at decode time.
void storedPictureSize(MagickWand* wand, long& width, long& height);

// False only for a GIF with two or more frames.
bool isSingleFrame(MagickWand* wand);

// True when the file is a picture the library reads and not an animated GIF
// (the check a watermark picture must pass).
bool checkPictureFile(const std::string& path);

}  // namespace rz
