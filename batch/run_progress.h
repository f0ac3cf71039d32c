#pragma once
// What the progress window shows during a run, and how the output-mode buttons
// look after it.

#include <string>

namespace rz {

// 1, or the smallest b >= 2 with total / b <= 65535 (the bar's range is 16-bit).
int progressDivisor(long total);

// "共 %d 张图片，正在处理第 %d 张。"
std::string progressText(long total, long current);

inline constexpr const char* kStopButtonText = "停止";
inline constexpr const char* kStoppingText = "停止中...";

struct OutputModeState {
    bool saveToFolder = false;  // "处理后保存到"
    bool overwrite = false;     // "直接覆盖原图"
    bool folderFieldEnabled = false;
};

// The buttons after a finished or stopped run by the `pic_save_mode` preference:
// 0 clears both, 1 clears the overwrite button, 2 keeps both.
OutputModeState outputModesAfterRun(int picSaveMode, OutputModeState current);

}  // namespace rz
