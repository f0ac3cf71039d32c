/*
 * Puts the text watermark on a picture. In ratio mode it draws a fresh overlay sized from the
 * picture; in fixed mode it clones the overlay prepared at collection. Positioning, margins and
 * tiling are then left to placeOverlay.
 */
#include "core/pipeline/text_watermark.h"

#include "core/pipeline/place_overlay.h"
#include "core/text/text_ratio.h"

namespace rz {

// Example: width 4000, type 1 and value 5 give 4000*5/100 = 200 pixels. The product is formed as
// long long before dividing, so large sides do not overflow int.
int ratioTarget(std::size_t pictureWidth, std::size_t pictureHeight, const ProcessingSettings& s) {
    const long long side =
        static_cast<long long>(s.nTextSizeScaleType == 1 ? pictureWidth : pictureHeight);
    return static_cast<int>(side * s.nTextSizeScaleValue / 100);
}

bool applyTextWatermark(MagickWand* picture, const PipelineContext& context) {
    const ProcessingSettings& s = context.settings;
    if (!picture || !s.bSYText)
        return false;
    // The fixed overlay is copied for each picture so workers and a preview that
    // share one setup never share a library handle.
    MagickWandPtr overlay;
    if (s.bTextSizeScale) {
        overlay = renderTextOverlayForSize(
            s, context.text,
            ratioTarget(MagickGetImageWidth(picture), MagickGetImageHeight(picture), s),
            context.screenDpi);
    } else if (context.text.overlay) {
        // In fixed mode with no prepared overlay, overlay stays empty and the function returns
        // false below.
        overlay.reset(CloneMagickWand(context.text.overlay.get()));
    }
    if (!overlay)
        return false;
    placeOverlay(picture, overlay.get(), anchorOf(s.sy_text_w_direction), s.sy_text_w_value,
                 anchorOf(s.sy_text_h_direction), s.sy_text_h_value, s.bTiled != 0,
                 s.nTiledSpacing);
    return true;
}

}  // namespace rz
