#pragma once
// One run of the PNG tool: the start check over the window's form, the
// gathering of the PNG files, and the processing of one picture.

#include <stop_token>
#include <string>
#include <vector>

#include "services/user_channel.h"
#include "tools/picture_run.h"
#include "tools/png/png_options.h"
#include "tools/tool_files.h"

namespace rz {

enum class PngControl { SourceButton, TargetLength, SaveToFolderRadio };

struct PngToolForm {
    std::string sourceFolder;
    bool includeSubfolders = false;
    // The target length field's text: what the user typed, digits only.
    std::string targetLengthText;
    bool saveToFolder = false;  // "处理后保存到"
    bool overwrite = false;     // "直接覆盖原图"
    std::string outputFolder;
    PngToolSettings settings;  // targetLength is taken from the field by the check
};

// The start check: balloon hints, first failure wins. True when the run may
// start (the caller then stores the settings).
bool checkPngStart(const PngToolForm& form, UserChannel& channel);

// What the run uses: with resizing off, the ratio counts as kept and the other
// resize values as 0.
PngToolSettings pngRunSettings(const PngToolForm& form);

ToolFilesOutcome gatherPngFiles(const PngToolForm& form, UserChannel& channel, std::stop_token stop,
                                std::vector<ToolFile>& files);

// "%s%s/%s.png": always a lower-case ".png", whatever the source's case.
std::string pngCandidateName(const ToolFile& file);
std::string pngNameKey(const ToolFile& file);

// Processes one picture; in overwrite mode (`file.outputFolder` empty) the
// result replaces the source under its own name.
ToolPictureResult processPngPicture(const ToolFile& file, const PngToolSettings& settings);

// Every picture of the run on `workers` workers, with files, names and log
// entries as one worker would make them. Tells the reporting service first.
PictureRunOutcome runPngPictures(const std::vector<ToolFile>& files,
                                 const PngToolSettings& settings, int workers,
                                 ToolProgress& progress, std::stop_token stop);

}  // namespace rz
