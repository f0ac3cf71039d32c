/*
 * Records a picture's resolution before processing and writes one back afterwards. With the DPI
 * option on, the option's value is set, either as a label or by resampling from the source
 * resolution taken in inches. Otherwise the source resolution is kept, pixels per centimetre
 * become pixels per inch, and an unknown resolution of 0 becomes 72.
 */
#include "core/pipeline/resolution.h"

namespace rz {

SourceResolution readResolution(MagickWand* picture) {
    SourceResolution r;
    r.units = MagickGetImageUnits(picture);
    MagickGetImageResolution(picture, &r.x, &r.y);
    return r;
}

void applyResolution(MagickWand* picture, const SourceResolution& source, bool setDpi, int dpi,
                     bool resample) {
    double x = source.x, y = source.y;
    if (setDpi) {
        // The source is first expressed per inch. Unknown units count as 72, and per centimetre is
        // multiplied by 2.54 (28.35 gives about 72). A dpi of -1 then returns with the picture
        // untouched.
        if (source.units == UndefinedResolution) {
            x = y = kDefaultResolution;
        } else if (source.units == PixelsPerCentimeterResolution) {
            x *= 2.54;
            y *= 2.54;
        }
        if (dpi == -1)
            return;
        MagickSetImageUnits(picture, PixelsPerInchResolution);
        // The picture first carries its source resolution, so the resample scales the pixels by
        // dpi/x: 72 to 300 enlarges about 4.17 times. Only x is compared with dpi, and equal
        // values skip the resample.
        if (resample) {
            MagickSetImageResolution(picture, x, y);
            if (dpi != x)
                MagickResampleImage(picture, dpi, dpi, LanczosFilter, 1.0);
        } else {
            MagickSetImageResolution(picture, dpi, dpi);
        }
        return;
    }
    switch (source.units) {
        case PixelsPerInchResolution:
            MagickSetImageUnits(picture, PixelsPerInchResolution);
            MagickSetImageResolution(picture, x, y);
            break;
        case UndefinedResolution:
            // Undefined units with non-zero values are kept exactly as read; only 0,0 turns into
            // 72 pixels per inch.
            if (x != 0 || y != 0) {
                MagickSetImageUnits(picture, UndefinedResolution);
                MagickSetImageResolution(picture, x, y);
            } else {
                MagickSetImageUnits(picture, PixelsPerInchResolution);
                MagickSetImageResolution(picture, kDefaultResolution, kDefaultResolution);
            }
            break;
        case PixelsPerCentimeterResolution: {
            // Truncated, not rounded: 28.35 per centimetre gives 72.009, which becomes 72. A
            // result below 1 falls back to 72.
            long px = static_cast<long>(x * 2.54);
            long py = static_cast<long>(y * 2.54);
            if (px < 1)
                px = static_cast<long>(kDefaultResolution);
            if (py < 1)
                py = static_cast<long>(kDefaultResolution);
            MagickSetImageUnits(picture, PixelsPerInchResolution);
            MagickSetImageResolution(picture, px, py);
            break;
        }
        default:
            break;
    }
}

}  // namespace rz
