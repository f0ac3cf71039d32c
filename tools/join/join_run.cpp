/*
 * Checks the join window's form, turns it into jobs, and joins and writes each job. checkJoinStart
 * runs its checks in a fixed order and stops at the first failure with a hint or message. It then
 * makes the output folder and yields one job for list mode, or one per folder from
 * joinGroupFolders. runJoinGroups plans every job first to choose its serial key, then has
 * runToolPictures call joinOne for each job. joinOne plans the join, refuses an oversized JPEG,
 * joins with joinPlanned and writes JPEG, PNG or PNG-8 under a numbered free name. Folder walks go
 * through LogOnlyChannel, so they only log.
 */
#include "tools/join/join_run.h"

#include "batch/folders.h"
#include "net/reports.h"
#include "services/ascii_text.h"
#include "services/file_system.h"
#include "tools/join/join_group.h"
#include "tools/source_formats.h"
#include "tools/tool_files.h"
#include "tools/tool_naming.h"
#include "tools/tool_output.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// Canvases above this many bytes of pixels (at the library's 8 bytes a pixel)
// are joined one at a time, so two large joins never share the memory budget.
constexpr long long kLargeCanvasBytes = 128LL * 1024 * 1024;

// Shows a balloon on the control's id and, when `focus` is set, also moves focus to that control.
void hint(UserChannel& channel, JoinControl control, const char* title, HintIcon icon,
          const char* text, bool focus) {
    channel.showBalloonHint(controlId(control), title, icon, text);
    if (focus)
        channel.focusControl(controlId(control));
}

// Builds a Failed result whose text the caller shows.
ToolPictureResult failed(std::string text) {
    ToolPictureResult result;
    result.status = ToolPictureStatus::Failed;
    result.failureText = std::move(text);
    return result;
}

// The width is tested first, so a canvas over the limit on both sides is logged for its width
// only. Log lines use \r\n breaks.
std::string oversizeLog(const JoinJob& job, long width, long height) {
    if (width > kJoinJpegLimit)
        return formatText(
            "拼接图片失败: %s\r\n拼接后的图片宽度: %ld 像素, 支持的最大JPG图片宽度: 65500 "
            "像素.\r\n请将拼接后生成的JPG图片宽度控制在 65500 像素内或选择保存为PNG格式.",
            job.folder.c_str(), width);
    return formatText(
        "拼接图片失败: %s\r\n拼接后的图片高度: %ld 像素, 支持的最大JPG图片高度: 65500 "
        "像素.\r\n请将拼接后生成的JPG图片高度控制在 65500 像素内或选择保存为PNG格式.",
        job.folder.c_str(), height);
}

// The message-box counterpart of oversizeLog, with the same width-first choice and \n breaks.
std::string oversizeBox(long width, long height) {
    if (width > kJoinJpegLimit)
        return formatText(
            "拼接图片失败: \n\n拼接后的图片宽度: %ld 像素, 支持的最大JPG图片宽度: 65500 "
            "像素.\n\n请将拼接后生成的JPG图片宽度控制在 65500 像素内或选择保存为PNG格式.",
            width);
    return formatText(
        "拼接图片失败: \n\n拼接后的图片高度: %ld 像素, 支持的最大JPG图片高度: 65500 "
        "像素.\n\n请将拼接后生成的JPG图片高度控制在 65500 像素内或选择保存为PNG格式.",
        height);
}

// The folder walks report through the information log only; they run in the
// check and on workers alike.
class LogOnlyChannel final : public UserChannel {
public:
    // Shows nothing and answers Ok, so a walk that asks a question always goes on.
    MessageAnswer showMessage(std::string_view, std::string_view, MessageIcon,
                              MessageButtons) override {
        return MessageAnswer::Ok;
    }
    void showBalloonHint(ControlId, std::string_view, HintIcon, std::string_view, bool) override {}
    void showTimedBalloonHint(ControlId, std::string_view, HintIcon, std::string_view, bool,
                              int) override {}
    void closeBalloonHints() override {}
    void focusControl(ControlId) override {}
    void scrollPanel(ScrollRequest) override {}
    // Qualified with rz:: because the member's own name would otherwise hide the free logInfo.
    void logInfo(std::string_view text) override { rz::logInfo(text); }
    void openFolder(const std::string&) override {}
    void revealFile(const std::string&) override {}
    void openWebPage(const std::string&) override {}
};

// List mode uses the list as given, duplicates included. Folder mode re-reads the folder on each
// call, so runJoinGroups and joinOne each read it.
std::vector<std::string> picturesOf(const JoinJob& job, const JoinSettings& settings) {
    return job.listMode ? job.pictures : joinFolderPictures(job.folder, settings.loadFormats);
}

}  // namespace

