#pragma once
// The picture watermark: a logo read once per settings collection, turned and
// made translucent, then stamped onto every picture of the run.

#include <memory>
#include <string>

#include "services/magick_handles.h"

namespace rz {

// Reads the logo, rotates it on a transparent background and applies the
// opacity. An empty path clears the overlay (success); a read failure clears it
// and returns false. Main thread only.
bool preparePictureOverlay(const std::string& path, int rotation, int opacity);

// The prepared logo, or null. Workers take their own clone for a run.
std::shared_ptr<MagickWand> pictureOverlay();

struct CollectHooks;
// Lets the settings collection check and prepare the watermark picture.
void installPictureWatermarkHooks(CollectHooks& hooks);

// The same steps on a wand already read; exposed for the tests.
void shapePictureOverlay(MagickWand* logo, int rotation, int opacity);

}  // namespace rz
