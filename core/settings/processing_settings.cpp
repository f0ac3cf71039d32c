#include "core/settings/processing_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "services/atomic_file.h"
#include "services/gbk.h"
#include "services/program_folders.h"
#include "services/user_channel.h"

namespace rz {
namespace {

// Limits of the reader's line buffers, in bytes of the file.
constexpr std::size_t kMaxKeyBytes = 127;
constexpr std::size_t kMaxValueBytes = 1023;

enum class Kind {
    Int,       // "%d"
    Color,     // "%ld", read as signed 32-bit
    Unsigned,  // "%ld" written, read as unsigned 32-bit (same bits)
    Float,     // "%f"
    Text,
};

struct Field {
    const char* key;
    Kind kind;
    int ProcessingSettings::*number = nullptr;
    float ProcessingSettings::*real = nullptr;
    std::string ProcessingSettings::*text = nullptr;
    std::size_t capacity = 0;
};

constexpr Field intField(const char* key, int ProcessingSettings::*m, Kind k = Kind::Int) {
    return Field{key, k, m, nullptr, nullptr, 0};
}
constexpr Field textField(const char* key, std::string ProcessingSettings::*m,
                          std::size_t capacity) {
    return Field{key, Kind::Text, nullptr, nullptr, m, capacity};
}

using S = ProcessingSettings;

// In the order the writer puts them; the reader recognises the same keys in any
// order.
constexpr Field kFields[] = {
    intField("bSize", &S::bSize),
    intField("zoomType", &S::zoomType),
    intField("sizeType", &S::sizeType),
    intField("zoomUnit", &S::zoomUnit),
    intField("sizeValue", &S::sizeValue),
    Field{"fSizeValue", Kind::Float, nullptr, &S::fSizeValue, nullptr, 0},
    intField("bZoomSameScale", &S::bZoomSameScale),
    intField("bQuanlity", &S::bQuanlity),
    intField("quanlity", &S::quanlity),
    intField("qualityMode", &S::qualityMode),
    intField("maxFileSize", &S::maxFileSize),
    intField("bSYText", &S::bSYText),
    textField("sy_text", &S::sy_text, kSyTextCapacity),
    intField("sy_text_rotate", &S::sy_text_rotate),
    intField("sy_text_opacity", &S::sy_text_opacity),
    intField("sy_text_w_direction", &S::sy_text_w_direction),
    intField("sy_text_w_value", &S::sy_text_w_value),
    intField("sy_text_h_direction", &S::sy_text_h_direction),
    intField("sy_text_h_value", &S::sy_text_h_value),
    textField("sy_text_fontName", &S::sy_text_fontName, kFontNameCapacity),
    intField("sy_text_fontSize", &S::sy_text_fontSize),
    intField("sy_text_isBold", &S::sy_text_isBold),
    intField("sy_text_isItalic", &S::sy_text_isItalic),
    intField("sy_text_weight", &S::sy_text_weight),
    intField("sy_text_isUnderlineDecoration", &S::sy_text_isUnderlineDecoration),
    intField("sy_text_isLineThroughDecoration", &S::sy_text_isLineThroughDecoration),
    textField("sy_text_htmlColor", &S::sy_text_htmlColor, kHtmlColorCapacity),
    intField("sy_text_rgbColors", &S::sy_text_rgbColors, Kind::Color),
    intField("sy_text_background_color", &S::sy_text_background_color, Kind::Color),
    intField("sy_text_border_color", &S::sy_text_border_color, Kind::Unsigned),
    intField("sy_text_border_size", &S::sy_text_border_size),
    intField("sy_text_border_corner_radius", &S::sy_text_border_corner_radius),
    intField("sy_text_padding_left_right", &S::sy_text_padding_left_right),
    intField("sy_text_padding_top_bottom", &S::sy_text_padding_top_bottom),
    intField("bTextSizeScale", &S::bTextSizeScale),
    intField("nTextSizeScaleValue", &S::nTextSizeScaleValue),
    intField("nTextSizeScaleType", &S::nTextSizeScaleType),
    intField("bTiled", &S::bTiled),
    intField("nTiledSpacing", &S::nTiledSpacing),
    intField("bSYImage", &S::bSYImage),
    textField("sy_image", &S::sy_image, kSyImageCapacity),
    intField("sy_image_w_direction", &S::sy_image_w_direction),
    intField("sy_image_w_value", &S::sy_image_w_value),
    intField("sy_image_h_direction", &S::sy_image_h_direction),
    intField("sy_image_h_value", &S::sy_image_h_value),
    intField("sy_image_rotate", &S::sy_image_rotate),
    intField("sy_image_opacity", &S::sy_image_opacity),
    intField("sy_image_tiled", &S::sy_image_tiled),
    intField("sy_image_tiled_spacing", &S::sy_image_tiled_spacing),
    intField("bBorder", &S::bBorder),
    intField("border_location", &S::border_location),
    intField("border_size", &S::border_size),
    intField("border_color", &S::border_color, Kind::Color),
    intField("border_padding", &S::border_padding),
    intField("bLight", &S::bLight),
    intField("lightValue", &S::lightValue),
    intField("bContrast", &S::bContrast),
    intField("contrastValue", &S::contrastValue),
    intField("bClearly", &S::bClearly),
    intField("clearlyValue", &S::clearlyValue),
    intField("bConvertBlackToWhite", &S::bConvertBlackToWhite),
    intField("bRemovePhotoOtherInfo", &S::bRemovePhotoOtherInfo),
    intField("bColorspaceTo", &S::bColorspaceTo),
    intField("fromColorspace", &S::fromColorspace),
    intField("toColorspace", &S::toColorspace),
    intField("bUseSRGB_ICC", &S::bUseSRGB_ICC),
    intField("bDpi", &S::bDpi),
    intField("dpi", &S::dpi),
    intField("bDpiResample", &S::bDpiResample),
};

// Written by the Windows build and expected by its users' files: 42 lines, each
// with its line break, the last one included.
constexpr const char* kDefaultLines[] = {
    "bSize=0",
    "zoomType=0",
    "sizeType=0",
    "zoomUnit=0",
    "sizeValue=750",
    "fSizeValue=100",
    "bZoomSameScale=1",
    "bQuanlity=0",
    "quanlity=91",
    "qualityMode=0",
    "maxFileSize=0",
    "bTextSizeScale=0",
    "nTextSizeScaleValue=6",
    "nTextSizeScaleType=0",
    "bTiled=0",
    "nTiledSpacing=16",
    "sy_text=",
    "sy_text_w_direction=2",
    "sy_text_w_value=16",
    "sy_text_h_direction=2",
    "sy_text_h_value=16",
    "sy_text_rotate=0",
    "sy_text_opacity=100",
    "sy_text_fontName=宋体",
    "sy_text_fontSize=26",
    "sy_text_isBold=0",
    "sy_text_isItalic=0",
    "sy_text_weight=400",
    "sy_text_htmlColor=#000000",
    "sy_text_rgbColors=0",
    "sy_image=",
    "sy_image_w_direction=2",
    "sy_image_w_value=16",
    "sy_image_h_direction=2",
    "sy_image_h_value=16",
    "sy_image_rotate=0",
    "sy_image_opacity=100",
    "sy_image_tiled=0",
    "sy_image_tiled_spacing=16",
    "bDpi=0",
    "dpi=-1",
    "bDpiResample=0",
};

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view skipBlanks(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && isCSpace(v[i]))
        ++i;
    return v.substr(i);
}

// Sign and digits as "%d" takes them. `negative` reports the sign; the magnitude
// saturates instead of overflowing. nullopt when there is no digit at all.
std::optional<std::uint64_t> leadingMagnitude(std::string_view v, bool& negative) {
    v = skipBlanks(v);
    negative = false;
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    bool any = false;
    constexpr std::uint64_t kCap = std::uint64_t{1} << 40;  // far beyond 32 bits
    for (char c : v) {
        if (c < '0' || c > '9')
            break;
        any = true;
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > kCap)
            magnitude = kCap;
    }
    if (!any)
        return std::nullopt;
    return magnitude;
}

