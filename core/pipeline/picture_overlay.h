#pragma once
// The picture watermark: a logo read once per settings collection, turned and
// made translucent, then stamped onto every picture of the run.

#include <string>

#include "services/magick_handles.h"

namespace rz {

// Reads the logo, rotates it on a transparent background and applies the
// opacity. Null when the picture cannot be read.
MagickWandPtr preparePictureOverlay(const std::string& path, int rotation, int opacity);

// The same steps on a wand already read; exposed for the tests.
void shapePictureOverlay(MagickWand* logo, int rotation, int opacity);

}  // namespace rz
