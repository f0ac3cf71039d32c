#pragma once
// One run of the slice tool: the start check over the window's form, the
// gathering of the pictures with the mirrored output folders, and the cutting
// of one picture into its pieces and its page.

#include <stop_token>
#include <string>
#include <vector>

#include "services/user_channel.h"
#include "tools/picture_run.h"
#include "tools/slice/slice_settings.h"
#include "tools/tool_files.h"

namespace rz {

// The controls a start check can point at.
enum class SliceControl {
    SourceButton,
    JpgBox,
    HorizontalBox,
    VerticalBox,
    HorizontalCountField,
    HorizontalPixelsField,
    VerticalCountField,
    VerticalPixelsField,
};

// The window's inputs at a start.
struct SliceForm {
    SliceSettings settings;
    std::string sourceFolder;
    std::string outputFolder;
    bool includeSubfolders = false;
};

inline constexpr const char* kSlicePng8FailedText =
    "图片转换成PNG-8格式时发生错误。\n\n文件名：\n%s";

// The checks of the start button, in order, with their hints; true when the
// run may start (the caller then stores the settings).
bool checkSliceStart(const SliceForm& form, UserChannel& channel);

// The pictures of the run in order, each with its mirrored output folder,
// which exist afterwards.
ToolFilesOutcome gatherSliceFiles(const SliceForm& form, UserChannel& channel, std::stop_token stop,
                                  std::vector<ToolFile>& files);

// Cuts one picture into its piece folder ("%s/%s", the output folder and the
// picture's name) and writes its page. An unreadable picture is logged
// ("图片读取失败") and skipped; a failed folder, conversion or write ends the
// run with the result's text. A stop request is honoured between pieces; the
// page of a picture cut short is not written.
ToolPictureResult sliceOne(const ToolFile& job, const SliceSettings& settings,
                           std::stop_token stop = {});

// Every picture of the run on `workers` workers, with files, names and log
// entries as one worker would make them. Tells the reporting service first.
PictureRunOutcome runSlicePictures(const std::vector<ToolFile>& files,
                                   const SliceSettings& settings, int workers,
                                   ToolProgress& progress, std::stop_token stop);

}  // namespace rz
