#pragma once
// Starting and ending a run of the main processor: the checks before anything is
// written, the output folders made ready, the histories, and what the user is
// told at the end.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "core/settings/processing_setup.h"
#include "services/run_handle.h"
#include "services/user_channel.h"

namespace rz {

class PreferencesStore;

// The output block of the settings panel.
struct OutputForm {
    bool saveToFolderTicked = false;  // "处理后保存到"
    bool overwriteTicked = false;     // "直接覆盖原图"
    std::string outputFolderText;
    bool keepStructureTicked = false;  // "按原文件夹(子文件夹)结构保存图片"
};

// What a started run works with: where it writes, and the setup it processes with.
struct StartedRun {
    RunOptions options;
    ProcessingSetup setup;
};

// Runs every check in order and prepares the output. `collect` validates the
// settings into a processing setup (the panel's collectSettings, or the same
// checks over a settings file). On success config.dat has been written, the
// structure folders exist, the watermark histories are updated and the run's
// options and setup come back; on refusal the user has been told and nothing is
// started. `rememberForDesktop` false (the headless front end) leaves config.dat
// and the histories as the desktop program left them.
std::optional<StartedRun> startBatchRun(
    const OutputForm& form, const std::vector<RunItem>& items, UserChannel& channel,
    const std::function<std::optional<ProcessingSetup>()>& collect, PreferencesStore& store,
    bool rememberForDesktop = true);

// Starts the thread that runs the batch; the caller owns the handle. When the
// system refuses a thread the program cannot go on: the user is told
// "启动线程失败", nothing comes back, and the front end ends with exit code -1.
std::optional<RunHandle> startRunThread(std::function<void(std::stop_token)> work,
                                        UserChannel& channel);

// After the run: the completion message (none when stopped; in folder mode the
// user may open the folder) and, for a finished folder-mode run, the output
// folder remembered when the preference asks for it.
void finishBatchRun(const RunOptions& options, bool stopped, UserChannel& channel,
                    PreferencesStore& store, bool recordSaveToPath);

}  // namespace rz
