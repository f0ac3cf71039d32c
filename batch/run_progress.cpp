/*
 * Small helpers for a run's progress window. They scale the picture count to the bar's 16-bit
 * range, format the status text, and give the output-mode buttons' state after a run.
 */
#include "batch/run_progress.h"

#include <cstdio>

namespace rz {

int progressDivisor(long total) {
    if (total <= 65535)
        return 1;
    long b = 2;
    // Example: total 200000 gives b = 4, because 200000 / 3 = 66666 is still above 65535 while
    // 200000 / 4 = 50000 is not.
    while (total / b > 65535)
        ++b;
    return static_cast<int>(b);
}

std::string progressText(long total, long current) {
    char text[128];
    std::snprintf(text, sizeof text, "共 %ld 张图片，正在处理第 %ld 张。", total, current);
    return text;
}

OutputModeState outputModesAfterRun(int picSaveMode, OutputModeState s) {
    switch (picSaveMode) {
        case 0:
            s.saveToFolder = false;
            s.overwrite = false;
            s.folderFieldEnabled = true;
            break;
        case 1:
            s.overwrite = false;
            s.folderFieldEnabled = true;
            break;
        default:
            // Any other mode keeps both buttons; the folder field is re-enabled only when saving
            // to a folder stays on.
            if (s.saveToFolder)
                s.folderFieldEnabled = true;
            break;
    }
    return s;
}

}  // namespace rz