// A value with no number in it reads 0, like a missing one would after zeroing;
// out-of-range numbers stop at the nearest 32-bit limit.
int parseSigned(std::string_view v) {
    bool negative = false;
    auto m = leadingMagnitude(v, negative);
    if (!m)
        return 0;
    std::int64_t value = negative ? -static_cast<std::int64_t>(*m) : static_cast<std::int64_t>(*m);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// "%u" keeps the bits: -1 and 4294967295 are the same colour.
int parseUnsignedBits(std::string_view v) {
    bool negative = false;
    auto m = leadingMagnitude(v, negative);
    if (!m)
        return 0;
    std::uint64_t magnitude = *m > 0xFFFFFFFFu ? 0xFFFFFFFFu : *m;
    std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    if (negative)
        bits = static_cast<std::uint32_t>(0u - bits);
    return static_cast<int>(bits);
}

// Locale-independent "%f": the desktop program runs under the user's locale,
// where a decimal comma would otherwise creep in.
float parseFloat(std::string_view v) {
    v = skipBlanks(v);
    if (!v.empty() && v[0] == '+')
        v.remove_prefix(1);
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    (void)ptr;
    if (ec != std::errc() || !std::isfinite(value))
        return 0.0f;
    return value;
}

// Longest prefix of GBK bytes of at most `maxBytes` that does not end inside a
// double-byte character.
std::string_view cutGbkBytes(std::string_view gbk, std::size_t maxBytes) {
    if (gbk.size() <= maxBytes)
        return gbk;
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        auto lead = static_cast<unsigned char>(gbk[pos]);
        std::size_t len = (lead >= 0x81 && lead <= 0xFE && pos + 1 < gbk.size()) ? 2 : 1;
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return gbk.substr(0, pos);
}

const Field* findField(std::string_view key) {
    for (const Field& f : kFields) {
        if (key == f.key)
            return &f;
    }
    return nullptr;
}

void applyLine(ProcessingSettings& s, std::string_view line) {
    auto eq = line.find('=');
    if (eq == std::string_view::npos || eq > kMaxKeyBytes)
        return;
    const Field* field = findField(line.substr(0, eq));
    if (!field)
        return;
    std::string_view value = cutGbkBytes(line.substr(eq + 1), kMaxValueBytes);
    switch (field->kind) {
        case Kind::Int:
        case Kind::Color:
            s.*(field->number) = parseSigned(value);
            break;
        case Kind::Unsigned:
            s.*(field->number) = parseUnsignedBits(value);
            break;
        case Kind::Float:
            s.*(field->real) = parseFloat(value);
            break;
        case Kind::Text: {
            // A value that is not GBK (damaged, or another encoding) cannot be shown
            // or written back faithfully: the line is ignored like a malformed one.
            auto utf8 = gbkToUtf8(value);
            if (!utf8)
                return;
            s.*(field->text) = cutToGbkBytes(*utf8, field->capacity - 1);
            break;
        }
    }
}

bool fileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool readAll(int fd, std::string& out) {
    char buf[8192];
    while (true) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
}

bool isConfigPath(const std::string& path) {
    return path == "config.dat" || (!ProgramFolder().empty() && path == configFilePath());
}

}  // namespace

