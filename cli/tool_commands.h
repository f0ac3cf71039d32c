#pragma once
// The batch tools as subcommands of rorazere-batch: each runs over the same
// engine and checks as its window. The desktop's stored options are never read
// or written here, so a script gives the same result on every machine.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tool_command_line.h"
#include "tools/tool_options.h"

namespace rz {

class ConsoleChannel;

struct ToolCommand {
    std::string_view name;            // "convert"
    std::string_view summary;         // one line for the tool list
    std::string_view summaryEnglish;  // the same for the man page
    bool offersOverwrite;
    bool offersList;  // --list: the SOURCEs are pictures forming one picture list
    // What "--set" takes: every option with its range and default.
    std::vector<ToolOptionDoc> (*options)();
    // Exit status as for the processing run: 0 every picture written, 1 some
    // failed or the run was stopped, 2 nothing started.
    int (*run)(const ToolCommandLine& command, ConsoleChannel& channel);
    bool offersKeepFormat = false;  // --keep-format: results in their sources' formats
};

// The words that name a tool. A source folder literally named like one is
// written "./convert".
bool isToolWord(std::string_view word);

// nullptr for a tool word whose tool this build does not have yet.
const ToolCommand* findToolCommand(std::string_view name);
std::span<const ToolCommand> toolCommands();

// "rorazere-batch TOOL --help".
std::string toolUsageText(const ToolCommand& tool);
// The command-line options `tool` takes (--set, --output, ...), in help order.
std::vector<ToolCommandOption> toolCommandOptionsOf(const ToolCommand& tool);
// The tool list appended to "rorazere-batch --help".
std::string toolListText();

// Everything after "rorazere-batch": the tool word first. The image library is
// started here when the command line is sound.
int toolMain(const std::vector<std::string>& arguments, ConsoleChannel& channel);

}  // namespace rz
