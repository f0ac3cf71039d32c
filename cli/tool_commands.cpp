/*
 * Runs the tool subcommands of rorazere-batch, such as convert and crop. toolMain finds the tool
 * in kTools, parses its words, makes the paths absolute, prepares the program folders and the
 * image library, then calls the tool's run function. Each run function applies the --set
 * assignments to the tool's default settings and turns Ctrl+C and SIGTERM into a stop token
 * through InterruptStop. It then takes the sources in turn: check the start, gather files or jobs,
 * run the pictures with console progress, and report through finishRun. A CommandTally shared by
 * those steps counts started runs and any trouble and yields the exit code. The same tables also
 * produce the help and usage texts.
 */
#include "cli/tool_commands.h"

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stop_token>
#include <thread>

#include "batch/batch_run.h"
#include "batch/path_rules.h"
#include "batch/run_progress.h"
#include "cli/batch_front_end.h"
#include "cli/console_channel.h"
#include "net/reports.h"
#include "services/image_library.h"
#include "services/program_folders.h"
#include "tools/convert/convert_run.h"
#include "tools/crop/crop_run.h"
#include "tools/join/join_run.h"
#include "tools/png/png_run.h"
#include "tools/slice/slice_run.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// isToolWord consults this list while toolMain consults kTools, so a word here with no kTools
// entry gets the "no such tool yet" message.
constexpr std::string_view kToolWords[] = {"convert", "crop", "join", "slice", "png"};

// The only state the signal handler touches; it is set by the handler and polled by the watcher
// thread.
std::atomic<bool> gInterrupted{false};

// Declared extern "C" so it has the C linkage std::signal expects for a handler.
extern "C" void onToolInterrupt(int) {
    gInterrupted.store(true);
}