// If the source has subfolders but collecting them yields none, the source folder itself becomes
// the only group.
std::vector<std::string> joinGroupFolders(const std::string& sourceFolder) {
    PathList subfolders;
    LogOnlyChannel channel;
    if (hasSubfolder(sourceFolder))
        collectSubfolders(channel, sourceFolder, subfolders, false);
    if (subfolders.empty())
        subfolders.push_back(sourceFolder);
    return subfolders;
}

// Collects everything matching "*.*" and keeps the paths whose extension matches the ticked
// formats. Bits outside kJoinSourceFormats are masked off first.
std::vector<std::string> joinFolderPictures(const std::string& folder, int loadFormats) {
    PathList found;
    LogOnlyChannel channel;
    collectMatching(channel, folder, found, "*.*");
    std::vector<std::string> pictures;
    const int bits = loadFormats & kJoinSourceFormats;
    for (std::string& path : found)
        if (matchesSourceFormats(path, bits))
            pictures.push_back(std::move(path));
    return pictures;
}

std::optional<std::vector<JoinJob>> checkJoinStart(const JoinForm& form, UserChannel& channel) {
    const JoinSettings& s = form.settings;
    // sourceType 1 means the picture list; any other value is treated as folder mode.
    const bool listMode = s.sourceType == 1;
    const std::string source = withoutTrailingSlash(form.sourceFolder);
    if (!listMode) {
        if (source.empty()) {
            hint(channel, JoinControl::SourceButton, kSourceEmptyTitle, HintIcon::Warning,
                 kSourceEmptyText, true);
            return std::nullopt;
        }
        if (!folderExists(source)) {
            hint(channel, JoinControl::SourceButton, kSourceMissingTitle, HintIcon::Warning,
                 kSourceMissingText, true);
            return std::nullopt;
        }
        if ((s.loadFormats & kJoinSourceFormats) == 0) {
            hint(channel, JoinControl::JpgBox, "请选择", HintIcon::Warning,
                 "加载的图片类型至少选择一项", false);
            return std::nullopt;
        }
        // Only a folder without subfolders is checked for two pictures here. Subfolder groups with
        // fewer than two are left to joinOne, which returns NothingToDo for them.
        if (!hasSubfolder(source) && joinFolderPictures(source, s.loadFormats).size() < 2) {
            hint(channel, JoinControl::SourceButton, "请重新选择", HintIcon::Warning,
                 "没有可拼接的图片", false);
            channel.showMessage(
                formatText("文件夹 %s 中没有可拼接的图片，请重新选择。", source.c_str()), "提示",
                MessageIcon::Warning);
            return std::nullopt;
        }
    } else if (form.pictureList.size() < 2) {
        hint(channel, JoinControl::AddButton, "请先添加图片", HintIcon::Warning,
             "图片数量不能少于2张", true);
        return std::nullopt;
    }
    const std::string output = withoutTrailingSlash(form.outputFolder);
    if (output.empty()) {
        hint(channel, JoinControl::OutputButton, "请选择", HintIcon::Warning,
             "请选择图片拼接后保存到的位置", false);
        return std::nullopt;
    }
    // createToolFolder returns a non-zero error code on failure, and that code is shown in the
    // message.
    if (int error = createToolFolder(output)) {
        channel.showMessage(formatText("创建文件夹 %s 失败，错误码：%d", output.c_str(), error),
                            "错误", MessageIcon::Error);
        return std::nullopt;
    }
    // The size field is checked only under the custom rule: it must not be empty, and its value
    // must be at least 1.
    if (s.sizeRule == static_cast<int>(JoinSizeRule::Custom)) {
        if (s.customSize.empty()) {
            hint(channel, JoinControl::CustomSizeField, "请输入", HintIcon::Warning, "这里不能为空",
                 true);
            return std::nullopt;
        }
        if (fieldValue(s.customSize) < 1) {
            hint(channel, JoinControl::CustomSizeField, "输入错误", HintIcon::Error,
                 "这里不能小于1", true);
            return std::nullopt;
        }
    }
    std::vector<JoinJob> jobs;
    if (listMode) {
        // List mode yields one job carrying the whole picture list.
        jobs.push_back({true, {}, form.pictureList, output});
        return jobs;
    }
    for (std::string& folder : joinGroupFolders(source))
        jobs.push_back({false, std::move(folder), {}, output});
    return jobs;
}

std::string joinCandidateName(const JoinJob& job, const JoinSettings& settings) {
    const std::string extension = settings.toJpg() ? ".jpg" : ".png";
    if (job.listMode) {
        // An empty list gives an empty base, so the name is just the suffix and the extension.
        const std::string first = job.pictures.empty() ? std::string() : job.pictures.front();
        return job.outputFolder + "/" + withoutLastExtension(fileNamePart(first)) + "_拼接后" +
               extension;
    }
    // For example, folder "/in/shoes/" loses its slash and gives "<output>/shoes.jpg". A root
    // folder whose name is empty or "/" is named "a" instead.
    std::string name = fileNamePart(withoutTrailingSlash(job.folder));
    if (name.empty() || name == "/")
        name = "a";
    return job.outputFolder + "/" + name + extension;
}

