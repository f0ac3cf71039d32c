#include "core/pipeline/text_watermark.h"

#include "core/pipeline/place_overlay.h"
#include "core/pipeline/process_picture.h"
#include "core/settings/collect_settings.h"
#include "core/text/font_checks.h"
#include "core/text/text_overlay.h"
#include "core/text/text_ratio.h"

namespace rz {

int ratioTarget(size_t pictureWidth, size_t pictureHeight, const ProcessingSettings& s) {
    const long long side =
        static_cast<long long>(s.nTextSizeScaleType == 1 ? pictureWidth : pictureHeight);
    return static_cast<int>(side * s.nTextSizeScaleValue / 100);
}

bool applyTextWatermark(MagickWand* picture, const ProcessingSettings& s) {
    if (!picture || !s.bSYText)
        return false;
    MagickWandPtr overlay =
        s.bTextSizeScale
            ? renderTextOverlayForSize(
                  s, ratioTarget(MagickGetImageWidth(picture), MagickGetImageHeight(picture), s))
            : textOverlayCopy();
    if (!overlay)
        return false;
    placeOverlay(picture, overlay.get(), positionCodeForIndex(s.sy_text_w_direction),
                 s.sy_text_w_value, positionCodeForIndex(s.sy_text_h_direction), s.sy_text_h_value,
                 s.bTiled != 0, s.nTiledSpacing);
    return true;
}

void installTextWatermark(CollectHooks& hooks) {
    hooks.fontSupportsChinese = [](const std::string& family) {
        return fontSupportsChinese(family);
    };
    hooks.fontIsUsable = [](const std::string& family) { return fontIsUsable(family); };
    hooks.measureTextForRatio = [](ProcessingSettings& s) { return measureTextForRatio(s); };
    hooks.renderTextOverlay = [](ProcessingSettings& s) { renderTextOverlay(s); };
    setTextWatermarkStep(
        [](MagickWand* picture, const ProcessingSettings& s) { applyTextWatermark(picture, s); });
}

}  // namespace rz
