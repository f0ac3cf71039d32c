#pragma once
// Every option of rorazere-batch, described once. The parser, `--help`, the man
// page and the bash completion are all made from this table, so they cannot
// disagree.

#include <span>
#include <string_view>

namespace rz {

enum class BatchOptionId {
    Settings,
    Output,
    KeepStructure,
    Overwrite,
    Recursive,
    Jobs,
    Quiet,
    Shard,
    SkipExisting,
    Report,
    Help,
};

// What the value after an option is; the completion offers files or folders by it.
enum class OptionValue { None, File, Folder, Number, Shard };

struct BatchOption {
    BatchOptionId id;
    std::string_view name;       // "--output"
    std::string_view shortName;  // "-h" or empty
    OptionValue value;
    std::string_view valueName;    // "DIR", empty for a switch
    std::string_view valueNoun;    // what is missing when the value is: "文件夹"
    std::string_view text;         // what it does, in Chinese (help and man page)
    std::string_view textEnglish;  // the same in English (man page)
};

std::span<const BatchOption> batchOptions();

// nullptr when `argument` names no option.
const BatchOption* findBatchOption(std::string_view argument);

// The synopsis line after the program name.
std::string_view batchSynopsis();

// Exit codes with their meaning, as --help and the man page list them.
struct ExitCodeText {
    int code;
    std::string_view text;
    std::string_view textEnglish;
};
std::span<const ExitCodeText> batchExitCodes();

}  // namespace rz
