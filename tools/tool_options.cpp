/*
 * Implements the non-template parts of the option rows: reading stored numbers and texts under a
 * rule, parsing --set values, and building the range, default, error and help texts and the
 * completion words. Loading is lenient and replaces a bad stored value with a default, while
 * parsing refuses anything outside the rule with nullopt so the caller can name the option. Field
 * options are held as text but stored and range-checked as numbers through fieldValue.
 */
#include "tools/tool_options.h"

#include <algorithm>
#include <charconv>

#include "services/ascii_text.h"
#include "tools/source_formats.h"

namespace rz {
namespace {

constexpr int kColourCounts[] = {2, 4, 8, 16, 32, 64, 128, 256};
constexpr int kDefaultColourCount = 256;

bool isColourCount(int n) {
    for (int c : kColourCounts)
        if (c == n)
            return true;
    return false;
}

// The whole text must be a decimal int: "-3" parses, while "+3", " 3", "3x" and values beyond int
// range give nullopt.
std::optional<int> wholeNumber(std::string_view text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

}  // namespace

int acceptStoredNumber(const ToolValueRule& rule, std::int32_t stored) {
    switch (rule.kind) {
        case ToolValueKind::Flag:
            return stored != 0 ? 1 : 0;
        case ToolValueKind::Number:
            return stored >= rule.low && stored <= rule.high ? stored : rule.fallback;
        case ToolValueKind::Choice:
            return stored >= 0 && static_cast<std::size_t>(stored) < rule.items.size()
                       ? stored
                       : rule.fallback;
        case ToolValueKind::ColourCount:
            // Ignores the rule's fallback; an unlisted count such as 100 loads as 256.
            return isColourCount(stored) ? stored : kDefaultColourCount;
        case ToolValueKind::FormatBits:
            // Bits beyond the eleven boxes are dropped: 0x80F loads as 0x00F.
            return stored & kAllSourceFormats;
        case ToolValueKind::Length:
            // Out of range loads as 0, the empty field, not as the fallback.
            return stored >= rule.low && stored <= rule.high ? stored : 0;
        case ToolValueKind::Text:
        // Text and Field rows reach the fallback here; the loaders read them through
        // acceptStoredText and acceptStoredField instead.
        case ToolValueKind::Field:
            break;
    }
    return rule.fallback;
}

std::string acceptStoredField(const ToolValueRule& rule, std::int32_t stored) {
    // An empty field is stored as 0, so it loads back empty whenever low is above 0.
    return stored >= rule.low && stored <= rule.high ? std::to_string(stored) : std::string();
}

int fieldValue(std::string_view text) {
    long long value = 0;
    for (char c : text) {
        // Reading stops at the first non-digit: "12a3" is 12.
        if (c < '0' || c > '9')
            break;
        // A field holds a few digits; a longer text read through the headless
        // front end must still not overflow.
        value = std::min(value * 10 + (c - '0'), 1000000000LL);
    }
    return static_cast<int>(value);
}

std::string acceptStoredText(const ToolValueRule& rule, std::string_view stored) {
    // Loading matches exactly, with case, unlike parsing.
    for (std::string_view item : rule.items)
        if (item == stored)
            return std::string(item);
    return std::string(rule.fallbackText);
}

std::optional<ParsedToolValue> parseToolValue(const ToolValueRule& rule, std::string_view text) {
    ParsedToolValue out;
    switch (rule.kind) {
        case ToolValueKind::Text:
            for (std::string_view item : rule.items) {
                // Matched without case but set in the item's own spelling: "png" sets "PNG".
                if (equalsIgnoringAsciiCase(item, text)) {
                    out.text = std::string(item);
                    return out;
                }
            }
            return std::nullopt;
        case ToolValueKind::FormatBits:
            out.number = parseSourceFormats(text);
            if (out.number < 0)
                return std::nullopt;
            return out;
        case ToolValueKind::Field:
            // An empty value is always taken as an empty field, whatever `low` is.
            if (text.empty())
                return out;
            for (char c : text)
                if (c < '0' || c > '9')
                    return std::nullopt;
            // Checked by value, with the typed text kept: "0123" under 1..999 is 123 and is stored
            // as "0123". The cap in fieldValue makes a very long number fail against high.
            if (fieldValue(text) < rule.low || fieldValue(text) > rule.high)
                return std::nullopt;
            out.text = std::string(text);
            return out;
        case ToolValueKind::Length:
            if (text.empty())
                return out;
            // An empty Length becomes 0; any other text is parsed as a number below.
            [[fallthrough]];
        default:
            break;
    }
    // Text, FormatBits and Field have all returned above; the remaining kinds need a whole number.
    auto n = wholeNumber(text);
    if (!n)
        return std::nullopt;
    out.number = *n;
    switch (rule.kind) {
        case ToolValueKind::Flag:
            return *n == 0 || *n == 1 ? std::optional(out) : std::nullopt;
        case ToolValueKind::Number:
        case ToolValueKind::Length:
            return *n >= rule.low && *n <= rule.high ? std::optional(out) : std::nullopt;
        case ToolValueKind::Choice:
            // A Choice takes the index of an item, not its name.
            return *n >= 0 && static_cast<std::size_t>(*n) < rule.items.size() ? std::optional(out)
                                                                               : std::nullopt;
        case ToolValueKind::ColourCount:
            return isColourCount(*n) ? std::optional(out) : std::nullopt;
        default:
            return std::nullopt;
    }
}

std::string toolValueRangeText(const ToolValueRule& rule) {
    switch (rule.kind) {
        case ToolValueKind::Flag:
            return "0|1";
        case ToolValueKind::Number:
            return std::to_string(rule.low) + ".." + std::to_string(rule.high);
        case ToolValueKind::Length:
        case ToolValueKind::Field:
            // "|空" says that an empty value is also accepted.
            return std::to_string(rule.low) + ".." + std::to_string(rule.high) + "|空";
        case ToolValueKind::Choice: {
            std::string numbers, names;
            for (std::size_t i = 0; i < rule.items.size(); ++i) {
                numbers += (i ? "|" : "") + std::to_string(i);
                names += (i ? "，" : "") + std::to_string(i) + " " + std::string(rule.items[i]);
            }
            // Example: items "a" and "b" give "0|1（0 a，1 b）".
            return numbers + "（" + names + "）";
        }
        case ToolValueKind::Text: {
            std::string text;
            for (std::size_t i = 0; i < rule.items.size(); ++i)
                text += (i ? "|" : "") + std::string(rule.items[i]);
            return text;
        }
        case ToolValueKind::ColourCount:
            return "2|4|8|16|32|64|128|256";
        case ToolValueKind::FormatBits: {
            std::string text;
            for (const SourceFormatBox& box : sourceFormatBoxes())
                if (box.shown)
                    text += (text.empty() ? "" : ",") + std::string(box.box);
            return text + " 中的一项或几项（以逗号分隔），或位值 0.." +
                   std::to_string(kAllSourceFormats);
        }
    }
    return {};
}

std::string toolValueDefaultText(const ToolValueRule& rule) {
    // Text and Field defaults come from fallbackText; every other kind's from the number fallback.
    if (rule.kind == ToolValueKind::Text || rule.kind == ToolValueKind::Field)
        return std::string(rule.fallbackText);
    return std::to_string(rule.fallback);
}

std::optional<std::string> unknownToolOptionText(std::string_view name) {
    // Always a message; the optional only matches what setToolOption returns.
    return "未知的选项名称: " + std::string(name);
}

std::string badToolValueText(const ToolValueRule& rule, std::string_view value) {
    return "选项 " + std::string(rule.name) + " 的值 \"" + std::string(value) +
           "\" 超出范围，可用的值: " + toolValueRangeText(rule);
}

std::string missingAssignmentText(std::string_view assignment) {
    return "--set 需要 NAME=VALUE 形式: " + std::string(assignment);
}

std::string toolOptionsHelp(const std::vector<ToolOptionDoc>& docs) {
    std::string text;
    for (const ToolOptionDoc& doc : docs)
        text += "  " + doc.name + "=" + doc.range + "\n      " + doc.meaning +
                "（默认: " + doc.defaultText + "）\n";
    return text;
}

std::vector<std::string> toolValueWords(const ToolValueRule& rule) {
    std::vector<std::string> words;
    switch (rule.kind) {
        case ToolValueKind::Flag:
            return {"0", "1"};
        case ToolValueKind::Choice:
            for (std::size_t i = 0; i < rule.items.size(); ++i)
                words.push_back(std::to_string(i));
            break;
        case ToolValueKind::Text:
            // Text items are offered as their own spellings.
            words.assign(rule.items.begin(), rule.items.end());
            break;
        case ToolValueKind::ColourCount:
            for (int count : kColourCounts)
                words.push_back(std::to_string(count));
            break;
        case ToolValueKind::FormatBits:
            for (const SourceFormatBox& box : sourceFormatBoxes())
                if (box.shown)
                    words.emplace_back(box.box);
            break;
        case ToolValueKind::Number:
        case ToolValueKind::Length:
        // Numbers and fields offer no words, since their values are not a short list.
        case ToolValueKind::Field:
            break;
    }
    return words;
}

}  // namespace rz
