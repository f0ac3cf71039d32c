#pragma once
// One run of the crop tool: the start check over the window's form (which also
// makes the output folder and gathers the pictures), and the cutting and
// writing of one picture.

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "services/user_channel.h"
#include "tools/crop/crop_settings.h"
#include "tools/picture_run.h"
#include "tools/tool_files.h"

namespace rz {

// The controls a start check can point at.
enum class CropControl {
    SourceButton,
    JpgBox,
    AddButton,
    FixedWidth,
    PercentWidth,
    RatioWidth,
    RatioHeight,
    PixelLeft,
    PercentLeft,
    SaveToFolderRadio,
    OutputButton,
};

enum class CropSaveMode { None, ToFolder, Overwrite };

// The window's inputs at a start.
struct CropForm {
    CropSettings settings;
    std::string sourceFolder;  // folder mode
    bool includeSubfolders = false;
    std::vector<std::string> pictureList;  // list mode
    CropSaveMode saveMode = CropSaveMode::ToFolder;
    std::string outputFolder;
    bool keepFormat = false;
};

// What the work of every picture shares.
struct CropOutput {
    CropSettings settings;
    bool overwrite = false;
    bool keepFormat = false;
};

inline constexpr const char* kCropOverwriteQuestion =
    "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要覆盖原图吗？";
inline constexpr const char* kCropFolderDropText = "当前模式：一次只支持拖入一个文件夹";
inline constexpr const char* kCropListDropText =
    "当前模式：只支持拖入图片文件，格式：jpg, png, gif, bmp";

// The checks of the start button, in order, with their hints; then the output
// folder is made and, in folder mode, the pictures gathered (mirrored output
// folders made too). The jobs in order, or nullopt when the run must not start.
// In overwrite mode a job's output folder is empty. `walked`, when given, tells
// a walk that met an over-long path (the front end then ends the program).
std::optional<std::vector<ToolFile>> checkCropStart(const CropForm& form, UserChannel& channel,
                                                    std::stop_token stop = {},
                                                    ToolFilesOutcome* walked = nullptr);

CropOutput cropOutputOf(const CropForm& form);

// The name a picture is first offered in save-to-folder mode, before numbering,
// and the extension numbering keeps.
std::string cropCandidateName(const ToolFile& job, const CropOutput& output);
std::string cropExtension(const ToolFile& job, const CropOutput& output);

// Cuts and writes one picture. An unreadable picture or an animated GIF is
// logged and skipped; a failed write ends the run with the result's text.
ToolPictureResult cropOne(const ToolFile& job, const CropOutput& output);

// Every picture of the run on `workers` workers, with files, names and log
// entries as one worker would make them. Tells the reporting service first.
PictureRunOutcome runCropPictures(const std::vector<ToolFile>& jobs, const CropOutput& output,
                                  int workers, ToolProgress& progress, std::stop_token stop);

// The picture list of list mode: `path` is appended unless the very same path
// (case counts) is listed already. True when it was added.
bool addToPictureList(std::vector<std::string>& list, const std::string& path);

// A dropped file list mode takes: ".jpg", ".jpeg", ".png", ".gif", ".bmp" in
// any case.
bool isListPictureName(std::string_view path);

}  // namespace rz
