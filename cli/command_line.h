#pragma once
// The command line of rorazere-batch:
//   rorazere-batch [--settings FILE] (--output DIR [--keep-structure] | --overwrite)
//                  [--recursive] [--jobs N] [--quiet] PATH...

#include <optional>
#include <string>
#include <vector>

namespace rz {

struct BatchCommand {
    std::string settingsFile;  // empty: config.dat of the program folder
    std::string outputFolder;  // folder mode when not empty
    bool keepStructure = false;
    bool overwrite = false;
    bool recursive = false;
    int jobs = 0;  // 0: one per core
    bool quiet = false;
    std::vector<std::string> paths;
};

struct ParsedCommandLine {
    std::optional<BatchCommand> command;
    bool helpRequested = false;
    std::string error;  // set when neither a command nor help came out
};

ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& arguments);

std::string batchUsageText();

}  // namespace rz
