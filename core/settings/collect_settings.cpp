/*
 * Turns the settings panel's control states into a ProcessingSettings record and a
 * ProcessingSetup, refusing the first unusable value. collectSettings runs the section collectors
 * in a fixed order (resize, compression, text watermark, picture watermark, plain options, DPI)
 * and stops at the first that returns false. Every refusal goes through Refusal, which scrolls the
 * panel, shows hints and messages on the UserChannel and focuses a control; its focus call returns
 * false so a collector can return it directly. Text fields are parsed by the local trim, readInt
 * and readDouble helpers, and the watermark strings are checked and cut as GBK before the services
 * judge fonts and pictures.
 */
#include "core/settings/collect_settings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "services/file_system.h"
#include "services/gbk.h"

namespace rz {
namespace {

using C = SettingsControl;

// Byte limits handed to cutToGbkBytes for the watermark text, the font name and the picture path.
constexpr std::size_t kMaxWatermarkTextBytes = kSyTextCapacity - 1;
constexpr std::size_t kMaxFontNameBytes = kFontNameCapacity - 1;
constexpr std::size_t kMaxPicturePathBytes = kSyImageCapacity - 1;

// The blanks trim removes; unlike the skip in readInt it leaves vertical tab and form feed in
// place.
bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// True only for a non-empty run of ASCII digits, so a sign, a blank or a decimal point fails it.
bool isDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The panel's numbers are read the way "%d" reads them: leading blanks, a sign,
// digits up to the first other character; no digit reads 0. Values beyond 32 bits
// stop at the limit instead of wrapping.
int readInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                               text[i] == '\n' || text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated in 64 bits and pinned at INT32_MAX + 1 once exceeded, so more digits cannot
    // overflow; after the sign a negative gives INT32_MIN exactly and a positive is clamped to
    // INT32_MAX. Example: "3000000000" gives 2147483647, "-9999999999" gives -2147483648, " 12ab"
    // gives 12.
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            value = std::int64_t{INT32_MAX} + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

// The percent size; locale-independent, a text without a number reads 0.
double readDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isTrimmed(text[i]))
        ++i;
    // Only '+' is skipped here, since from_chars takes a leading '-' itself but not '+'. Anything
    // after the number is ignored, so "12.5%" reads 12.5.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0.0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // No number at the start, or one outside the double range, gives 0.
    if (r.ec != std::errc())
        return 0.0;
    return value;
}

// Any byte of 0x80 or above marks a multibyte character, which the text watermark takes as needing
// a font that supports Chinese.
bool hasNonAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return true;
    }
    return false;
}

