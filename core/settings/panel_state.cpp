#include "core/settings/panel_state.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace rz {
namespace {

std::string number(int v) {
    return std::to_string(v);
}

std::string percentText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

int slider(int v, int low, int high) {
    return std::clamp(v, low, high);
}

}  // namespace

SettingsPanelState panelStateFor(const ProcessingSettings& s) {
    SettingsPanelState p;
    p.resizeTicked = s.bSize != 0;
    p.resizeModeIndex = slider(s.zoomType, 0, 2);
    p.dimensionIndex = slider(s.sizeType, 0, 1);
    p.sizeText = s.zoomUnit == 1 ? percentText(s.fSizeValue) : number(s.sizeValue);
    p.keepRatioTicked = s.bZoomSameScale != 0;
    p.qualityTicked = s.bQuanlity != 0;
    p.qualitySlider = slider(s.quanlity, 10, 100);
    p.maxFileSizeText = number(s.maxFileSize);

    p.textWatermarkTicked = s.bSYText != 0;
    p.watermarkText = s.sy_text;
    p.fontName = s.sy_text_fontName;
    p.fontSizeText = number(s.sy_text_fontSize);
    p.textHorizontalAnchor = slider(s.sy_text_w_direction, 0, 2);
    p.textHorizontalOffset = number(s.sy_text_w_value);
    p.textVerticalAnchor = slider(s.sy_text_h_direction, 0, 2);
    p.textVerticalOffset = number(s.sy_text_h_value);
    p.textBorderSizeText = number(slider(s.sy_text_border_size, 0, 9));
    p.cornerRadiusText = number(slider(s.sy_text_border_corner_radius, 0, 90));
    p.paddingLeftRightText = number(slider(s.sy_text_padding_left_right, 0, 99));
    p.paddingTopBottomText = number(slider(s.sy_text_padding_top_bottom, 0, 99));
    p.textRotationText = number(s.sy_text_rotate);
    p.textOpacitySlider = slider(s.sy_text_opacity, 1, 100);
    p.textTiledTicked = s.bTiled != 0;
    p.textSpacingSlider = slider(s.nTiledSpacing, 0, 500);
    p.ratioTicked = s.bTextSizeScale != 0;
    p.ratioText = number(slider(s.nTextSizeScaleValue, 0, 99));
    p.ratioTypeIndex = slider(s.nTextSizeScaleType, 0, 1);

    p.pictureWatermarkTicked = s.bSYImage != 0;
    p.picturePath = s.sy_image;
    p.pictureHorizontalAnchor = slider(s.sy_image_w_direction, 0, 2);
    p.pictureHorizontalOffset = number(s.sy_image_w_value);
    p.pictureVerticalAnchor = slider(s.sy_image_h_direction, 0, 2);
    p.pictureVerticalOffset = number(s.sy_image_h_value);
    p.pictureRotationText = number(s.sy_image_rotate);
    p.pictureOpacitySlider = slider(s.sy_image_opacity, 1, 100);
    p.pictureTiledTicked = s.sy_image_tiled != 0;
    p.pictureSpacingSlider = slider(s.sy_image_tiled_spacing, 0, 500);

    p.borderTicked = s.bBorder != 0;
    p.borderLocationIndex = slider(s.border_location, 0, 1);
    p.borderSizeSlider = slider(s.border_size, 1, 64);
    p.borderPaddingSlider = slider(s.border_padding, 0, 64);

    p.brightnessTicked = s.bLight != 0;
    p.brightnessSlider = slider(s.lightValue, -100, 100);
    p.contrastTicked = s.bContrast != 0;
    p.contrastSlider = slider(s.contrastValue, -100, 100);
    p.clarityTicked = s.bClearly != 0;
    p.claritySlider = slider(s.clearlyValue, -100, 100);
    p.blackAndWhiteTicked = s.bConvertBlackToWhite != 0;
    p.removeExifTicked = s.bRemovePhotoOtherInfo != 0;
    p.colorspaceTicked = s.bColorspaceTo != 0;
    p.fromColorspaceIndex = slider(s.fromColorspace, 0, 3);
    p.toColorspaceIndex = slider(s.toColorspace, 0, 2);
    p.srgbIccTicked = s.bUseSRGB_ICC != 0;
    p.dpiTicked = s.bDpi != 0;
    p.dpiText = s.dpi == -1 ? "" : number(s.dpi);
    p.resampleTicked = s.bDpiResample != 0;
    return p;
}

}  // namespace rz
