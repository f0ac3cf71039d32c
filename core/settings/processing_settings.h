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
    // Resize on.
    int bSize = 0;
    // Which way the resize may go: 0 shrink only, 1 enlarge only, 2 both.
    int zoomType = 0;
    // Which side the size sets: 0 width, 1 height.
    int sizeType = 0;
    // Target side in pixels.
    int sizeValue = 0;
    // Target side in percent.
    float fSizeValue = 0.0f;
    // Unit of the size: 0 pixels, 1 percent.
    int zoomUnit = 0;
    // Keep the aspect ratio (the other side follows).
    int bZoomSameScale = 0;
    // Compression on.
    int bQuanlity = 0;
    // JPEG quality, 10..100.
    int quanlity = 0;
    // Compression mode: 0 fixed quality, 1 largest file size.
    int qualityMode = 0;
    // Largest file size in KB; 0 unset.
    int maxFileSize = 0;
    // Text watermark on.
    int bSYText = 0;
    // The watermark text.
    std::string sy_text;
    // Clockwise turn of the text block in degrees.
    int sy_text_rotate = 0;
    // Text opacity in percent.
    int sy_text_opacity = 0;
    // Horizontal anchor of the text: 0 centred, 1 from the left, 2 from the right.
    int sy_text_w_direction = 0;
    // Horizontal margin of the text in pixels.
    int sy_text_w_value = 0;
    // Vertical anchor of the text: 0 centred, 1 from the top, 2 from the bottom.
    int sy_text_h_direction = 0;
    // Vertical margin of the text in pixels.
    int sy_text_h_value = 0;
    // Font family of the text.
    std::string sy_text_fontName;
    // Font size in points.
    int sy_text_fontSize = 0;
    // Text colour as 0x00BBGGRR (the colour swatch).
    int sy_text_rgbColors = 0;
    // Text colour as "#rrggbb" (what is drawn).
    std::string sy_text_htmlColor;
    // Italic.
    int sy_text_isItalic = 0;
    // Bold asked for.
    int sy_text_isBold = 0;
    // Weight of the face drawn: 400 normal, more is bold.
    int sy_text_weight = 0;
    // Underline.
    int sy_text_isUnderlineDecoration = 0;
    // Strike-through.
    int sy_text_isLineThroughDecoration = 0;
    // Fill behind the text, 0x00BBGGRR; -1 none.
    int sy_text_background_color = 0;
    // Width of the frame around the text block.
    int sy_text_border_size = 0;
    // Corner radius of that frame.
    int sy_text_border_corner_radius = 0;
    // Colour of that frame, 0x00BBGGRR.
    int sy_text_border_color = 0;
    // Space left and right of the text inside the block.
    int sy_text_padding_left_right = 0;
    // Space above and below the text inside the block.
    int sy_text_padding_top_bottom = 0;
    // Text size follows each picture's size.
    int bTextSizeScale = 0;
    // Text size as percent of the picture side.
    int nTextSizeScaleValue = 0;
    // Which side that is: 0 height, 1 width.
    int nTextSizeScaleType = 0;
    // Repeat the text over the whole picture.
    int bTiled = 0;
    // Gap between repeated texts in pixels.
    int nTiledSpacing = 0;
    // Picture watermark on.
    int bSYImage = 0;
    // The watermark picture file.
    std::string sy_image;
    // Horizontal anchor of the picture watermark (as for the text).
    int sy_image_w_direction = 0;
    // Horizontal margin of the picture watermark in pixels.
    int sy_image_w_value = 0;
    // Vertical anchor of the picture watermark (as for the text).
    int sy_image_h_direction = 0;
    // Vertical margin of the picture watermark in pixels.
    int sy_image_h_value = 0;
    // Clockwise turn of the picture watermark in degrees.
    int sy_image_rotate = 0;
    // Picture watermark opacity in percent.
    int sy_image_opacity = 0;
    // Repeat the picture watermark over the whole picture.
    int sy_image_tiled = 0;
    // Gap between repeated watermark pictures in pixels.
    int sy_image_tiled_spacing = 0;
    // Border on.
    int bBorder = 0;
    // Where the border goes: 0 outside the picture, 1 inside it.
    int border_location = 0;
    // Border width in pixels.
    int border_size = 0;
    // Border colour, 0x00BBGGRR.
    int border_color = 0;
    // White space between the picture and the border in pixels.
    int border_padding = 0;
    // Brightness on.
    int bLight = 0;
    // Brightness change, -100..100.
    int lightValue = 0;
    // Contrast on.
    int bContrast = 0;
    // Contrast change, -100..100.
    int contrastValue = 0;
    // Sharpness on.
    int bClearly = 0;
    // Sharpness: above 0 sharpens, below 0 blurs, -100..100.
    int clearlyValue = 0;
    // Turn the picture black and white (grey).
    int bConvertBlackToWhite = 0;
    // Remove the EXIF and XMP data.
    int bRemovePhotoOtherInfo = 0;
    // Colour space conversion on.
    int bColorspaceTo = 0;
    // Which pictures are converted: 0 CMYK, 1 RGB, 2 sRGB, 3 all.
    int fromColorspace = 0;
    // What they become: 0 CMYK, 1 RGB, 2 sRGB.
    int toColorspace = 0;
    // Convert through the sRGB.icc profile.
    int bUseSRGB_ICC = 0;
    // Set the resolution.
    int bDpi = 0;
    // Resolution in dots per inch; -1 unset.
    int dpi = 0;
    // Resample the pixels to the new resolution.
    int bDpiResample = 0;

    bool operator==(const ProcessingSettings&) const = default;
};

// What a field holds after reading a file that does not name it.
ProcessingSettings readerPresets();

// The reader on bytes already in memory: presets, then every recognised line.
ProcessingSettings parseSettingsText(std::string_view bytes);

// True when at least one line of the text names an option of the record
// ("key=..."): what tells a settings file from any other file.
bool holdsSettingsKey(std::string_view bytes);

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