// The watermark field is a single line; a line break pasted into it cannot be
// drawn or stored in the line-based settings file.
std::string singleLine(std::string text) {
    // Each break becomes one space, so a CR LF pair leaves two spaces and the byte count is
    // unchanged.
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

// Lets the collectors name controls instead of widget ids; it holds only a reference, so the
// channel must outlive it.
class Refusal {
public:
    explicit Refusal(UserChannel& channel) : ch_(channel) {}

    void scroll(ScrollRequest where) { ch_.scrollPanel(where); }
    void hint(C control, std::string_view title, std::string_view text) {
        ch_.showBalloonHint(controlId(control), title, HintIcon::Warning, text);
    }
    void message(std::string_view text, std::string_view caption = "提示",
                 MessageIcon icon = MessageIcon::Warning) {
        ch_.showMessage(text, caption, icon);
    }
    // Always returns false, so a collector can end its refusal with return refuse.focus(...).
    bool focus(C control) {
        ch_.focusControl(controlId(control));
        return false;
    }

    // The common shape: scroll, one hint under the control, focus there.
    bool withHint(ScrollRequest where, C control, std::string_view title, std::string_view text) {
        scroll(where);
        hint(control, title, text);
        return focus(control);
    }

private:
    UserChannel& ch_;
};

// The two messages shown when an edge-anchored margin is empty, picked by anchor 1 or 2.
struct AnchorTexts {
    const char* nearEmpty;  // anchor 1
    const char* farEmpty;   // anchor 2
};

// A margin for a centred anchor is not used, so anything but digits becomes the
// default; a margin measured from an edge must be given.
bool collectMargin(Refusal& refuse, int anchor, const std::string& offsetText, C control,
                   const AnchorTexts& texts, int& out) {
    // At most four characters are kept after trimming, so "12345" reads as 1234.
    std::string text = trim(offsetText);
    if (text.size() > 4)
        text.resize(4);
    // Centred: a digits-only text is read, anything else (empty, "-5", "1a") gives 16.
    if (anchor == 0) {
        out = isDigits(text) ? readInt(text) : 16;
        return true;
    }
    // Edge anchors refuse only an empty text, with an error box and focus but no scroll or hint;
    // "ab" is accepted and reads 0, and "-3" reads -3.
    if (text.empty()) {
        refuse.message(anchor == 1 ? texts.nearEmpty : texts.farEmpty, "提示", MessageIcon::Error);
        return refuse.focus(control);
    }
    out = readInt(text);
    return true;
}

bool collectRotation(Refusal& refuse, const std::string& rotationText, C control,
                     const char* messageText, int& out) {
    std::string text = trim(rotationText);
    // An empty field means no rotation; "abc" also reads 0 and passes.
    int value = text.empty() ? 0 : readInt(text);
    if (value < 0) {
        refuse.scroll(ScrollRequest::Top);
        refuse.hint(control, "看这里", "旋转角度不能为负数");
        refuse.message(messageText);
        return refuse.focus(control);
    }
    out = value;
    return true;
}

// The message text comes from gbkRefusalText for the offending string.
bool refuseNonGbk(Refusal& refuse, const std::string& text, C control) {
    refuse.message(gbkRefusalText(text), "提示", MessageIcon::Error);
    return refuse.focus(control);
}

bool collectResize(ProcessingSettings& s, const SettingsPanelState& p, Refusal& refuse) {
    // An unticked section only clears its flag; the other resize fields in s keep whatever they
    // held.
    if (!p.resizeTicked) {
        s.bSize = 0;
        return true;
    }
    s.bSize = 1;
    s.zoomType = p.resizeModeIndex;
    s.sizeType = p.dimensionIndex;
    const std::string dimension = s.sizeType == 0 ? "图片宽" : "图片高";
    std::string text = trim(p.sizeText);
    if (text.empty()) {
        return refuse.withHint(ScrollRequest::Top, C::SizeText, "提示", dimension + "不能为空");
    }
    // The unit comes from s as passed in, not from the panel, as qualityMode does below.
    if (s.zoomUnit == 1) {
        double percent = readDouble(text);
        // The negated test also refuses a NaN, which from_chars parses from "nan"; "0.5" and
        // "1000" are refused, "1" and "999.99" pass.
        if (!(percent >= 1.0 && percent <= 999.99)) {
            return refuse.withHint(ScrollRequest::Top, C::SizeText, "提示",
                                   dimension + "的取值范围: 1.0 - 999.9 (百分比)");
        }
        s.fSizeValue = static_cast<float>(percent);
        return true;
    }
    int pixels = readInt(text);
    // A negative size cannot come from the digits-only field; it is refused like 0
    // rather than handed to the resize.
    if (pixels <= 0) {
        return refuse.withHint(ScrollRequest::Top, C::SizeText, "提示", dimension + "不能为 0");
    }
    s.sizeValue = pixels;
    return true;
}

// Only the file-size mode (qualityMode 1) reads and checks the size field; any other mode takes
// the slider.
bool collectCompression(ProcessingSettings& s, const SettingsPanelState& p, Refusal& refuse) {
    if (!p.qualityTicked) {
        s.bQuanlity = 0;
        return true;
    }
    s.bQuanlity = 1;
    if (s.qualityMode != 1) {
        s.quanlity = p.qualitySlider;
        return true;
    }
    std::string text = trim(p.maxFileSizeText);
    if (text.empty()) {
        // A refused size leaves maxFileSize at 0 rather than at its previous value.
        s.maxFileSize = 0;
        return refuse.withHint(ScrollRequest::Top, C::MaxFileSizeText, "请输入", "此项不能为空");
    }
    int kilobytes = readInt(text);
    if (kilobytes <= 0) {
        s.maxFileSize = 0;
        return refuse.withHint(ScrollRequest::Top, C::MaxFileSizeText, "请重新输入", "值不能为 0");
    }
    s.maxFileSize = kilobytes;
    return true;
}

bool collectTextWatermark(ProcessingSettings& s, SettingsPanelState& p, Refusal& refuse,
                          CollectServices& services, PreparedText& prepared) {
    if (!p.textWatermarkTicked) {
        s.bSYText = 0;
        return true;
    }
    s.bSYText = 1;

    // Trimmed, made one line, checked and cut to the byte limit, then trimmed again because the
    // cut can leave trailing blanks.
    std::string text = singleLine(trim(p.watermarkText));
    if (!fitsGbk(text))
        return refuseNonGbk(refuse, text, C::WatermarkText);
    text = trim(cutToGbkBytes(text, kMaxWatermarkTextBytes));

    std::string font = trim(p.fontName);
    if (!fitsGbk(font))
        return refuseNonGbk(refuse, font, C::FontList);
    // The font name is stored in s before the font checks, so it stays there even when a check
    // below refuses.
    font = cutToGbkBytes(font, kMaxFontNameBytes);
    s.sy_text_fontName = font;

    // Fonts are judged only when there is text: non-ASCII text needs a font that supports Chinese,
    // pure ASCII text a usable font, and an empty text skips both checks.
    if (!text.empty()) {
        if (hasNonAscii(text)) {
            if (!services.fontSupportsChinese(font)) {
                refuse.scroll(ScrollRequest::Top);
                refuse.hint(C::WatermarkText, "看这里", "含有中文，请选择一个中文字体");
                refuse.message(
                    "当前选择的字体: '" + font +
                    "' 不支持显示中文。\n\n请选择一个中文字体，例如：宋体, 楷体, 黑体。");
                refuse.hint(C::FontList, "看这里", "请选择一个中文字体");
                return refuse.focus(C::FontList);
            }
        } else if (!services.fontIsUsable(font)) {
            refuse.scroll(ScrollRequest::Top);
            refuse.hint(C::FontList, "看这里", "重新选择一个字体");
            refuse.message("当前选择的字体: '" + font + "' 不受支持，请重新选择一个字体。");
            refuse.hint(C::FontList, "看这里", "请重新选择一个字体");
            return refuse.focus(C::FontList);
        }
    }
    s.sy_text = text;

    // An empty size, one starting with '-', or one reading below 1 (such as "0" or "abc") is
    // replaced by "26" in the panel itself, which is then read; "12pt" reads 12.
    std::string size = trim(p.fontSizeText);
    if (size.empty() || size[0] == '-' || readInt(size) < 1)
        p.fontSizeText = "26";
    s.sy_text_fontSize = readInt(p.fontSizeText);

    s.sy_text_w_direction = p.textHorizontalAnchor;
    if (!collectMargin(
            refuse, p.textHorizontalAnchor, p.textHorizontalOffset, C::TextHorizontalOffset,
            {"文字水印的左边距不能为空", "文字水印的右边距不能为空"}, s.sy_text_w_value)) {
        return false;
    }
    s.sy_text_h_direction = p.textVerticalAnchor;
    if (!collectMargin(refuse, p.textVerticalAnchor, p.textVerticalOffset, C::TextVerticalOffset,
                       {"文字水印的上边距不能为空", "文字水印的下边距不能为空"},
                       s.sy_text_h_value)) {
        return false;
    }

    // These four are read without checks; an empty or non-numeric text gives 0.
    s.sy_text_border_size = readInt(p.textBorderSizeText);
    s.sy_text_border_corner_radius = readInt(p.cornerRadiusText);
    s.sy_text_padding_left_right = readInt(p.paddingLeftRightText);
    s.sy_text_padding_top_bottom = readInt(p.paddingTopBottomText);

    if (!collectRotation(refuse, p.textRotationText, C::TextRotation, "文字水印旋转角度不能为负数",
                         s.sy_text_rotate)) {
        return false;
    }

    s.sy_text_opacity = p.textOpacitySlider;
    // Spacing is written only while tiling is ticked; otherwise s keeps its earlier spacing.
    s.bTiled = p.textTiledTicked ? 1 : 0;
    if (p.textTiledTicked)
        s.nTiledSpacing = p.textSpacingSlider;

    if (!p.ratioTicked) {
        s.bTextSizeScale = 0;
        // Without ratio scaling the fixed-size overlay is rendered now; a null result is not
        // refused here.
        prepared.overlay = services.renderTextOverlay(s);
        return true;
    }
    std::string ratio = trim(p.ratioText);
    if (ratio.empty()) {
        refuse.scroll(ScrollRequest::Top);
        refuse.hint(C::RatioText, "请输入", "此项不能为空");
        refuse.message("文字大小按比例缩放的值不能为空");
        return refuse.focus(C::RatioText);
    }
    // A non-numeric ratio such as "x" reads 0 and is refused like "0".
    int percent = readInt(ratio);
    if (percent <= 0) {
        refuse.scroll(ScrollRequest::Top);
        refuse.hint(C::RatioText, "请重新输入", "此项不能为 0");
        refuse.message("文字大小按比例缩放的值不能为 0");
        return refuse.focus(C::RatioText);
    }
    s.bTextSizeScale = 1;
    s.nTextSizeScaleValue = percent;
    // Any ratio list index other than 1 maps to type 0.
    s.nTextSizeScaleType = p.ratioTypeIndex == 1 ? 1 : 0;
    std::optional<PreparedText> measured = services.measureTextForRatio(s);
    if (!measured) {
        refuse.scroll(ScrollRequest::Top);
        refuse.hint(C::FontList, "看这里", "请更换一个字体");
        refuse.message(
            "当前选择的字体 '" + p.fontName + "' 无法正常的显示文字水印，请更换一个字体。", "提示",
            MessageIcon::Error);
        refuse.hint(C::FontList, "看这里", "请更换一个字体");
        return refuse.focus(C::FontList);
    }
    // On success the measured text replaces the whole prepared text watermark of the setup.
    prepared = std::move(*measured);
    return true;
}

bool collectPictureWatermark(ProcessingSettings& s, const SettingsPanelState& p, Refusal& refuse,
                             CollectServices& services, std::shared_ptr<MagickWand>& overlay) {
    if (!p.pictureWatermarkTicked) {
        s.bSYImage = 0;
        return true;
    }
    s.bSYImage = 1;

    // The picture path gets the same GBK check and cut as the watermark text, without a second
    // trim.
    std::string path = trim(p.picturePath);
    if (!fitsGbk(path))
        return refuseNonGbk(refuse, path, C::PicturePath);
    path = cutToGbkBytes(path, kMaxPicturePathBytes);
    // Picture refusals focus the choose button, not the path field.
    auto refusePicture = [&](const char* text) {
        refuse.scroll(ScrollRequest::Top);
        refuse.hint(C::PicturePath, "看这里", text);
        refuse.message(text, "提示", MessageIcon::Error);
        return refuse.focus(C::PictureChooseButton);
    };
    // Resolved once here, so no worker depends on the current directory.
    const std::string resolved = resolvePicturePath(path);
    // An empty path skips both file checks; preparePictureOverlay then yields no overlay and
    // passes.
    if (!path.empty()) {
        if (!pathExists(resolved))
            return refusePicture("水印图片不存在，请重新选择");
        if (!services.checkPictureFile(resolved)) {
            return refusePicture("水印图片格式不对，请重新选择");
        }
    }
    // The record keeps the path as entered, possibly relative; only the checks and the overlay use
    // the resolved form.
    s.sy_image = path;

    s.sy_image_w_direction = p.pictureHorizontalAnchor;
    if (!collectMargin(refuse, p.pictureHorizontalAnchor, p.pictureHorizontalOffset,
                       C::PictureHorizontalOffset,
                       {"图片水印的左边距不能为空", "图片水印的右边距不能为空"},
                       s.sy_image_w_value)) {
        return false;
    }
    s.sy_image_h_direction = p.pictureVerticalAnchor;
    if (!collectMargin(
            refuse, p.pictureVerticalAnchor, p.pictureVerticalOffset, C::PictureVerticalOffset,
            {"图片水印的上边距不能为空", "图片水印的下边距不能为空"}, s.sy_image_h_value)) {
        return false;
    }
    if (!collectRotation(refuse, p.pictureRotationText, C::PictureRotation,
                         "图片水印旋转角度不能为负数", s.sy_image_rotate)) {
        return false;
    }
    s.sy_image_tiled = p.pictureTiledTicked ? 1 : 0;
    if (p.pictureTiledTicked)
        s.sy_image_tiled_spacing = p.pictureSpacingSlider;
    s.sy_image_opacity = p.pictureOpacitySlider;

    // Comes after rotation and opacity are collected because the overlay is built already turned
    // and translucent.
    if (!services.preparePictureOverlay(resolved, s.sy_image_rotate, s.sy_image_opacity, overlay)) {
        refuse.message("读取水印图片出错：\n\n" + path, "错误", MessageIcon::Error);
        return refuse.focus(C::PicturePath);
    }
    return true;
}

// A ticked option writes its values and an unticked one only clears its flag, leaving older values
// in s.
void collectPlainOptions(ProcessingSettings& s, const SettingsPanelState& p) {
    if (p.borderTicked) {
        s.bBorder = 1;
        s.border_location = p.borderLocationIndex;
        s.border_size = p.borderSizeSlider;
        s.border_padding = p.borderPaddingSlider;
    } else {
        s.bBorder = 0;
    }

    s.bLight = p.brightnessTicked ? 1 : 0;
    if (p.brightnessTicked)
        s.lightValue = p.brightnessSlider;
    s.bContrast = p.contrastTicked ? 1 : 0;
    if (p.contrastTicked)
        s.contrastValue = p.contrastSlider;
    s.bClearly = p.clarityTicked ? 1 : 0;
    if (p.clarityTicked)
        s.clearlyValue = p.claritySlider;

    s.bConvertBlackToWhite = p.blackAndWhiteTicked ? 1 : 0;
    s.bRemovePhotoOtherInfo = p.removeExifTicked ? 1 : 0;

    if (p.colorspaceTicked) {
        s.bColorspaceTo = 1;
        s.fromColorspace = p.fromColorspaceIndex;
        s.toColorspace = p.toColorspaceIndex;
        s.bUseSRGB_ICC = p.srgbIccTicked ? 1 : 0;
    } else {
        s.bColorspaceTo = 0;
    }
}

// Ticked with an empty text, or unticked, ends below with dpi -1 and no resample; bDpi stays 1 in
// the first case.
bool collectDpi(ProcessingSettings& s, const SettingsPanelState& p, Refusal& refuse) {
    if (p.dpiTicked) {
        s.bDpi = 1;
        std::string text = trim(p.dpiText);
        if (!text.empty()) {
            // Digits only, so readInt cannot meet a sign; 16 digits and more stop at
            // the 32-bit limit and are refused by the range.
            int value = isDigits(text) ? readInt(text) : 0;
            // Example: "300" passes, while "0", "70000" and "3e2" are refused.
            if (value < 1 || value > 65535) {
                const char* range = "图片分辨率(DPI)的值范围: 1 - 65535, 请重新输入";
                // Unlike the other refusals, this one scrolls the panel to its bottom.
                refuse.scroll(ScrollRequest::Bottom);
                refuse.hint(C::DpiText, "看这里", range);
                refuse.message(range, "提示", MessageIcon::Error);
                return refuse.focus(C::DpiText);
            }
            s.dpi = value;
            s.bDpiResample = p.resampleTicked ? 1 : 0;
            return true;
        }
    } else {
        s.bDpi = 0;
    }
    s.dpi = -1;
    s.bDpiResample = 0;
    return true;
}

}  // namespace