// Ctrl+C and SIGTERM become a stop request: the pictures in hand finish. The
// handler only sets a flag; a small thread turns it into the request, which is
// not safe to make inside a signal handler.
class InterruptStop {
public:
    // The flag is cleared first so an interrupt left over from an earlier command does not stop
    // this one at once; the handlers are in place before the watcher starts polling.
    InterruptStop() {
        gInterrupted.store(false);
        std::signal(SIGINT, onToolInterrupt);
        std::signal(SIGTERM, onToolInterrupt);
        // Polls every 50 ms, so the stop request follows a signal by up to about that long; after
        // making the request the thread ends, as one request is enough.
        watcher_ = std::jthread([this](std::stop_token done) {
            while (!done.stop_requested()) {
                if (gInterrupted.load()) {
                    source_.request_stop();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    // The watcher is stopped and joined first so it no longer touches source_; then default
    // handlers come back, and a further Ctrl+C ends the process the usual way.
    ~InterruptStop() {
        watcher_.request_stop();
        watcher_.join();
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    // Every token from this source sees the same request, so the file gathering and the picture
    // runs of a command all stop together.
    std::stop_token token() const { return source_.get_token(); }

private:
    std::stop_source source_;
    std::jthread watcher_;
};

class ConsoleToolProgress : public ToolProgress {
public:
    ConsoleToolProgress(ConsoleChannel& channel, bool quiet) : channel_(channel), quiet_(quiet) {}
    // One progress line per started picture unless --quiet; the log lines in jobFinished are
    // written either way.
    void jobStarted(std::size_t, long started, std::size_t total) override {
        if (!quiet_)
            channel_.line(progressText(static_cast<long>(total), started));
    }
    // Each line goes through logInfo, which also raises the channel's logCount.
    void jobFinished(const ToolResult& result) override {
        for (const std::string& entry : result.logs)
            channel_.logInfo(entry);
    }

private:
    ConsoleChannel& channel_;
    bool quiet_;
};

// Example: "photos/./a/" run from /data gives "/data/photos/a": normalised, with trailing slashes
// cut but a lone "/" kept. The error code is ignored; a failed call leaves an empty path and so
// "".
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::string out = std::filesystem::absolute(path, ec).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

template <typename Options>
bool applyAssignments(std::span<const ToolOption<Options>> table, const ToolCommandLine& command,
                      Options& options, ConsoleChannel& channel) {
    // The first assignment the table rejects is shown and ends the loop, so later ones are not
    // applied; the callers then return kExitNothingStarted.
    for (const std::string& assignment : command.assignments) {
        if (auto error = setToolOption(table, assignment, options)) {
            channel.line(*error);
            return false;
        }
    }
    return true;
}

// What the runs of one command came to, over all its sources.
struct CommandTally {
    // Runs that passed the start check and file gathering and were handed to a picture run.
    int started = 0;
    // Set by any refused source, failed gathering, failed picture, stop, or left-out file.
    bool trouble = false;

    // Every line the walks log is a file they left out (a name GBK cannot
    // hold): the run then did not do all it was asked.
    void countLeftOut(long logsBefore, const ConsoleChannel& channel) {
        // Any line logged since logsBefore marks trouble; how many were logged does not matter.
        trouble |= channel.logCount() != logsBefore;
    }

    int exitStatus() const {
        // Nothing started gives 2 even when there was trouble; otherwise trouble decides between 1
        // and 0.
        if (started == 0)
            return kExitNothingStarted;
        return trouble ? kExitSomeFailed : kExitAllWritten;
    }
};

// Shared end of one source's run; false when the command must not go on.
bool finishRun(const PictureRunOutcome& outcome, const std::string& shownFolder,
               ConsoleChannel& channel, CommandTally& tally) {
    // A failure text or a stop ends the whole command: the caller breaks out of its source loop.
    if (!outcome.failureText.empty()) {
        channel.showMessage(outcome.failureText, "错误", MessageIcon::Error, MessageButtons::Ok);
        tally.trouble = true;
        return false;
    }
    if (outcome.stoppedByUser) {
        channel.showMessage(kRunStoppedText, "提示", MessageIcon::Information, MessageButtons::Ok);
        tally.trouble = true;
        return false;
    }
    // Failed pictures only mark trouble; the caller still goes on to the next source.
    tally.trouble |= outcome.run.failed > 0;
    channel.line("图片处理已完成：" + std::to_string(outcome.run.written) + " 张图片保存在 " +
                 shownFolder);
    return true;
}

// A walk met a path over the limit and has shown why: this source is not
// processed (a run without the pictures past that path would silently leave
// them out), and neither is any after it.
int overlongPathStatus(const CommandTally& tally) {
    // With no run started yet the result is 2, otherwise 1, as the runs already made are cut
    // short.
    return tally.started == 0 ? kExitNothingStarted : kExitSomeFailed;
}

int workersOf(const ToolCommandLine& command) {
    // --jobs 0, the parser's default, means the default worker count.
    return command.jobs > 0 ? command.jobs : defaultWorkerCount();
}

// A folder a tool can start from: not the root (the tools' pickers refuse it).
bool acceptSourceFolder(const std::string& folder, ConsoleChannel& channel) {
    // refuseRootInToolPicker returns true when it refused (and has told the user), so the result
    // is negated.
    return !refuseRootInToolPicker(channel, folder);
}

int runConvert(const ToolCommandLine& command, ConsoleChannel& channel) {
    // headlessConvertOptions is the base here and in convertOptions, so the defaults shown in help
    // match the ones a run starts from.
    ConvertOptions options = headlessConvertOptions();
    if (!applyAssignments(convertOptionTable(), command, options, channel))
        return kExitNothingStarted;
    // Created after the assignments, so a bad --set returns before any signal handler is
    // installed.
    InterruptStop interrupt;
    CommandTally tally;
    for (const std::string& source : command.sources) {
        ConvertForm form;
        form.sourceFolder = absolutePath(source);
        form.outputFolder = absolutePath(command.outputFolder);
        form.includeSubfolders = command.recursive;
        form.options = options;
        // A refused source marks trouble and the loop goes on with the next SOURCE rather than
        // ending the command.
        if (!acceptSourceFolder(form.sourceFolder, channel) || !checkConvertStart(form, channel)) {
            tally.trouble = true;
            continue;
        }
        std::vector<ToolFile> files;
        const long logsBefore = channel.logCount();
        ToolFilesOutcome gathered = gatherConvertFiles(form, channel, interrupt.token(), files);
        tally.countLeftOut(logsBefore, channel);
        // A path over the limit ends the whole command, not only this source.
        if (gathered == ToolFilesOutcome::PathTooLong)
            return overlongPathStatus(tally);
        if (gathered != ToolFilesOutcome::Ready) {
            tally.trouble = true;
            // A stop ends the loop; any other outcome that is not Ready, for example nothing to
            // do, only skips this source.
            if (gathered == ToolFilesOutcome::Stopped)
                break;
            continue;
        }
        ++tally.started;
        // A fresh progress object per source, so its counts start again with each run.
        ConsoleToolProgress progress(channel, command.quiet);
        PictureRunOutcome outcome =
            runConvertPictures(files, options, workersOf(command), progress, interrupt.token());
        if (!finishRun(outcome, form.outputFolder, channel, tally))
            break;
    }
    return tally.exitStatus();
}

int runPng(const ToolCommandLine& command, ConsoleChannel& channel) {
    PngToolSettings settings;
    if (!applyAssignments(pngOptionTable(), command, settings, channel))
        return kExitNothingStarted;
    InterruptStop interrupt;
    CommandTally tally;
    for (const std::string& source : command.sources) {
        PngToolForm form;
        form.sourceFolder = absolutePath(source);
        form.includeSubfolders = command.recursive;
        form.overwrite = command.overwrite;
        form.saveToFolder = !command.overwrite;
        // In overwrite mode there is no output folder, and the summary line names the source
        // folder instead.
        form.outputFolder = command.overwrite ? std::string() : absolutePath(command.outputFolder);
        form.settings = settings;
        // Holds the target length as the window's text field would: empty when it is 0 or below.
        form.targetLengthText =
            settings.targetLength > 0 ? std::to_string(settings.targetLength) : "";
        if (!acceptSourceFolder(form.sourceFolder, channel) || !checkPngStart(form, channel)) {
            tally.trouble = true;
            continue;
        }
        std::vector<ToolFile> files;
        const long logsBefore = channel.logCount();
        ToolFilesOutcome gathered = gatherPngFiles(form, channel, interrupt.token(), files);
        tally.countLeftOut(logsBefore, channel);
        if (gathered == ToolFilesOutcome::PathTooLong)
            return overlongPathStatus(tally);
        if (gathered != ToolFilesOutcome::Ready) {
            tally.trouble = true;
            if (gathered == ToolFilesOutcome::Stopped)
                break;
            continue;
        }
        ++tally.started;
        ConsoleToolProgress progress(channel, command.quiet);
        PictureRunOutcome outcome = runPngPictures(files, pngRunSettings(form), workersOf(command),
                                                   progress, interrupt.token());
        if (!finishRun(outcome, command.overwrite ? form.sourceFolder : form.outputFolder, channel,
                       tally))
            break;
    }
    return tally.exitStatus();
}

// The crop tool takes folders, or with --list the pictures themselves (a path
// given twice is listed once). Drive roots are not refused here, as in its
// window.
int runCrop(const ToolCommandLine& command, ConsoleChannel& channel) {
    CropSettings settings;
    if (!applyAssignments(cropOptionTable(), command, settings, channel))
        return kExitNothingStarted;
    InterruptStop interrupt;
    CommandTally tally;
    std::vector<CropForm> forms;
    CropForm base;
    base.settings = settings;
    // 1 selects the picture-list mode, 0 folders, following --list.
    base.settings.sourceType = command.list ? 1 : 0;
    base.includeSubfolders = command.recursive;
    base.saveMode = command.overwrite ? CropSaveMode::Overwrite : CropSaveMode::ToFolder;
    // Used as given: toolMain has already made outputFolder absolute.
    base.outputFolder = command.overwrite ? std::string() : command.outputFolder;
    base.keepFormat = command.keepFormat;
    // List mode builds one form holding every source; folder mode copies the base form once per
    // source.
    if (command.list) {
        for (const std::string& source : command.sources)
            addToPictureList(base.pictureList, source);
        forms.push_back(base);
    } else {
        for (const std::string& source : command.sources) {
            forms.push_back(base);
            forms.back().sourceFolder = source;
        }
    }
    for (const CropForm& form : forms) {
        const long logsBefore = channel.logCount();
        // checkCropStart takes the stop token, so a failure may come from a stop; the token then
        // decides between ending the command and moving on.
        auto jobs = checkCropStart(form, channel, interrupt.token());
        tally.countLeftOut(logsBefore, channel);
        if (!jobs) {
            tally.trouble = true;
            if (interrupt.token().stop_requested())
                break;
            continue;
        }
        ++tally.started;
        ConsoleToolProgress progress(channel, command.quiet);
        PictureRunOutcome outcome = runCropPictures(*jobs, cropOutputOf(form), workersOf(command),
                                                    progress, interrupt.token());
        if (!finishRun(outcome, command.overwrite ? form.sourceFolder : form.outputFolder, channel,
                       tally))
            break;
    }
    return tally.exitStatus();
}

// One joined picture per group: each SOURCE folder's first-level subfolders
// (or the folder itself), or with --list all the SOURCE pictures as one group.
int runJoin(const ToolCommandLine& command, ConsoleChannel& channel) {
    JoinSettings settings;
    if (!applyAssignments(joinOptionTable(), command, settings, channel))
        return kExitNothingStarted;
    // Set before base copies settings, because the same settings object is also passed to
    // runJoinGroups below.
    settings.sourceType = command.list ? 1 : 0;
    InterruptStop interrupt;
    CommandTally tally;
    std::vector<JoinForm> forms;
    JoinForm base;
    base.settings = settings;
    base.outputFolder = command.outputFolder;
    if (command.list) {
        base.pictureList = command.sources;
        forms.push_back(base);
    } else {
        for (const std::string& source : command.sources) {
            forms.push_back(base);
            forms.back().sourceFolder = source;
        }
    }
    for (const JoinForm& form : forms) {
        const long logsBefore = channel.logCount();
        // No stop token goes in here, so a failed check always moves on to the next form.
        auto jobs = checkJoinStart(form, channel);
        tally.countLeftOut(logsBefore, channel);
        if (!jobs) {
            tally.trouble = true;
            continue;
        }
        ++tally.started;
        ConsoleToolProgress progress(channel, command.quiet);
        PictureRunOutcome outcome =
            runJoinGroups(*jobs, settings, workersOf(command), progress, interrupt.token());
        if (!finishRun(outcome, form.outputFolder, channel, tally))
            break;
    }
    return tally.exitStatus();
}

int runSlice(const ToolCommandLine& command, ConsoleChannel& channel) {
    SliceSettings settings;
    if (!applyAssignments(sliceOptionTable(), command, settings, channel))
        return kExitNothingStarted;
    InterruptStop interrupt;
    CommandTally tally;
    for (const std::string& source : command.sources) {
        SliceForm form;
        form.settings = settings;
        // Used as given, like the output folder below: toolMain has already made both absolute.
        form.sourceFolder = source;
        form.outputFolder = command.outputFolder;
        form.includeSubfolders = command.recursive;
        if (!acceptSourceFolder(form.sourceFolder, channel) || !checkSliceStart(form, channel)) {
            tally.trouble = true;
            continue;
        }
        std::vector<ToolFile> files;
        const long logsBefore = channel.logCount();
        ToolFilesOutcome gathered = gatherSliceFiles(form, channel, interrupt.token(), files);
        tally.countLeftOut(logsBefore, channel);
        if (gathered == ToolFilesOutcome::PathTooLong)
            return overlongPathStatus(tally);
        if (gathered != ToolFilesOutcome::Ready) {
            tally.trouble = true;
            if (gathered == ToolFilesOutcome::Stopped)
                break;
            continue;
        }
        ++tally.started;
        ConsoleToolProgress progress(channel, command.quiet);
        PictureRunOutcome outcome =
            runSlicePictures(files, settings, workersOf(command), progress, interrupt.token());
        if (!finishRun(outcome, form.outputFolder, channel, tally))
            break;
    }
    return tally.exitStatus();
}

// Help documents each table against that tool's default settings, the same object a run starts
// from before --set.
std::vector<ToolOptionDoc> cropOptions() {
    return toolOptionDocs(cropOptionTable(), CropSettings{});
}

std::vector<ToolOptionDoc> joinOptions() {
    return toolOptionDocs(joinOptionTable(), JoinSettings{});
}

std::vector<ToolOptionDoc> sliceOptions() {
    return toolOptionDocs(sliceOptionTable(), SliceSettings{});
}

std::vector<ToolOptionDoc> convertOptions() {
    return toolOptionDocs(convertOptionTable(), headlessConvertOptions());
}

std::vector<ToolOptionDoc> pngOptions() {
    return toolOptionDocs(pngOptionTable(), PngToolSettings{});
}

// The entry order is the order toolListText lists the tools in; each entry pairs a help-options
// builder with its run function, and runCrop and runPng are the run functions that act on
// --overwrite.
const std::array kTools{
    ToolCommand{"convert", "格式转换：把文件夹中选定格式的图片转换为 JPG 或 PNG（可选 PNG-8）",
                "format conversion: turns the pictures of the chosen formats in a folder into "
                "JPG or PNG (PNG-8 if asked)",
                false, false, convertOptions, runConvert},
    ToolCommand{"crop", "裁剪：按固定尺寸、百分比、宽高比或裁掉四周裁剪图片",
                "crop: cuts pictures to a fixed size, a percentage, an aspect ratio, or by "
                "margins",
                true, true, cropOptions, runCrop, true},
    ToolCommand{"join", "拼接：把每个子文件夹（或 --list 给出的图片）拼接成一张图片",
                "join: puts the pictures of each subfolder (or the --list pictures) side by side "
                "or one above the other in one picture",
                false, true, joinOptions, runJoin},
    ToolCommand{"slice", "切片：把图片切成网格小图，并生成把它们拼回原图的 HTML 页面",
                "slice: cuts pictures into a grid of pieces, with an HTML page that puts them "
                "back together",
                false, false, sliceOptions, runSlice},
    ToolCommand{"png", "PNG 工具：缩放文件夹中的 PNG 图片，保存为 PNG 或更小的 PNG-8",
                "PNG tool: resizes the PNG pictures of a folder and saves them as PNG or as a "
                "smaller PNG-8",
                true, false, pngOptions, runPng},
};

}  // namespace

// Checks only kToolWords, not kTools.
bool isToolWord(std::string_view word) {
    for (std::string_view tool : kToolWords)
        if (word == tool)
            return true;
    return false;
}

// Linear search; nullptr when no tool has that name.
const ToolCommand* findToolCommand(std::string_view name) {
    for (const ToolCommand& tool : kTools)
        if (tool.name == name)
            return &tool;
    return nullptr;
}

std::span<const ToolCommand> toolCommands() {
    return kTools;
}

// With all three offers false, six of the nine rows remain.
std::vector<ToolCommandOption> toolCommandOptionsOf(const ToolCommand& tool) {
    std::vector<ToolCommandOption> options;
    for (const ToolCommandOption& option : toolCommandOptions()) {
        if (option.name == "--overwrite" && !tool.offersOverwrite)
            continue;
        if (option.name == "--list" && !tool.offersList)
            continue;
        if (option.name == "--keep-format" && !tool.offersKeepFormat)
            continue;
        options.push_back(option);
    }
    return options;
}

std::string toolUsageText(const ToolCommand& tool) {
    std::string text = "用法: rorazere-batch " +
                       toolCommandSynopsis(tool.name, tool.offersOverwrite, tool.offersList,
                                           tool.offersKeepFormat) +
                       "\n" + std::string(tool.summary) + "\n";
    for (const ToolCommandOption& option : toolCommandOptionsOf(tool)) {
        std::string head = "  " + std::string(option.name);
        if (!option.valueName.empty())
            head += " " + std::string(option.valueName);
        // Names pad to column 20, otherwise one space: "  --set NAME=VALUE" is 18 bytes and gets 2
        // spaces. Padding counts bytes, which works because the names are ASCII.
        if (head.size() < 20)
            head.resize(20, ' ');
        else
            head += ' ';
        text += head + std::string(option.text) + "\n";
    }
    text += tool.offersList ? "SOURCE 是文件夹（用 --list 时是图片文件）；几个 SOURCE "
                              "依次处理，保存到同一个文件夹。\n"
                            : "SOURCE 是文件夹；几个 SOURCE 依次处理，保存到同一个文件夹。\n";
    // toolOptionsHelp lists the NAME=VALUE options of this tool from its options builder.
    text += "可用 --set 设置的选项（NAME=可用的值）:\n" + toolOptionsHelp(tool.options());
    text += "退出码: 0 全部成功, 1 有图片处理失败或处理被中止, 2 没有开始处理\n";
    return text;
}

std::string toolListText() {
    std::string text =
        "\n工具: rorazere-batch TOOL [--set NAME=VALUE]... (--output DIR | --overwrite) "
        "[--list] [--recursive] [--jobs N] [--quiet] SOURCE...\n";
    for (const ToolCommand& tool : kTools) {
        std::string head = "  " + std::string(tool.name);
        // Pads to column 20; tool names here are at most seven characters.
        head.resize(20, ' ');
        text += head + std::string(tool.summary) + "\n";
    }
    text +=
        "  rorazere-batch TOOL --help 显示该工具的全部选项。名为工具名的文件夹请写成 ./convert。\n";
    return text;
}

int toolMain(const std::vector<std::string>& arguments, ConsoleChannel& channel) {
    // Reads the first word with no check, so arguments must not be empty.
    const std::string& word = arguments.front();
    const ToolCommand* tool = findToolCommand(word);
    if (tool == nullptr) {
        channel.line("这个版本的 rorazere-batch 还没有工具 " + word + "。");
        channel.line(toolListText());
        return kExitNothingStarted;
    }
    // The words after the tool name, which the parser expects.
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    ParsedToolCommandLine parsed = parseToolCommandLine(tool->name, tool->offersOverwrite, rest,
                                                        tool->offersList, tool->offersKeepFormat);
    if (parsed.helpRequested) {
        // Help goes to standard output with status 0; every other text goes through the channel.
        std::fputs(toolUsageText(*tool).c_str(), stdout);
        return kExitAllWritten;
    }
    if (!parsed.command) {
        channel.line(parsed.error);
        channel.line(toolUsageText(*tool));
        return kExitNothingStarted;
    }
    // Relative paths name what the user sees from where they stand; start-up
    // may change the working directory.
    ToolCommandLine command = *parsed.command;
    // Done before initProgramFolders and bringUpImageLibrary run.
    for (std::string& source : command.sources)
        source = absolutePath(source);
    if (!command.outputFolder.empty())
        command.outputFolder = absolutePath(command.outputFolder);

    // Either failure returns 2 before any tool runs.
    if (!initProgramFolders()) {
        channel.line("无法创建程序文件夹：" + ProgramFolder());
        return kExitNothingStarted;
    }
    if (!bringUpImageLibrary(DataFolder())) {
        channel.line(imageLibraryFailureText(ProgramFolder()));
        return kExitNothingStarted;
    }
    startReportingClient();
    ReportSender reports;
    // The sender is set only while the tool runs and cleared before the local `reports` is
    // destroyed at the end of this function.
    setProcessReportSender(&reports);
    const int status = tool->run(command, channel);
    setProcessReportSender(nullptr);
    return status;
}

}  // namespace rz