ProcessingSettings readerPresets() {
    ProcessingSettings s;
    s.fSizeValue = 100.0f;
    s.bZoomSameScale = 1;
    s.sy_text_fontSize = 26;
    s.sy_text_weight = 400;
    s.sy_text_background_color = -1;
    s.nTextSizeScaleValue = 6;
    s.nTiledSpacing = 16;
    s.sy_image_tiled_spacing = 16;
    s.toColorspace = 2;
    s.dpi = -1;
    return s;
}

ProcessingSettings parseSettingsText(std::string_view bytes) {
    ProcessingSettings s = readerPresets();
    // The file is handled as one zero-terminated text, as files from the Windows
    // build expect: a stray zero byte ends it.
    bytes = bytes.substr(0, bytes.find('\0'));
    std::size_t pos = 0;
    while (true) {
        auto lf = bytes.find('\n', pos);
        std::string_view line =
            bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        applyLine(s, line);
        if (lf == std::string_view::npos)
            break;
        pos = lf + 1;
    }
    if (s.zoomUnit != 0 && s.zoomUnit != 1)
        s.zoomUnit = 0;
    if (s.qualityMode != 0 && s.qualityMode != 1)
        s.qualityMode = 0;
    if (s.maxFileSize < 1 || s.maxFileSize > 99999)
        s.maxFileSize = 0;
    return s;
}

