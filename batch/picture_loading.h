#pragma once
// Opening pictures with the image library, shared by every window and tool.

#include <string>

#include "services/colour_space.h"
#include "services/library_path.h"
#include "services/magick_handles.h"
#include "services/picture_reading.h"

namespace rz {

// True when the file is a picture the library reads and not an animated GIF
// (the check a watermark picture must pass).
bool checkPictureFile(const std::string& path);

}  // namespace rz
