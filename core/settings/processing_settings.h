#pragma once
// Every option of the main processor, and its settings text format: config.dat in
// the program folder and the .sz profiles share one reader and one writer.
//
// On disk the text is GBK with CR LF line ends, byte-compatible with files made by
// the Windows build; in memory every text field is UTF-8. Text capacities below
// are GBK bytes including the terminating zero of the on-disk record, so a field
// of capacity 256 holds at most 255 GBK bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rz {

class UserChannel;

inline constexpr std::size_t kSyTextCapacity = 256;
inline constexpr std::size_t kFontNameCapacity = 256;
inline constexpr std::size_t kHtmlColorCapacity = 8;
inline constexpr std::size_t kSyImageCapacity = 260;

// Value-initialised (`ProcessingSettings{}`) every field is 0 or empty: the
// "zeroed" record the loaders start from. Colours are 0x00BBGGRR, -1 = none.
struct ProcessingSettings {
    int bSize = 0;
    int zoomType = 0;
    int sizeType = 0;
    int sizeValue = 0;
    float fSizeValue = 0.0f;
    int zoomUnit = 0;
    int bZoomSameScale = 0;
    int bQuanlity = 0;
    int quanlity = 0;
    int qualityMode = 0;
    int maxFileSize = 0;
    int bSYText = 0;
    std::string sy_text;
    int sy_text_rotate = 0;
    int sy_text_opacity = 0;
    int sy_text_w_direction = 0;
    int sy_text_w_value = 0;
    int sy_text_h_direction = 0;
    int sy_text_h_value = 0;
    std::string sy_text_fontName;
    int sy_text_fontSize = 0;
    int sy_text_rgbColors = 0;
    std::string sy_text_htmlColor;
    int sy_text_isItalic = 0;
    int sy_text_isBold = 0;
    int sy_text_weight = 0;
    int sy_text_isUnderlineDecoration = 0;
    int sy_text_isLineThroughDecoration = 0;
    int sy_text_background_color = 0;
    int sy_text_border_size = 0;
    int sy_text_border_corner_radius = 0;
    int sy_text_border_color = 0;
    int sy_text_padding_left_right = 0;
    int sy_text_padding_top_bottom = 0;
    int bTextSizeScale = 0;
    int nTextSizeScaleValue = 0;
    int nTextSizeScaleType = 0;
    int bTiled = 0;
    int nTiledSpacing = 0;
    int bSYImage = 0;
    std::string sy_image;
    int sy_image_w_direction = 0;
    int sy_image_w_value = 0;
    int sy_image_h_direction = 0;
    int sy_image_h_value = 0;
    int sy_image_rotate = 0;
    int sy_image_opacity = 0;
    int sy_image_tiled = 0;
    int sy_image_tiled_spacing = 0;
    int bBorder = 0;
    int border_location = 0;
    int border_size = 0;
    int border_color = 0;
    int border_padding = 0;
    int bLight = 0;
    int lightValue = 0;
    int bContrast = 0;
    int contrastValue = 0;
    int bClearly = 0;
    int clearlyValue = 0;
    int bConvertBlackToWhite = 0;
    int bRemovePhotoOtherInfo = 0;
    int bColorspaceTo = 0;
    int fromColorspace = 0;
    int toColorspace = 0;
    int bUseSRGB_ICC = 0;
    int bDpi = 0;
    int dpi = 0;
    int bDpiResample = 0;

    bool operator==(const ProcessingSettings&) const = default;
};

// What a field holds after reading a file that does not name it.
ProcessingSettings readerPresets();

// The reader on bytes already in memory: presets, then every recognised line.
ProcessingSettings parseSettingsText(std::string_view bytes);

// The writer's text (GBK, CR LF between lines, none after the last). False when a
// text field cannot be stored: a character GBK cannot hold, or a line break, which
// would split the line and corrupt every later key.
bool settingsText(const ProcessingSettings& s, std::string& out);

// The built-in default text as it reaches the disk (745 bytes).
std::string defaultSettingsText();

// Reads `path` into `s` (which is replaced wholesale, starting from the presets).
// False only when the file cannot be opened and is not config.dat. config.dat
// (the relative name the start-up uses, or its full path in the program folder)
// is created with the default text when it does not exist.
bool loadSettings(ProcessingSettings& s, const std::string& path);

// Both replace the file atomically; false leaves any old file whole.
bool saveSettings(const ProcessingSettings& s, const std::string& path);
bool writeDefaultSettings(const std::string& path);

// ProgramFolder()/config.dat
std::string configFilePath();

// Start-up: the front end's record zeroed, then read from config.dat (created
// with the defaults when missing). When that fails the user is told and the
// record holds the built-in defaults.
bool loadStartupSettings(ProcessingSettings& s, UserChannel& channel);

// "#rrggbb" of a 0x00BBGGRR colour.
std::string colorToHtml(std::uint32_t colorref);

// Captions of the panel that follow the record.
std::string keepRatioLabel(int zoomType, int sizeType);
std::string qualityLabel(int quanlity);
std::string fontSummary(const ProcessingSettings& s);

}  // namespace rz