bool settingsText(const ProcessingSettings& s, std::string& out) {
    std::string text;
    text.reserve(2048);
    char buf[64];
    bool first = true;
    for (const Field& f : kFields) {
        if (!first)
            text += "\r\n";
        first = false;
        text += f.key;
        text += '=';
        switch (f.kind) {
            case Kind::Int:
            case Kind::Color:
            case Kind::Unsigned:
                text += std::to_string(s.*(f.number));
                break;
            case Kind::Float: {
                auto r =
                    std::to_chars(buf, buf + sizeof buf, s.*(f.real), std::chars_format::fixed, 6);
                text.append(buf, r.ptr);
                break;
            }
            case Kind::Text: {
                const std::string& value = s.*(f.text);
                if (value.find_first_of("\r\n") != std::string::npos)
                    return false;
                auto gbk = utf8ToGbk(value);
                if (!gbk)
                    return false;
                text += *gbk;
                break;
            }
        }
    }
    out = std::move(text);
    return true;
}

std::string defaultSettingsText() {
    std::string utf8;
    for (const char* line : kDefaultLines) {
        utf8 += line;
        utf8 += "\r\n";
    }
    // The only non-ASCII text is the font name, which GBK holds.
    return *utf8ToGbk(utf8);
}

bool loadSettings(ProcessingSettings& s, const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int openError = errno;
    if (fd < 0 && isConfigPath(path)) {
        if (openError == ENOENT) {
            if (writeDefaultSettings(path))
                fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } else if (fileExists(path)) {
            // A config.dat that exists but cannot be opened still holds the user's
            // options: it is left alone and read as a file with no keys.
            s = readerPresets();
            return true;
        }
    }
    if (fd < 0)
        return false;
    std::string bytes;
    if (!readAll(fd, bytes))
        bytes.clear();  // unreadable: presets only
    close(fd);
    s = parseSettingsText(bytes);
    return true;
}

bool saveSettings(const ProcessingSettings& s, const std::string& path) {
    std::string text;
    if (!settingsText(s, text))
        return false;
    return writeFileAtomically(path, text);
}

bool writeDefaultSettings(const std::string& path) {
    return writeFileAtomically(path, defaultSettingsText());
}

std::string configFilePath() {
    const std::string& folder = ProgramFolder();
    if (!folder.empty() && folder.back() == '/')
        return folder + "config.dat";
    return folder + "/config.dat";
}

bool loadStartupSettings(ProcessingSettings& s, UserChannel& channel) {
    s = ProcessingSettings{};
    if (loadSettings(s, configFilePath()))
        return true;
    channel.showMessage("读取配置信息出错", "提示", MessageIcon::Error);
    // The panel still needs usable values: the built-in defaults, not zeros.
    s = parseSettingsText(defaultSettingsText());
    return false;
}

std::string keepRatioLabel(int zoomType, int sizeType) {
    // The label names the dimension that follows the one the user sets.
    const char* followed = sizeType == 0 ? "高度" : "宽度";
    const char* action = zoomType == 1 ? "等比例放大" : zoomType == 2 ? "等比例缩放" : "等比例缩小";
    return std::string(followed) + action;
}

std::string qualityLabel(int quanlity) {
    const char* grade = quanlity >= 90 ? "(高)" : quanlity >= 60 ? "(中)" : "(低)";
    return std::to_string(quanlity) + grade;
}

std::string fontSummary(const ProcessingSettings& s) {
    std::string text = "字体:" + s.sy_text_fontName +
                       ", 大小:" + std::to_string(s.sy_text_fontSize) +
                       ", 颜色:" + s.sy_text_htmlColor;
    bool bold = s.sy_text_weight > 400;
    if (s.sy_text_isItalic && bold) {
        text += ", 粗斜体";
    } else if (s.sy_text_isItalic) {
        text += ", 斜体";
    } else if (bold) {
        text += ", 粗体";
    }
    return text;
}

std::string colorToHtml(std::uint32_t colorref) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colorref & 0xFF, (colorref >> 8) & 0xFF,
                  (colorref >> 16) & 0xFF);
    return text;
}

}  // namespace rz
