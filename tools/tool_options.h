#pragma once
// The stored options of a batch tool, described once. Each row names the value
// under which the option is kept in the preference store, the kind of value, its
// range and default, and what it means. Loading the stored values, storing them
// at a valid start, `rorazere-batch TOOL --set NAME=VALUE` and the help text of
// each tool are all made from the same rows, so they cannot disagree.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/preferences_store.h"

namespace rz {

enum class ToolValueKind {
    Flag,         // 0 or 1; any stored value other than 0 reads as 1
    Number,       // low..high; outside it the default
    Choice,       // the index of one of `items` (a list box)
    Text,         // one of `items` as text ("JPG"); stored as text
    ColourCount,  // one of the colour list's counts 2, 4, ... 256
    FormatBits,   // a bit set of source formats (see source_formats.h)
    Length,       // a number low..high or an empty field (0)
    Field,        // a digits-only edit box kept as its text (std::string member):
                  // stored as its value, an empty field as 0; on load low..high
                  // gives the digits, anything else an empty field
};

// Everything about one option except where it lives in the tool's struct.
struct ToolValueRule {
    std::string_view name;  // the stored value name, also the --set name
    ToolValueKind kind;
    int low = 0;
    int high = 0;
    int fallback = 0;                           // default of numbers
    std::string_view fallbackText{};            // default of Text
    std::span<const std::string_view> items{};  // Choice and Text
    std::string_view meaning{};                 // one line of help, in Chinese
};

// A row: the rule and the member of the tool's options struct `Options`.
template <typename Options>
struct ToolOption {
    ToolValueRule rule;
    int Options::*number = nullptr;
    std::string Options::*text = nullptr;
};

// The value a stored number reads as under `rule` (the load rules: out of range
// gives the default, a flag is on when not 0).
int acceptStoredNumber(const ToolValueRule& rule, std::int32_t stored);
std::string acceptStoredText(const ToolValueRule& rule, std::string_view stored);
std::string acceptStoredField(const ToolValueRule& rule, std::int32_t stored);

// The value of a digits-only field: its leading digits as a decimal number, 0
// when there are none (an empty field too).
int fieldValue(std::string_view text);

// The value `text` sets under `rule`, or nullopt when it is not one the option
// takes. Numbers and texts are set through `number` or `text`.
struct ParsedToolValue {
    int number = 0;
    std::string text;
};
std::optional<ParsedToolValue> parseToolValue(const ToolValueRule& rule, std::string_view text);

// "10..100", "0|1", "JPG|PNG", ... as the help shows what an option takes.
std::string toolValueRangeText(const ToolValueRule& rule);
// The default in the form --set takes.
std::string toolValueDefaultText(const ToolValueRule& rule);

// Reads every option of the table from the store; a missing value keeps what
// `options` holds.
template <typename Options>
void loadToolOptions(const PreferencesStore& store, std::span<const ToolOption<Options>> table,
                     Options& options) {
    for (const ToolOption<Options>& row : table) {
        if (row.rule.kind == ToolValueKind::Field) {
            std::int32_t value = 0;
            if (store.readNumber(StoreKey::Main, row.rule.name, value))
                options.*row.text = acceptStoredField(row.rule, value);
        } else if (row.text != nullptr) {
            std::string value;
            if (store.readText(StoreKey::Main, row.rule.name, 260, value))
                options.*row.text = acceptStoredText(row.rule, value);
        } else {
            std::int32_t value = 0;
            if (store.readNumber(StoreKey::Main, row.rule.name, value))
                options.*row.number = acceptStoredNumber(row.rule, value);
        }
    }
}

// Writes every option of the table; false when the store refused one (the run
// still starts: the options only matter for the next opening).
template <typename Options>
bool storeToolOptions(PreferencesStore& store, std::span<const ToolOption<Options>> table,
                      const Options& options) {
    bool all = true;
    for (const ToolOption<Options>& row : table) {
        if (row.rule.kind == ToolValueKind::Field)
            all &= store.writeNumber(StoreKey::Main, row.rule.name, fieldValue(options.*row.text));
        else if (row.text != nullptr)
            all &= store.writeText(StoreKey::Main, row.rule.name, options.*row.text);
        else
            all &= store.writeNumber(StoreKey::Main, row.rule.name, options.*row.number);
    }
    return all;
}

// Applies one "NAME=VALUE"; on refusal returns the message naming the option.
template <typename Options>
std::optional<std::string> setToolOption(std::span<const ToolOption<Options>> table,
                                         std::string_view assignment, Options& options);

std::optional<std::string> unknownToolOptionText(std::string_view name);
std::string badToolValueText(const ToolValueRule& rule, std::string_view value);
std::string missingAssignmentText(std::string_view assignment);

template <typename Options>
std::optional<std::string> setToolOption(std::span<const ToolOption<Options>> table,
                                         std::string_view assignment, Options& options) {
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos)
        return missingAssignmentText(assignment);
    const std::string_view name = assignment.substr(0, equals);
    const std::string_view value = assignment.substr(equals + 1);
    for (const ToolOption<Options>& row : table) {
        if (row.rule.name != name)
            continue;
        auto parsed = parseToolValue(row.rule, value);
        if (!parsed)
            return badToolValueText(row.rule, value);
        if (row.text != nullptr)
            options.*row.text = parsed->text;
        else
            options.*row.number = parsed->number;
        return std::nullopt;
    }
    return unknownToolOptionText(name);
}

// One option as the help, the man page and the shell completion show it.
struct ToolOptionDoc {
    std::string name;         // the --set name
    std::string range;        // toolValueRangeText
    std::string meaning;      // one line, in Chinese
    std::string defaultText;  // the default in the form --set takes; "空" for an empty field
    // The values a completion offers after "NAME=": every value for a short
    // list, nothing for numbers; for a format bit set, each format name.
    std::vector<std::string> words;
};

std::vector<std::string> toolValueWords(const ToolValueRule& rule);

// Every row of a table with the defaults `defaults` holds.
template <typename Options>
std::vector<ToolOptionDoc> toolOptionDocs(std::span<const ToolOption<Options>> table,
                                          const Options& defaults) {
    std::vector<ToolOptionDoc> docs;
    for (const ToolOption<Options>& row : table) {
        std::string shown =
            row.text != nullptr ? defaults.*row.text : std::to_string(defaults.*row.number);
        if ((row.rule.kind == ToolValueKind::Length && defaults.*row.number == 0) ||
            (row.rule.kind == ToolValueKind::Field && shown.empty()))
            shown = "空";
        docs.push_back({std::string(row.rule.name), toolValueRangeText(row.rule),
                        std::string(row.rule.meaning), std::move(shown), toolValueWords(row.rule)});
    }
    return docs;
}

// The help lines of options: one per option, "  NAME=RANGE  meaning (默认 X)".
std::string toolOptionsHelp(const std::vector<ToolOptionDoc>& docs);

template <typename Options>
std::string toolOptionsHelp(std::span<const ToolOption<Options>> table, const Options& defaults) {
    return toolOptionsHelp(toolOptionDocs(table, defaults));
}

}  // namespace rz
