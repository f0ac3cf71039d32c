#pragma once
// One run of the format conversion tool: the start check over the window's
// form, the gathering of the pictures with the mirrored output folders, and the
// conversion of one picture.

#include <stop_token>
#include <string>
#include <vector>

#include "services/user_channel.h"
#include "tools/convert/convert_options.h"
#include "tools/picture_run.h"
#include "tools/tool_files.h"

namespace rz {

// The controls a start check can point at.
enum class ConvertControl { SourceButton, SourceFormatsLabel };

// The window's inputs at a start.
struct ConvertForm {
    std::string sourceFolder;
    std::string outputFolder;
    bool includeSubfolders = false;
    ConvertOptions options;
};

// Balloon hints for a missing source or no ticked format; true when the run
// may start (the caller then stores the options).
bool checkConvertStart(const ConvertForm& form, UserChannel& channel);

inline constexpr const char* kConvertDoneQuestion =
    "图片批量处理已完成，是否要打开目标文件夹查看处理后的图片？";

// The pictures of the run in order, each with its mirrored output folder,
// which exist afterwards (every subfolder's, empty ones too).
ToolFilesOutcome gatherConvertFiles(const ConvertForm& form, UserChannel& channel,
                                    std::stop_token stop, std::vector<ToolFile>& files);

// The name a picture is first offered, before numbering.
std::string convertCandidateName(const ToolFile& file, const ConvertOptions& options);
// The collision key of a picture's name (tool_naming.h).
std::string convertNameKey(const ToolFile& file, const ConvertOptions& options);

// Converts one picture. An unreadable picture is logged ("图片读取失败") and
// skipped; a failed write ends the run with the result's text.
ToolPictureResult convertPicture(const ToolFile& file, const ConvertOptions& options);

// Every picture of the run on `workers` workers, with files, names and log
// entries as one worker would make them. Tells the reporting service first.
PictureRunOutcome runConvertPictures(const std::vector<ToolFile>& files,
                                     const ConvertOptions& options, int workers,
                                     ToolProgress& progress, std::stop_token stop);

}  // namespace rz
