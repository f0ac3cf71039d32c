#include "cli/batch_front_end.h"

#include <csignal>
#include <stop_token>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "batch/batch_run.h"
#include "batch/batch_start.h"
#include "batch/folders.h"
#include "batch/path_rules.h"
#include "batch/picture_format.h"
#include "batch/run_progress.h"
#include "cli/console_channel.h"
#include "cli/report_file.h"
#include "cli/run_part.h"
#include "cli/tool_commands.h"
#include "core/pipeline/processing_services.h"
#include "core/prefs/app_preferences.h"
#include "core/settings/collect_settings.h"
#include "core/settings/icc_profiles.h"
#include "core/settings/panel_state.h"
#include "core/settings/processing_settings.h"
#include "net/reports.h"
#include "services/atomic_file.h"
#include "services/image_library.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "services/run_handle.h"

namespace rz {
namespace {

// Ctrl+C or a job engine's SIGTERM during a run asks the run to stop: the
// pictures in hand finish and the report stays whole. The signals are blocked
// on every thread while the run lasts and taken by one watcher thread, so no
// signal handler touches the run's state.
class InterruptWatch {
public:
    explicit InterruptWatch(std::stop_source& stop) {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        // The watcher sleeps until a signal comes or the run is over, so the
        // end of a run waits for nothing.
        signalFd_ = signalfd(-1, &signals_, SFD_CLOEXEC);
        wakeFd_ = eventfd(0, EFD_CLOEXEC);
        auto started = RunHandle::start([this, stop](std::stop_token own) mutable {
            if (signalFd_ < 0 || wakeFd_ < 0) {
                // Without the descriptors: look for a signal every tenth of a second.
                const timespec wait{0, 100'000'000};
                while (!own.stop_requested()) {
                    if (sigtimedwait(&signals_, nullptr, &wait) > 0) {
                        stop.request_stop();
                        return;
                    }
                }
                return;
            }
            pollfd watched[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            while (poll(watched, 2, -1) < 0 && errno == EINTR) {
            }
            if (watched[0].revents & POLLIN) {
                // Taken, so it is not delivered when the mask is restored.
                signalfd_siginfo info;
                if (read(signalFd_, &info, sizeof info) > 0)
                    stop.request_stop();
            }
        });
        if (started)
            watcher_ = std::move(*started);
    }
    ~InterruptWatch() {
        if (wakeFd_ >= 0) {
            // Adding one to a fresh counter cannot fail; it wakes the watcher.
            const std::uint64_t one = 1;
            const ssize_t written = write(wakeFd_, &one, sizeof one);
            (void)written;
        }
        watcher_.reset();
        if (signalFd_ >= 0)
            close(signalFd_);
        if (wakeFd_ >= 0)
            close(wakeFd_);
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    sigset_t signals_{};
    sigset_t previous_{};
    int signalFd_ = -1;
    int wakeFd_ = -1;
    RunHandle watcher_;
};

// The pictures of one run, each once, as the picture list would hold them.
class HeadlessPictureList {
public:
    HeadlessPictureList(ConsoleChannel& channel, bool parseFileFormat)
        : channel_(channel), parseFileFormat_(parseFileFormat) {}

    // False when the path was given but could not be added.
    bool addPicture(const std::string& path, const std::string& relativeFolder) {
        if (!seen_.insert(path).second)
            return true;  // already listed: skipped silently
        if (classifyPictureFile(path, parseFileFormat_, ClassifyPurpose::AddToList) <= 0)
            return false;
        items_.push_back({path, fileNamePart(path), relativeFolder, 0, 0});
        return true;
    }

    // False when something could not be added. A walk that meets an over-long
    // path stops adding (the desktop program ends there; a script gets an exit
    // status and nothing processed instead, see `metOverlongPath`).
    bool addPath(const std::string& given, bool recursive) {
        std::error_code ec;
        std::string path = std::filesystem::absolute(given, ec).lexically_normal().string();
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (folderExists(path))
            return addFolder(path, recursive);
        if (!fileExists(path)) {
            channel_.line("找不到文件或文件夹：" + given);
            return false;
        }
        if (!acceptPickedPath(channel_, path, PickerKind::OpenMultiple))
            return false;
        return addPicture(path, "");
    }

    const std::vector<RunItem>& items() const { return items_; }
    bool metOverlongPath() const { return overlong_; }

private:
    bool addFolder(const std::string& folder, bool recursive) {
        if (overlong_)
            return false;
        if (refuseRootInMainPicker(channel_, folder))
            return false;
        // Every line the walk logs is a name it left out (one GBK cannot hold).
        const long logsBefore = channel_.logCount();
        PathList folders{folder};
        PathList pictures;
        if (recursive &&
            collectSubfolders(channel_, folder, folders, true) == WalkResult::PathTooLong) {
            overlong_ = true;
            return false;
        }
        for (const std::string& f : folders) {
            if (collectPictures(channel_, f, pictures) == WalkResult::PathTooLong) {
                overlong_ = true;
                return false;
            }
        }
        const bool nothingLeftOut = channel_.logCount() == logsBefore;
        if (pictures.empty()) {
            channel_.showMessage("在[" + folder + "]中没有找到可处理的图片。", "提示",
                                 MessageIcon::Warning, MessageButtons::Ok);
            return nothingLeftOut;
        }
        bool all = nothingLeftOut;
        for (const std::string& p : pictures)
            all &= addPicture(p, relativeFolder(folder, p));
        return all;
    }

    ConsoleChannel& channel_;
    bool parseFileFormat_;
    bool overlong_ = false;
    std::set<std::string> seen_;
    std::vector<RunItem> items_;
};

class ConsoleProgress : public RunProgress {
public:
    ConsoleProgress(ConsoleChannel& channel, const std::vector<RunItem>& items, bool quiet,
                    ReportFile& report)
        : channel_(channel), items_(items), quiet_(quiet), report_(report) {}
    void pictureStarted(long started) override {
        if (!quiet_)
            channel_.line(progressText(static_cast<long>(items_.size()), started));
    }
    void pictureReported(std::size_t index, bool written, const std::string& output,
                         const std::vector<std::string>& logs) override {
        if (!report_.isOpen())
            return;
        std::string message;
        for (const std::string& entry : logs)
            message += (message.empty() ? "" : "\n") + entry;
        // A failed picture has no result on disk, whatever name it was meant to get.
        report_.add(items_[index].path, written ? output : std::string(),
                    written ? ReportStatus::Written : ReportStatus::Failed, message);
    }

private:
    ConsoleChannel& channel_;
    const std::vector<RunItem>& items_;
    bool quiet_;
    ReportFile& report_;
};

constexpr off_t kMaxSettingsFileBytes = 1024 * 1024;

// A settings file is a few hundred bytes of "key=value" lines. Anything else
// given as one (a picture, a folder, a device, a pipe, an empty file) would run
// with the built-in values, which under --overwrite re-encodes every original:
// it is refused, with the reason. Empty when the file may be read (a missing
// file has its own message).
std::string settingsFileProblem(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return {};
    if (!S_ISREG(st.st_mode))
        return "这不是一个普通文件。";
    if (st.st_size > kMaxSettingsFileBytes)
        return "文件大于 1 MB，不可能是设置文件。";
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return {};
    if (!holdsSettingsKey(bytes))
        return "文件中没有任何图片处理设置项。";
    return {};
}

bool loadRunSettings(const BatchCommand& command, ProcessingSettings& s, ConsoleChannel& channel) {
    if (command.settingsFile.empty())
        return loadStartupSettings(s, channel);
    if (const std::string problem = settingsFileProblem(command.settingsFile); !problem.empty()) {
        channel.showMessage("不是有效的图片处理设置文件:[" + command.settingsFile + "]\n" + problem,
                            "提示", MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    s = ProcessingSettings{};
    if (!loadSettings(s, command.settingsFile)) {
        channel.showMessage("无法读取图片处理设置文件:[" + command.settingsFile + "]", "提示",
                            MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    return true;
}

// The sRGB profile is loaded when the settings ask for it; when it cannot be,
// the option is dropped as the panel would untick it.
std::shared_ptr<const std::string> loadProfilesFor(ProcessingSettings& s, ConsoleChannel& channel) {
    if (!s.bUseSRGB_ICC)
        return nullptr;
    auto srgb = loadSrgbProfile(channel);
    if (!srgb)
        s.bUseSRGB_ICC = 0;
    return srgb;
}

}  // namespace

int runBatchCommand(const BatchCommand& command, const StartupPreferences& startup,
                    PreferencesStore& store, ConsoleChannel& channel) {
    ProcessingSettings record;
    if (!loadRunSettings(command, record, channel))
        return kExitNothingStarted;
    IccProfiles profiles;
    profiles.srgb = loadProfilesFor(record, channel);
    profiles.cmykDefault = startup.cmykProfile;

    HeadlessPictureList list(channel, startup.prefs.is_read_file_parse_file_format != 0);
    bool allAdded = true;
    for (const std::string& path : command.paths)
        allAdded &= list.addPath(path, command.recursive);
    if (list.metOverlongPath()) {
        // The walk has shown why; a run without the pictures past that path
        // would silently leave them out.
        channel.line("没有开始处理：文件夹中有超过长度限制的路径。");
        return kExitNothingStarted;
    }
    if (list.items().empty()) {
        channel.line("没有可处理的图片。");
        return kExitNothingStarted;
    }

    // The same checks as the settings panel gets, over the file's values.
    // Screen DPI for point sizes stays at 96: there is no screen here. Only a
    // text watermark asks anything of the fonts; without one the system's are
    // not read, which costs more than a small picture's whole processing.
    auto fonts = std::make_shared<const FontCatalogue>(
        record.bSYText != 0 ? FontCatalogue::fromSystem(fontMappings(store)) : FontCatalogue());
    LibraryCollectServices services(fonts, 96);
    const ShownFontList fontList{fonts->fontListOrder(), [&](std::string_view name) {
                                     return !fonts->resolveFamily(name).empty();
                                 }};
    SettingsPanelState panel = panelStateFor(record, &fontList);
    auto collect = [&] { return collectSettings(record, panel, channel, services, profiles); };

    OutputForm form;
    form.saveToFolderTicked = !command.outputFolder.empty();
    form.overwriteTicked = command.overwrite;
    form.outputFolderText = command.outputFolder;
    form.keepStructureTicked = command.keepStructure;
    auto started = startBatchRun(form, list.items(), channel, collect, store, false);
    if (!started)
        return kExitNothingStarted;
    RunOptions& options = started->options;
    options.workers = command.jobs > 0 ? command.jobs : defaultWorkerCount();

    ReportFile report;
    if (!command.reportFile.empty() && !report.open(command.reportFile)) {
        channel.line("无法写入报告文件：" + command.reportFile);
        return kExitNothingStarted;
    }
    long skipped = 0;
    const std::vector<RunItem> items = selectRunPart(
        list.items(), options, {command.shardIndex, command.shardCount, command.skipExisting},
        [&](const RunItem& item, const std::string& result) {
            ++skipped;
            report.add(item.path, result, ReportStatus::Skipped, "");
        });
    if (skipped > 0)
        channel.line("跳过 " + std::to_string(skipped) + " 张已有处理结果的图片。");

    ConsoleProgress progress(channel, items, command.quiet, report);
    RunOutcome outcome;
    {
        std::stop_source stop;
        InterruptWatch watch(stop);
        outcome = runBatch(items, options, pipelineContextFor(started->setup), progress,
                           stop.get_token());
    }
    const bool reportWhole = report.close();
    if (!reportWhole)
        channel.line("报告文件写入失败：" + command.reportFile);

    // The last line carries the counts, so that a run in which every picture
    // failed does not read as a success.
    const std::string counts = "成功 " + std::to_string(outcome.written) + " 张，失败 " +
                               std::to_string(outcome.failed) + " 张";
    if (outcome.stopped) {
        channel.line("已停止：处理了 " + std::to_string(outcome.written + outcome.failed) +
                     " 张图片（" + counts + "）。");
        return kExitSomeFailed;
    }
    if (!options.overwrite)
        channel.line("处理后的图片保存在：" + options.outputFolder);
    channel.line("图片批量处理已完成：" + counts + "。");
    return outcome.failed == 0 && allAdded && reportWhole ? kExitAllWritten : kExitSomeFailed;
}

int batchMain(int argc, char** argv) {
    ConsoleChannel channel;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && isToolWord(args.front())) {
        setProcessChannel(&channel);
        const int status = toolMain(args, channel);
        setProcessChannel(nullptr);
        return status;
    }
    ParsedCommandLine parsed = parseBatchCommandLine(args);
    if (parsed.helpRequested) {
        std::fputs((batchUsageText() + toolListText()).c_str(), stdout);
        return kExitAllWritten;
    }
    if (!parsed.command) {
        channel.line(parsed.error);
        channel.line(batchUsageText());
        return kExitNothingStarted;
    }
    // Paths on the command line are relative to where the user stands; start-up
    // moves into the program folder.
    BatchCommand command = *parsed.command;
    auto absolute = [](std::string& path) {
        std::error_code ec;
        if (!path.empty())
            path = std::filesystem::absolute(path, ec).lexically_normal().string();
    };
    for (std::string& path : command.paths)
        absolute(path);
    absolute(command.settingsFile);
    absolute(command.outputFolder);
    absolute(command.reportFile);

    setProcessChannel(&channel);
    if (!initProgramFolders()) {
        channel.line("无法创建程序文件夹：" + ProgramFolder());
        return kExitNothingStarted;
    }
    if (!bringUpImageLibrary(DataFolder())) {
        channel.line(imageLibraryFailureText(ProgramFolder()));
        return kExitNothingStarted;
    }
    // The desktop program's preferences are read, never written: like config.dat
    // they belong to the desktop program.
    PreferencesStore desktopPreferences(PreferencesStore::defaultFolder(),
                                        PreferencesStore::Access::ReadOnly);
    const char* home = std::getenv("HOME");
    StartupPreferences startup = loadStartupPreferences(
        desktopPreferences, home ? std::string(home) : ProgramFolder(), channel);
    startReportingClient();
    ReportSender reports;
    setProcessReportSender(&reports);
    int status = runBatchCommand(command, startup, desktopPreferences, channel);
    setProcessReportSender(nullptr);
    setProcessChannel(nullptr);
    return status;
}

}  // namespace rz
