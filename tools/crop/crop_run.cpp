/*
 * Runs the crop tool over a batch. checkCropStart checks the form in a fixed order and builds the
 * job list, cropOutputOf turns the form into the output settings every job shares, and
 * runCropPictures hands each job to cropOne on several workers. cropOne reads and cuts one picture
 * through cropPicture, then either writes it back in its own format or converts it to the chosen
 * JPG or PNG. It writes either to a numbered name in the output folder or over the source. A
 * failed check shows a balloon hint on the control concerned and stops the start.
 */
#include "tools/crop/crop_run.h"

#include <algorithm>

#include "batch/folders.h"
#include "net/reports.h"
#include "services/ascii_text.h"
#include "services/colour_space.h"
#include "services/file_system.h"
#include "tools/crop/crop_picture.h"
#include "tools/source_formats.h"
#include "tools/tool_naming.h"
#include "tools/tool_output.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// Shows a warning balloon on the control. Focus moves there only when asked, so some hints, such
// as the format box and the save-mode radio, leave focus where it was.
void hint(UserChannel& channel, CropControl control, const char* title, const char* text,
          bool focus) {
    channel.showBalloonHint(controlId(control), title, HintIcon::Warning, text);
    if (focus)
        channel.focusControl(controlId(control));
}

// The checks of the fields of the chosen crop rule; false after a hint.
bool checkRule(const CropSettings& s, UserChannel& channel) {
    // Fixed size and percentage each need at least one of width and height filled in.
    switch (static_cast<CropMode>(s.mode)) {
        case CropMode::FixedSize:
            if (s.fixedWidth.empty() && s.fixedHeight.empty()) {
                hint(channel, CropControl::FixedWidth, "请输入", "宽与高至少填写一项", true);
                return false;
            }
            return true;
        case CropMode::Percentage:
            if (s.percentWidth.empty() && s.percentHeight.empty()) {
                hint(channel, CropControl::PercentWidth, "请输入", "宽与高至少填写一项", true);
                return false;
            }
            return true;
        case CropMode::AspectRatio:
            // Both ratio terms must be filled in and be at least 1, with width checked first. The
            // first failing term gets the hint and ends the check.
            for (auto [text, control] : {std::pair{&s.ratioWidth, CropControl::RatioWidth},
                                         std::pair{&s.ratioHeight, CropControl::RatioHeight}}) {
                if (text->empty()) {
                    hint(channel, control, "请输入", "这里不能为空", true);
                    return false;
                }
                if (fieldValue(*text) < 1) {
                    hint(channel, control, "请重新输入", "这里不能小于 1", true);
                    return false;
                }
            }
            return true;
        case CropMode::Margins:
            break;
    }
    // Only the four fields of the chosen unit count. Any mode value outside the enum also reaches
    // this margins check, as it does in computeCropRect.
    const bool percent = s.marginUnit == 1;
    const bool allEmpty = percent ? s.percentLeft.empty() && s.percentRight.empty() &&
                                        s.percentTop.empty() && s.percentBottom.empty()
                                  : s.pixelLeft.empty() && s.pixelRight.empty() &&
                                        s.pixelTop.empty() && s.pixelBottom.empty();
    if (allEmpty) {
        hint(channel, percent ? CropControl::PercentLeft : CropControl::PixelLeft, "请输入",
             "左、右、上、下至少填写一项", true);
        return false;
    }
    return true;
}

// True whenever the picture is written back in its source format rather than converted.
bool isOwnFormatWrite(const CropOutput& output) {
    return output.overwrite || output.keepFormat;
}

std::string nameWithoutExtension(const std::string& path) {
    return withoutLastExtension(fileNamePart(path));
}

}  // namespace

