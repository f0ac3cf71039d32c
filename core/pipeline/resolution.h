#pragma once
// The resolution a processed picture leaves with: kept, converted from pixels per
// centimetre, defaulted to 72 pixels per inch, or set (optionally resampling the
// pixels) from the DPI option.

#include <wand/MagickWand.h>

namespace rz {

inline constexpr double kDefaultResolution = 72.0;

struct SourceResolution {
    ResolutionType units = UndefinedResolution;
    double x = 0, y = 0;
};

SourceResolution readResolution(MagickWand* picture);

// bDpi / dpi (-1 = unset) / bDpiResample as the settings hold them.
void applyResolution(MagickWand* picture, const SourceResolution& source, bool setDpi, int dpi,
                     bool resample);

}  // namespace rz