ToolPictureResult joinOne(const JoinJob& job, const JoinSettings& s) {
    const std::vector<std::string> pictures = picturesOf(job, s);
    // Fewer than two pictures is NothingToDo rather than a failure, so the run goes on.
    if (pictures.size() < 2) {
        ToolPictureResult none;
        none.status = ToolPictureStatus::NothingToDo;
        return none;
    }
    const JoinPlan plan = planJoin(pictures, s);
    // Checked on the measured canvas, before any pixel is allocated.
    if (s.toJpg() && (plan.canvasWidth > kJoinJpegLimit || plan.canvasHeight > kJoinJpegLimit)) {
        // In list mode the oversize ends the run with a box. In folder mode it is logged, and an
        // empty result lets the other groups go on.
        if (job.listMode)
            return failed(oversizeBox(plan.canvasWidth, plan.canvasHeight));
        logInfo(oversizeLog(job, plan.canvasWidth, plan.canvasHeight));
        return {};
    }
    const bool transparent = !s.toJpg() && s.keepTransparency;
    // Transparent PNG output joins on "none" so that alpha survives; everything else is joined on
    // white.
    MagickWandPtr joined = joinPlanned(plan, transparent ? "none" : "#ffffff");
    if (!joined) {
        logInfo(job.listMode
                    ? std::string("注意: 没有获取到拼接后的图片数据.")
                    : formatText("文件夹中没有找到需要拼接的图片:\r\n%s", job.folder.c_str()));
        return {};
    }
    MagickWand* w = joined.get();
    const std::string extension = s.toJpg() ? ".jpg" : ".png";
    // The candidate name is passed through chooseToolOutputName, which picks the final name from
    // it.
    const std::string target = chooseToolOutputName(joinCandidateName(job, s), extension);
    std::optional<std::string> failure;
    if (s.toJpg()) {
        // JPEG has no alpha, so the channel is switched off before compression and quality are
        // set.
        MagickSetImageAlphaChannel(w, DeactivateAlphaChannel);
        MagickSetImageCompression(w, JPEGCompression);
        MagickSetImageCompressionQuality(w, static_cast<size_t>(s.quality));
        MagickSetImageFormat(w, "JPEG");
        failure = writePictureFile(w, target);
    } else {
        // Without kept transparency, PNG alpha is switched off too, so the white joined background
        // is written opaque.
        if (!transparent)
            MagickSetImageAlphaChannel(w, DeactivateAlphaChannel);
        MagickSetImageFormat(w, "PNG");
        // PNG-8 is written through writeToolPng8 with the chosen colour count; other PNG output is
        // written as it stands.
        failure = s.png8 ? writeToolPng8(w, s.colours, target) : writePictureFile(w, target);
    }
    if (failure)
        return failed(std::move(*failure));
    ToolPictureResult result;
    result.status = ToolPictureStatus::Written;
    result.output = target;
    return result;
}

PictureRunOutcome runJoinGroups(const std::vector<JoinJob>& jobs, const JoinSettings& settings,
                                int workers, ToolProgress& progress, std::stop_token stop) {
    // Tells the reporting service the number of jobs before any job is planned.
    reportRunStart("join", static_cast<long>(jobs.size()));
    ToolRunOptions run;
    run.workers = workers;
    for (const JoinJob& job : jobs) {
        // Large canvases share one key and so go one at a time; the rest are
        // keyed by their name, which could collide.
        JoinPlan plan;
        {
            // The group's own run logs what its headers say; not twice.
            ScopedLogCapture quiet;
            plan = planJoin(picturesOf(job, settings), settings);
        }
        // Estimated at 8 bytes a pixel. A 4000 x 4200 canvas is 134,400,000 bytes, which is over
        // 134,217,728 and so runs alone; a 4000 x 4000 canvas, at 128,000,000 bytes, is keyed by
        // its name.
        const long long bytes = 8LL * plan.canvasWidth * plan.canvasHeight;
        run.serialKeys.push_back(bytes > kLargeCanvasBytes
                                     ? std::string("\n large canvas")
                                     : toolNameCollisionKey(joinCandidateName(job, settings)));
    }
    // serialKeys holds one key per job in job order. The lambda captures settings by reference, so
    // settings must stay alive until runToolPictures returns.
    return runToolPictures(
        jobs, run, [&settings](const JoinJob& job) { return joinOne(job, settings); }, progress,
        std::move(stop));
}

}  // namespace rz