std::optional<std::vector<ToolFile>> checkCropStart(const CropForm& form, UserChannel& channel,
                                                    std::stop_token stop,
                                                    ToolFilesOutcome* walked) {
    // The checks stop at the first failure, in this order: source, crop rule, save mode, output
    // folder, and then making that folder.
    const bool listMode = form.settings.sourceType == 1;
    if (!listMode) {
        if (form.sourceFolder.empty()) {
            hint(channel, CropControl::SourceButton, kSourceEmptyTitle, kSourceEmptyText, true);
            return std::nullopt;
        }
        if (!folderExists(form.sourceFolder)) {
            hint(channel, CropControl::SourceButton, kSourceMissingTitle, kSourceMissingText, true);
            return std::nullopt;
        }
        // Only the bits the crop tool offers count, and having none of them set blocks the start.
        if ((form.settings.loadFormats & kCropSourceFormats) == 0) {
            hint(channel, CropControl::JpgBox, "请选择", "加载的图片类型至少选择一项", false);
            return std::nullopt;
        }
    } else if (form.pictureList.empty()) {
        hint(channel, CropControl::AddButton, "请先添加图片", "当前源图片列表为空", true);
        return std::nullopt;
    }
    if (!checkRule(form.settings, channel))
        return std::nullopt;
    if (form.saveMode == CropSaveMode::None) {
        hint(channel, CropControl::SaveToFolderRadio, "请选择", "请选择图片处理后保存的方式",
             false);
        return std::nullopt;
    }
    const bool toFolder = form.saveMode == CropSaveMode::ToFolder;
    if (toFolder && form.outputFolder.empty()) {
        hint(channel, CropControl::OutputButton, "请选择", "请选择图片处理后保存到的位置", false);
        return std::nullopt;
    }
    // In overwrite mode the output folder stays empty, and every job carries that empty folder.
    const std::string output = toFolder ? withoutTrailingSlash(form.outputFolder) : std::string();
    if (toFolder) {
        // A nonzero error code from making the folder is shown with its code in a message box, and
        // no pictures are gathered.
        if (int error = createToolFolder(output)) {
            channel.showMessage(formatText("创建文件夹 %s 失败，错误码：%d", output.c_str(), error),
                                "错误", MessageIcon::Error);
            return std::nullopt;
        }
    }

    std::vector<ToolFile> jobs;
    if (listMode) {
        for (const std::string& path : form.pictureList)
            jobs.push_back({path, output});
        return jobs;
    }
    ToolFileQuery query;
    query.sourceFolder = form.sourceFolder;
    query.includeSubfolders = form.includeSubfolders;
    query.pattern = "*.*";
    const int bits = form.settings.loadFormats & kCropSourceFormats;
    // Captures the masked bits by value, while the nothingFound callback below holds a reference
    // to the form, which outlives the gather call here.
    query.accept = [bits](std::string_view path) { return matchesSourceFormats(path, bits); };
    query.outputFolder = output;
    query.nothingFound = [&form](UserChannel& ch) {
        hint(ch, CropControl::SourceButton, "请重新选择", "没有可裁剪的图片", false);
        ch.showMessage(
            formatText("文件夹 %s 中没有可裁剪的图片，请重新选择。", form.sourceFolder.c_str()),
            "提示", MessageIcon::Warning);
    };
    // Any outcome other than Ready blocks the start. When `walked` is given it receives the
    // outcome either way.
    const ToolFilesOutcome outcome = gatherToolFiles(channel, query, std::move(stop), jobs);
    if (walked)
        *walked = outcome;
    if (outcome != ToolFilesOutcome::Ready)
        return std::nullopt;
    return jobs;
}

CropOutput cropOutputOf(const CropForm& form) {
    CropOutput output;
    output.settings = form.settings;
    output.overwrite = form.saveMode == CropSaveMode::Overwrite;
    // Keep-format applies only outside overwrite mode. An overwrite still writes in its own format
    // through isOwnFormatWrite.
    output.keepFormat = !output.overwrite && form.keepFormat;
    return output;
}

// Without keep-format the extension follows the output format: ".png" only when the format is
// "PNG", and ".jpg" for any other value. With keep-format the source's last extension is reused
// with its case, so photo.JPEG gives ".JPEG". A name with no dot falls back to the chosen
// extension.
std::string cropExtension(const ToolFile& job, const CropOutput& output) {
    const std::string chosen = output.settings.toJpg() ? ".jpg" : ".png";
    if (!output.keepFormat)
        return chosen;
    const std::string name = fileNamePart(job.source);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? chosen : name.substr(dot);
}

std::string cropCandidateName(const ToolFile& job, const CropOutput& output) {
    // For example, source a/photo.png with output folder out and JPG output gives out/photo.jpg.
    return job.outputFolder + "/" + nameWithoutExtension(job.source) + cropExtension(job, output);
}