// Empty and absolute paths (starting with '/') come back unchanged; anything else, such as
// "logo.png", is placed in the program folder by inProgramFolder.
std::string resolvePicturePath(const std::string& path) {
    if (path.empty() || path.front() == '/')
        return path;
    return inProgramFolder(path);
}

std::optional<ProcessingSetup> collectSettings(ProcessingSettings& s, SettingsPanelState& panel,
                                               UserChannel& channel, CollectServices& services,
                                               const IccProfiles& profiles) {
    // One Refusal serves every section; setup is filled section by section and returned only when
    // all of them pass.
    Refusal refuse(channel);
    ProcessingSetup setup;
    if (!collectResize(s, panel, refuse))
        return std::nullopt;
    // The keep-ratio flag is read only once the resize check has passed, whether resizing is
    // ticked or not.
    s.bZoomSameScale = panel.keepRatioTicked ? 1 : 0;
    if (!collectCompression(s, panel, refuse))
        return std::nullopt;
    if (!collectTextWatermark(s, panel, refuse, services, setup.text))
        return std::nullopt;
    if (!collectPictureWatermark(s, panel, refuse, services, setup.pictureOverlay))
        return std::nullopt;
    collectPlainOptions(s, panel);
    if (!collectDpi(s, panel, refuse))
        return std::nullopt;
    // The copy of s is taken last, so it holds every section's values; profiles are empty when the
    // caller passes none.
    setup.settings = s;
    setup.profiles = profiles;
    setup.fonts = services.fonts();
    setup.screenDpi = services.screenDpi();
    return setup;
}

}  // namespace rz
