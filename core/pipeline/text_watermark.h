#pragma once
// The text watermark in a run: the checks and the rendering that settings
// collection calls, and the step that stamps the overlay onto each picture.

#include "core/settings/processing_settings.h"
#include "services/magick_handles.h"

namespace rz {

struct CollectHooks;

// Stamps the text watermark onto `picture` at its anchors and margins, once or
// tiled. Fixed size: the overlay rendered at collection. Ratio mode: an overlay
// sized for this picture's width or height, dropped after placing. False when
// nothing was placed (watermark off, no overlay, or a target below one pixel).
// The pipeline turns grey pictures into sRGB before calling it.
bool applyTextWatermark(MagickWand* picture, const ProcessingSettings& s);

// The ratio-mode target: the picture's width (type 1) or height (type 0) times
// the percentage, truncated.
int ratioTarget(size_t pictureWidth, size_t pictureHeight, const ProcessingSettings& s);

// Lets settings collection run the font checks and render or measure the text,
// and gives the pipeline its text watermark step.
void installTextWatermark(CollectHooks& hooks);

}  // namespace rz