ToolPictureResult cropOne(const ToolFile& job, const CropOutput& output) {
    ToolPictureResult result;
    // In overwrite mode the source path is the target, and no numbering happens.
    const std::string extension = output.overwrite ? std::string() : cropExtension(job, output);
    const std::string target =
        output.overwrite ? job.source
                         : chooseToolOutputName(cropCandidateName(job, output), extension);
    // What was read, so that a file another program put there meanwhile is not
    // replaced by the old picture's crop.
    const std::optional<FileIdentity> read =
        output.overwrite ? identityOf(job.source) : std::nullopt;
    MagickWandPtr picture = cropPicture(job.source, output.settings);
    // An unreadable picture returns the result untouched.
    if (!picture)
        return result;
    MagickWand* w = picture.get();
    const std::string format = pictureFormatName(w);

    std::optional<std::string> failure;
    if (isOwnFormatWrite(output)) {
        // Written again in its own format; a JPEG loses as little as it can.
        if (format == "JPEG") {
            MagickSetImageCompression(w, JPEGCompression);
            MagickSetImageCompressionQuality(w, 100);
        }
        // Overwrite goes through replaceToolSource with the identity taken before reading.
        // LeftAlone returns the untouched result, like an unreadable picture, while Failed keeps
        // the text for the failure result.
        if (output.overwrite) {
            std::string text;
            switch (replaceToolSource(w, target, read, text)) {
                case SourceReplace::Replaced:
                    break;
                case SourceReplace::LeftAlone:
                    return result;
                case SourceReplace::Failed:
                    failure = std::move(text);
                    break;
            }
        } else {
            failure = writePictureFile(w, target);
        }
    } else {
        const CropSettings& s = output.settings;
        // Flattening happens when writing JPG or when transparency is off. A BMP's alpha is
        // switched off first, then any alpha still present is laid on white.
        if (s.toJpg() || !s.keepTransparency) {
            if (format.starts_with("BMP"))
                MagickSetImageAlphaChannel(w, DeactivateAlphaChannel);
            if (hasAlpha(w))
                layOnWhite(w, format == "PNG" || format == "PSD");
        }
        // PNG-8 applies only to PNG output and uses the stored colour count.
        if (!s.toJpg() && s.png8) {
            failure = writeToolPng8(w, s.colours, target);
        } else if (!s.toJpg()) {
            MagickSetImageFormat(w, "PNG");
            failure = writePictureFile(w, target);
        } else {
            // A CMYK picture is turned into sRGB before the JPEG write, which uses the quality
            // setting.
            if (isCmyk(w))
                makeSrgb(w);
            MagickSetImageFormat(w, "JPEG");
            MagickSetImageCompression(w, JPEGCompression);
            MagickSetImageCompressionQuality(w, static_cast<size_t>(s.quality));
            failure = writePictureFile(w, target);
        }
    }
    // Any failure text marks the result Failed, and only success sets the output path.
    if (failure) {
        result.status = ToolPictureStatus::Failed;
        result.failureText = std::move(*failure);
        return result;
    }
    result.status = ToolPictureStatus::Written;
    result.output = target;
    return result;
}

PictureRunOutcome runCropPictures(const std::vector<ToolFile>& jobs, const CropOutput& output,
                                  int workers, ToolProgress& progress, std::stop_token stop) {
    // The run size is reported before any picture starts.
    reportRunStart("crop", static_cast<long>(jobs.size()));
    ToolRunOptions run;
    run.workers = workers;
    // Overwriting touches only each picture's own file; names chosen in an
    // output folder could collide and go one at a time per name.
    if (!output.overwrite)
        for (const ToolFile& job : jobs)
            run.serialKeys.push_back(toolNameCollisionKey(cropCandidateName(job, output)));
    // The keys built above come from names before numbering. For example, a/x.png and b/x.gif
    // cropped into one folder as JPG both offer out/x.jpg, so they share a key.
    return runToolPictures(
        jobs, run, [&output](const ToolFile& job) { return cropOne(job, output); }, progress,
        std::move(stop));
}

bool addToPictureList(std::vector<std::string>& list, const std::string& path) {
    // The comparison is exact string equality, so paths that differ only in case or separators are
    // both added.
    if (std::find(list.begin(), list.end(), path) != list.end())
        return false;
    list.push_back(path);
    return true;
}

bool isListPictureName(std::string_view path) {
    // Only the text after the last dot counts, lowered in ASCII. So x.JPEG passes, while x.jpg.txt
    // and a name with no dot do not.
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string ending = lowerAscii(path.substr(dot));
    return ending == ".jpg" || ending == ".jpeg" || ending == ".png" || ending == ".gif" ||
           ending == ".bmp";
}

}  // namespace rz
