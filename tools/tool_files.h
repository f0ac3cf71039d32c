#pragma once
// What every folder tool does before its first picture: gather the source
// folder's files (and, when asked, those of every subfolder, parents before
// children) and, in folder mode, create the output folder and one mirrored
// folder per subfolder, empty ones too, so the output has the source's shape
// even where nothing was converted.

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "services/user_channel.h"

namespace rz {

struct ToolFile {
    std::string source;        // the picture's full path
    std::string outputFolder;  // where its result goes (mirrored); empty in overwrite mode
};

struct ToolFileQuery {
    std::string sourceFolder;
    bool includeSubfolders = false;
    std::string pattern;  // the folder walk's name pattern ("*.*", "*.png")
    // Which of the matching names are taken; everything when empty.
    std::function<bool(std::string_view path)> accept;
    std::string outputFolder;  // empty: overwrite mode, nothing is created
    // Tells the user that nothing was found; the shared "没有找到需要处理的图片"
    // box when empty.
    std::function<void(UserChannel&)> nothingFound;
};

enum class ToolFilesOutcome {
    Ready,        // files gathered, folders made
    Failed,       // a folder could not be made, or nothing was found; the message was shown
    PathTooLong,  // the walk met an over-long path and showed why; the front end ends the program
    Stopped,      // the stop token was set while walking
};

ToolFilesOutcome gatherToolFiles(UserChannel& channel, const ToolFileQuery& query,
                                 std::stop_token stop, std::vector<ToolFile>& files);

// `path` without trailing slashes (the root stays "/").
std::string withoutTrailingSlash(std::string_view path);

// Creates `folder` and any missing parent; 0 on success, else the system's error
// number.
int createToolFolder(const std::string& folder);

}  // namespace rz
