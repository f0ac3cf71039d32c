#include "core/settings/processing_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "core/settings/settings_options.h"
#include "services/atomic_file.h"
#include "services/file_system.h"
#include "services/gbk.h"
#include "services/program_folders.h"
#include "services/user_channel.h"

namespace rz {
namespace {

// Limits of the reader's line buffers, in bytes of the file.
constexpr std::size_t kMaxKeyBytes = 127;
constexpr std::size_t kMaxValueBytes = 1023;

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

void applyLine(ProcessingSettings& s, std::string_view line) {
    auto eq = line.find('=');
    if (eq == std::string_view::npos || eq > kMaxKeyBytes)
        return;
    const SettingsOption* field = findSettingsOption(line.substr(0, eq));
    if (!field)
        return;
    std::string_view value = cutGbkBytes(line.substr(eq + 1), kMaxValueBytes);
    switch (field->kind) {
        case OptionKind::Int:
        case OptionKind::Color:
            s.*(field->number) = parseSigned(value);
            break;
        case OptionKind::Unsigned:
            s.*(field->number) = parseUnsignedBits(value);
            break;
        case OptionKind::Float:
            s.*(field->real) = parseFloat(value);
            break;
        case OptionKind::Text: {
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

bool isConfigPath(const std::string& path) {
    return path == "config.dat" || (!ProgramFolder().empty() && path == configFilePath());
}

}  // namespace

ProcessingSettings readerPresets() {
    ProcessingSettings s;
    for (const SettingsOption& option : settingsOptions()) {
        if (option.number)
            s.*(option.number) = static_cast<int>(option.preset);
        else if (option.real)
            s.*(option.real) = static_cast<float>(option.preset);
    }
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
    for (const SettingsOption& option : settingsOptions()) {
        if (!option.readerRange || !option.number)
            continue;
        int& value = s.*(option.number);
        if (value < option.readerRange->low || value > option.readerRange->high)
            value = 0;
    }
    return s;
}

bool holdsSettingsKey(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t lf = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, lf == std::string_view::npos ? lf : lf - pos);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && eq <= kMaxKeyBytes &&
            findSettingsOption(line.substr(0, eq)))
            return true;
        if (lf == std::string_view::npos)
            break;
        pos = lf + 1;
    }
    return false;
}

bool settingsText(const ProcessingSettings& s, std::string& out) {
    std::string text;
    text.reserve(2048);
    char buf[64];
    bool first = true;
    for (const SettingsOption& f : settingsOptions()) {
        if (!first)
            text += "\r\n";
        first = false;
        text += f.key;
        text += '=';
        switch (f.kind) {
            case OptionKind::Int:
            case OptionKind::Color:
            case OptionKind::Unsigned:
                text += std::to_string(s.*(f.number));
                break;
            case OptionKind::Float: {
                auto r =
                    std::to_chars(buf, buf + sizeof buf, s.*(f.real), std::chars_format::fixed, 6);
                text.append(buf, r.ptr);
                break;
            }
            case OptionKind::Text: {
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
    // Written by the Windows build and expected by its users' files: the lines in
    // their own order, each with its line break, the last one included.
    std::vector<const SettingsOption*> lines;
    for (const SettingsOption& option : settingsOptions()) {
        if (option.defaultValue)
            lines.push_back(&option);
    }
    std::sort(lines.begin(), lines.end(), [](const SettingsOption* a, const SettingsOption* b) {
        return a->defaultLine < b->defaultLine;
    });
    std::string utf8;
    for (const SettingsOption* option : lines) {
        utf8 += option->key;
        utf8 += '=';
        utf8 += option->defaultValue;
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
        } else if (pathExists(path)) {
            // A config.dat that exists but cannot be opened still holds the user's
            // options: it is left alone and read as a file with no keys.
            s = readerPresets();
            return true;
        }
    }
    if (fd < 0)
        return false;
    close(fd);
    std::string bytes;
    if (!readWholeFile(path, bytes))
        bytes.clear();  // unreadable: presets only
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
    return inProgramFolder("config.dat");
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
