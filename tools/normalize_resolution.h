#pragma once
// The resolution rule of the crop, join and slice tools: whatever unit a source
// uses, the result states pixels per inch where it can, and a picture that
// states nothing at all gets 72 x 72.

#include <wand/MagickWand.h>

namespace rz {

struct ToolResolution {
    ResolutionType units = UndefinedResolution;
    double x = 0, y = 0;
};

ToolResolution readToolResolution(MagickWand* picture);

// Writes `source` onto `picture` by the rule:
// - pixels per inch: kept;
// - pixels per centimetre: each side times 2.54, truncated (0 or less gives
//   72), in pixels per inch;
// - undefined: 72 x 72 pixels per inch when both sides are 0, else kept as is;
// - any other unit: the picture is left alone.
void normalizeResolution(MagickWand* picture, const ToolResolution& source);

}  // namespace rz
