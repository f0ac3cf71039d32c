/*
 * Reads a picture's resolution unit and values, and writes them onto other pictures in pixels per
 * inch where the unit allows. Callers read the source once with readToolResolution and then apply
 * that snapshot to each output picture with normalizeResolution.
 */
#include "tools/normalize_resolution.h"

namespace rz {
namespace {

constexpr double kDefaultDpi = 72.0;

double perInch(double perCentimetre) {
    // The value is truncated toward zero through long long, not rounded. For example, 28.35 per
    // centimetre gives 72.009 and is written as 72, while 0.3 gives 0.762, which truncates to 0,
    // so the fallback of 72 applies.
    const double truncated = static_cast<double>(static_cast<long long>(perCentimetre * 2.54));
    return truncated <= 0 ? kDefaultDpi : truncated;
}

}  // namespace

ToolResolution readToolResolution(MagickWand* picture) {
    ToolResolution r;
    r.units = MagickGetImageUnits(picture);
    MagickGetImageResolution(picture, &r.x, &r.y);
    return r;
}

void normalizeResolution(MagickWand* picture, const ToolResolution& source) {
    switch (source.units) {
        case PixelsPerInchResolution:
            MagickSetImageUnits(picture, PixelsPerInchResolution);
            MagickSetImageResolution(picture, source.x, source.y);
            break;
        case PixelsPerCentimeterResolution:
            MagickSetImageUnits(picture, PixelsPerInchResolution);
            MagickSetImageResolution(picture, perInch(source.x), perInch(source.y));
            break;
        case UndefinedResolution:
            if (source.x == 0 && source.y == 0) {
                MagickSetImageUnits(picture, PixelsPerInchResolution);
                MagickSetImageResolution(picture, kDefaultDpi, kDefaultDpi);
            } else {
                MagickSetImageUnits(picture, UndefinedResolution);
                MagickSetImageResolution(picture, source.x, source.y);
            }
            break;
        default:
            break;
    }
}

}  // namespace rz
