#pragma once
// Reads the settings panel into the processing record and validates it. The panel
// is a plain struct of its controls' states (ticked, list index, slider position,
// text); the window copies its widgets into it, calls `collectSettings`, and maps
// the `SettingsControl` values that hints and focus requests name to its widgets.

#include <memory>
#include <optional>
#include <string>

#include "core/settings/processing_settings.h"
#include "core/settings/processing_setup.h"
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

// What the checks need from the fonts and the image library. The program passes
// the real ones (core/pipeline/processing_services.h); tests pass a fake.
class CollectServices {
public:
    virtual bool fontSupportsChinese(const std::string& family) = 0;
    virtual bool fontIsUsable(const std::string& family) = 0;
    // Fixed size: the text overlay, null when nothing can be drawn (not judged
    // here). Writes the chosen face's weight back.
    virtual std::shared_ptr<MagickWand> renderTextOverlay(ProcessingSettings& s) = 0;
    // Ratio mode: the text measured at the reference size; nothing when the font
    // cannot show it. Writes the chosen face's weight back.
    virtual std::optional<PreparedText> measureTextForRatio(ProcessingSettings& s) = 0;
    // A picture the library reads and not an animation.
    virtual bool checkPictureFile(const std::string& path) = 0;
    // The watermark picture read, turned and made translucent; an empty path gives
    // no overlay and passes. False when the picture cannot be read.
    virtual bool preparePictureOverlay(const std::string& path, int rotation, int opacity,
                                       std::shared_ptr<MagickWand>& overlay) = 0;
    // Recorded in the setup: the catalogue the text is drawn from and the screen
    // resolution point sizes follow.
    virtual std::shared_ptr<const FontCatalogue> fonts() const = 0;
    virtual int screenDpi() const = 0;

protected:
    virtual ~CollectServices() = default;
};

// Checks the panel in order and fills `s`. On the first refused value it shows the
// hint and message, focuses the control and returns nothing; fields collected
// before that check keep their new values. `panel.fontSizeText` is corrected in
// place when it is unusable, for the window to show. On success the setup holds
// a copy of `s`, the prepared overlays, `profiles` and the services' fonts and
// screen resolution.
std::optional<ProcessingSetup> collectSettings(ProcessingSettings& s, SettingsPanelState& panel,
                                               UserChannel& channel, CollectServices& services,
                                               const IccProfiles& profiles = {});

// The watermark picture path as the pipeline opens it: a relative path in a
// settings file is taken from the program folder.
std::string resolvePicturePath(const std::string& path);

}  // namespace rz
