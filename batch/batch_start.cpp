/*
 * Checks the output block of the settings panel before a main-processor run and prepares the
 * folders the run writes into. startBatchRun takes each check in turn, tells the user through the
 * UserChannel and stops at the first refusal; only a start that passes every check gets its
 * options and setup back. The caller then gives the work to startRunThread, and once the run ends
 * passes its options and stop flag to finishBatchRun. The store and config.dat are touched only
 * when rememberForDesktop is set.
 */
#include "batch/batch_start.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "batch/output_naming.h"
#include "core/prefs/app_preferences.h"
#include "core/settings/collect_settings.h"
#include "core/settings/processing_settings.h"
#include "net/reports.h"
#include "services/file_system.h"
#include "services/picture_reading.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"

namespace rz {
namespace {

using C = SettingsControl;

// Scrolls the panel to the bottom, points a warning balloon at the control, shows the message and
// removes the balloon once that call returns; returns false in every case.
bool refuseOutput(UserChannel& channel, C control, std::string_view hint, std::string_view message,
                  bool focus) {
    channel.scrollPanel(ScrollRequest::Bottom);
    channel.showBalloonHint(controlId(control), "看这里", HintIcon::Warning, hint);
    channel.showMessage(message, "提示", MessageIcon::Warning);
    channel.closeBalloonHints();
    if (focus)
        channel.focusControl(controlId(control));
    return false;
}

bool makeStructureFolders(const std::string& outputFolder, const std::vector<RunItem>& items,
                          UserChannel& channel) {
    std::vector<std::string> relativeFolders;
    for (const RunItem& item : items)
        relativeFolders.push_back(item.relativeFolder);
    for (const std::string& prefix : structurePrefixes(relativeFolders)) {
        const std::string folder = outputFolder + prefix;
        if (folderExists(folder))
            continue;
        // A folder that appeared between the check and mkdir (EEXIST and now a folder) is
        // accepted; any other failure stops at this folder and leaves the ones already made.
        if (mkdir(folder.c_str(), 0777) != 0 && !(errno == EEXIST && folderExists(folder))) {
            channel.showMessage("无法创建目标文件夹：[" + folder + "]", "提示", MessageIcon::Error);
            return false;
        }
    }
    return true;
}

}  // namespace

// Reported before the settings are collected, so the report goes out even for a start that is then
// refused.
std::optional<StartedRun> startBatchRun(
    const OutputForm& form, const std::vector<RunItem>& items, UserChannel& channel,
    const std::function<std::optional<ProcessingSetup>()>& collect, PreferencesStore& store,
    bool rememberForDesktop) {
    reportRunStart("main", static_cast<long>(items.size()));
    std::optional<ProcessingSetup> setup = collect();
    if (!setup)
        return std::nullopt;
    const ProcessingSettings& s = setup->settings;
    if (!form.saveToFolderTicked && !form.overwriteTicked) {
        refuseOutput(channel, C::SaveToFolderButton, "请选择图片处理后保存的方式",
                     "请选择图片处理后保存的方式", false);
        return std::nullopt;
    }
    // The run goes on when config.dat cannot be written; only the next start
    // misses these settings.
    if (rememberForDesktop)
        saveSettings(s, configFilePath());

    RunOptions options;
    // Folder mode wins when both boxes are ticked; the run overwrites only when the overwrite box
    // alone is ticked.
    options.overwrite = !form.saveToFolderTicked;
    if (form.saveToFolderTicked) {
        if (form.outputFolderText.empty()) {
            refuseOutput(channel, C::OutputFolderBrowseButton, "请选择图片处理后保存到的位置",
                         "请选择图片处理后保存到的位置", true);
            return std::nullopt;
        }
        if (!folderExists(form.outputFolderText)) {
            refuseOutput(channel, C::OutputFolderBrowseButton, "文件夹不存在，请重新选择",
                         "图片处理后保存到的位置不存在，请重新选择", true);
            return std::nullopt;
        }
        options.outputFolder = form.outputFolderText;
        // For example "/home/u/out" becomes "/home/u/out/", the prefix that structure folders and
        // results are appended to.
        if (options.outputFolder.back() != '/')
            options.outputFolder += '/';
        options.keepStructure = form.keepStructureTicked;
        // config.dat is already written at this point, so a start refused here still keeps its
        // settings for the next start.
        if (options.keepStructure && !makeStructureFolders(options.outputFolder, items, channel))
            return std::nullopt;
    }

    if (rememberForDesktop) {
        if (s.bSYText)
            pushHistoryEntry(store, History::Text, s.sy_text);
        if (s.bSYImage)
            pushHistoryEntry(store, History::Picture, s.sy_image);
    }
    return StartedRun{std::move(options), std::move(*setup)};
}

std::optional<RunHandle> startRunThread(std::function<void(std::stop_token)> work,
                                        UserChannel& channel) {
    auto handle = RunHandle::start(std::move(work));
    if (!handle)
        channel.showMessage("启动线程失败", "提示", MessageIcon::Error);
    return handle;
}

void finishBatchRun(const RunOptions& options, bool stopped, UserChannel& channel,
                    PreferencesStore& store, bool recordSaveToPath) {
    if (stopped)
        return;
    if (!options.overwrite) {
        // The stored folder carries the trailing '/' added at start.
        if (recordSaveToPath)
            store.writeText(StoreKey::Main, kSaveToPath, options.outputFolder);
        if (channel.showMessage("图片批量处理已完成，是否要打开目标文件夹查看处理后的图片？",
                                "完成", MessageIcon::Question,
                                MessageButtons::YesNo) == MessageAnswer::Yes)
            channel.openFolder(options.outputFolder);
    } else {
        channel.showMessage("图片批量处理已完成", "完成", MessageIcon::Information);
    }
}

}  // namespace rz
