#pragma once
// The command line of rorazere-batch; its options are the rows of
// cli/option_table.h.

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
    int shardIndex = 1;  // --shard K/N: K, from 1
    int shardCount = 1;  // N
    bool skipExisting = false;
    std::string reportFile;  // empty: no report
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
