#pragma once
// The command line of a tool run of rorazere-batch:
//
//   rorazere-batch TOOL [--set NAME=VALUE]... (--output DIR | --overwrite)
//                  [--recursive] [--jobs N] [--quiet] SOURCE...
//
// Which NAMEs and VALUEs a tool takes is its option table's business (tools/);
// this only splits the words.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

struct ToolCommandLine {
    std::string tool;
    std::vector<std::string> assignments;  // "NAME=VALUE", in order
    std::string outputFolder;              // folder mode when not empty
    bool overwrite = false;
    bool keepFormat = false;  // each result in its source's own format
    bool list = false;        // the SOURCEs are pictures forming one picture list
    bool recursive = false;
    int jobs = 0;  // 0: one per core
    bool quiet = false;
    std::vector<std::string> sources;
};

struct ParsedToolCommandLine {
    std::optional<ToolCommandLine> command;
    bool helpRequested = false;
    std::string error;  // set when neither a command nor help came out
};

// `arguments` are the words after the tool's name. `offersOverwrite`: the tool
// can write over its sources (elsewhere --overwrite is a usage error);
// `offersList`: the tool has a picture-list mode (elsewhere --list is one);
// `offersKeepFormat`: the tool can write each result in its source's format.
ParsedToolCommandLine parseToolCommandLine(std::string_view tool, bool offersOverwrite,
                                           const std::vector<std::string>& arguments,
                                           bool offersList = false, bool offersKeepFormat = false);

struct ToolCommandOption {
    std::string_view name;
    std::string_view valueName;  // empty for a switch
    std::string_view text;
};
std::span<const ToolCommandOption> toolCommandOptions();

// The synopsis after "rorazere-batch".
std::string toolCommandSynopsis(std::string_view tool, bool offersOverwrite,
                                bool offersList = false, bool offersKeepFormat = false);

}  // namespace rz
