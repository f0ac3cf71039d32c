#pragma once
// Reads the settings panel into the processing record and validates it. The panel
// is a plain struct of its controls' states (ticked, list index, slider position,
// text); the window copies its widgets into it, calls `collectSettings`, and maps
// the `SettingsControl` values that hints and focus requests name to its widgets.

#include <functional>
#include <string>

#include "core/settings/processing_settings.h"
#include "services/user_channel.h"

namespace rz {

// Controls a refused value can point at.
enum class SettingsControl {
    SizeText = 1,
    MaxFileSizeText,
    WatermarkText,
    FontList,
    FontSizeList,
    TextHorizontalOffset,
    TextVerticalOffset,
    TextRotation,
    RatioText,
    PicturePath,
    PictureChooseButton,
    PictureHorizontalOffset,
    PictureVerticalOffset,
    PictureRotation,
    DpiText,
    // The output block at the panel's end, checked when a run starts.
    SaveToFolderButton,
    OutputFolderBrowseButton,
};

// The panel's controls as the user left them. The initial values are the panel's
// built-in state. Anchors: 0 centred, 1 left/top, 2 right/bottom.
struct SettingsPanelState {
    // Basic settings
    bool resizeTicked = false;
    int resizeModeIndex = 0;  // 图片缩小, 图片放大, 图片缩放
    int dimensionIndex = 0;   // 图片宽：, 图片高：
    std::string sizeText = "750";
    bool keepRatioTicked = true;
    bool qualityTicked = false;
    int qualitySlider = 90;
    std::string maxFileSizeText = "128";

    // Text watermark
    bool textWatermarkTicked = false;
    std::string watermarkText;
    std::string fontName;
    std::string fontSizeText;  // corrected to "26" by collection when unusable
    int textHorizontalAnchor = 2;
    std::string textHorizontalOffset = "16";
    int textVerticalAnchor = 2;
    std::string textVerticalOffset = "16";
    std::string textBorderSizeText = "0";
    std::string cornerRadiusText = "0";
    std::string paddingLeftRightText = "0";
    std::string paddingTopBottomText = "0";
    std::string textRotationText;
    int textOpacitySlider = 100;
    bool textTiledTicked = false;
    int textSpacingSlider = 16;
    bool ratioTicked = false;
    std::string ratioText;
    int ratioTypeIndex = 0;  // 高, 宽

    // Picture watermark
    bool pictureWatermarkTicked = false;
    std::string picturePath;
    int pictureHorizontalAnchor = 2;
    std::string pictureHorizontalOffset = "16";
    int pictureVerticalAnchor = 2;
    std::string pictureVerticalOffset = "16";
    std::string pictureRotationText;
    int pictureOpacitySlider = 100;
    bool pictureTiledTicked = false;
    int pictureSpacingSlider = 16;

    // Border
    bool borderTicked = false;
    int borderLocationIndex = 0;  // 外部, 内部
    int borderSizeSlider = 3;
    int borderPaddingSlider = 0;

    // Other settings
    bool brightnessTicked = false;
    int brightnessSlider = 0;
    bool contrastTicked = false;
    int contrastSlider = 0;
    bool clarityTicked = false;
    int claritySlider = 0;
    bool blackAndWhiteTicked = false;
    bool removeExifTicked = false;
    bool colorspaceTicked = false;
    int fromColorspaceIndex = 0;  // CMYK, RGB, sRGB, 全部
    int toColorspaceIndex = 2;    // CMYK, RGB, sRGB
    bool srgbIccTicked = false;
    bool dpiTicked = false;
    std::string dpiText;
    bool resampleTicked = false;
};

// The font and picture services the checks rely on. Each defaults to "passes" so
// the checks run before those services exist; the program installs the real ones.
struct CollectHooks {
    std::function<bool(const std::string& family)> fontSupportsChinese;
    std::function<bool(const std::string& family)> fontIsUsable;
    // Ratio mode: measures the text at the reference size.
    std::function<bool(ProcessingSettings& s)> measureTextForRatio;
    // Fixed size: renders the text overlay; its outcome is not judged here.
    std::function<void(ProcessingSettings& s)> renderTextOverlay;
    std::function<bool(const std::string& path)> checkPictureFile;
    std::function<bool(const std::string& path, int rotation, int opacity)> preparePictureOverlay;
};

// The hooks the program runs with; empty members pass.
CollectHooks& collectHooks();

// Checks the panel in order and fills `s`. On the first refused value it shows the
// hint and message, focuses the control and returns false; fields collected
// before that check keep their new values. `panel.fontSizeText` is corrected in
// place when it is unusable, for the window to show.
bool collectSettings(ProcessingSettings& s, SettingsPanelState& panel, UserChannel& channel,
                     const CollectHooks& hooks);

// The live record, with the program's hooks.
bool collectSettings(SettingsPanelState& panel, UserChannel& channel);

}  // namespace rz
