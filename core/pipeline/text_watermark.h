#pragma once
// The text watermark in a run: stamps the overlay that settings collection
// prepared onto each picture.

#include <cstddef>

#include "core/pipeline/process_picture.h"
#include "core/settings/processing_settings.h"
#include "services/magick_handles.h"

namespace rz {

// Stamps the text watermark onto `picture` at its anchors and margins, once or
// tiled. Fixed size: a copy of the overlay rendered at collection. Ratio mode: an
// overlay sized for this picture's width or height, dropped after placing. False
// when nothing was placed (watermark off, no overlay, or a target below one
// pixel). The pipeline turns grey pictures into sRGB before calling it.
bool applyTextWatermark(MagickWand* picture, const PipelineContext& context);

// The ratio-mode target: the picture's width (type 1) or height (type 0) times
// the percentage, truncated.
int ratioTarget(std::size_t pictureWidth, std::size_t pictureHeight, const ProcessingSettings& s);

}  // namespace rz
