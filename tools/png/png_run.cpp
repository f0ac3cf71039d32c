/*
 * Runs the PNG tool. checkPngStart validates the window's form, pngRunSettings derives the
 * settings a run uses, gatherPngFiles collects the *.png sources, and runPngPictures hands each
 * file to processPngPicture on the shared picture runner. pngCandidateName builds the output
 * names, and pngNameKey gives the runner a key per file so that pictures aiming at one output name
 * are not processed at once. An unreadable source is logged and left without output, while a
 * failed write returns the error text that ends the run.
 */
#include "tools/png/png_run.h"

#include <charconv>

#include "batch/folders.h"
#include "core/pipeline/resize.h"
#include "net/reports.h"
#include "services/ascii_text.h"
#include "services/file_system.h"
#include "services/picture_reading.h"
#include "tools/tool_naming.h"
#include "tools/tool_output.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// The field holds at most four digits; anything else reads as 0.
int fieldNumber(std::string_view text) {
    int n = 0;
    // from_chars stops at the first non-digit and reports an error on an empty field or on
    // overflow. Only text it consumes fully counts, so "12a", "" or a number past int all read 0.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end == text.data() + text.size() ? n : 0;
}

ResizeDirection directionOf(int mode) {
    switch (mode) {
        case 1:
            return ResizeDirection::EnlargeOnly;
        case 2:
            return ResizeDirection::Both;
        default:
            return ResizeDirection::ShrinkOnly;
    }
}

}  // namespace

bool checkPngStart(const PngToolForm& form, UserChannel& channel) {
    const auto source = controlId(PngControl::SourceButton);
    if (form.sourceFolder.empty()) {
        channel.showBalloonHint(source, kSourceEmptyTitle, HintIcon::Warning, kSourceEmptyText);
        channel.focusControl(source);
        return false;
    }
    if (!folderExists(form.sourceFolder)) {
        channel.showBalloonHint(source, kSourceMissingTitle, HintIcon::Warning, kSourceMissingText);
        channel.focusControl(source);
        return false;
    }
    // The length field is checked only while resizing is on. An empty field gets its own hint;
    // anything else that reads below 1, such as "0", gets the second one.
    if (form.settings.resize) {
        const auto field = controlId(PngControl::TargetLength);
        if (form.targetLengthText.empty()) {
            channel.showBalloonHint(field, "请输入", HintIcon::Warning, "这里不能为空");
            channel.focusControl(field);
            return false;
        }
        if (fieldNumber(form.targetLengthText) < 1) {
            channel.showBalloonHint(field, "输入错误", HintIcon::Error, "这里不能小于1");
            channel.focusControl(field);
            return false;
        }
    }
    // Unlike the hints above, this one moves no focus.
    if (!form.saveToFolder && !form.overwrite) {
        channel.showBalloonHint(controlId(PngControl::SaveToFolderRadio), "请选择",
                                HintIcon::Warning, "请选择图片处理后保存的方式");
        return false;
    }
    return true;
}

PngToolSettings pngRunSettings(const PngToolForm& form) {
    PngToolSettings settings = form.settings;
    // The typed text replaces form.settings.targetLength. When resizing is off, the reset below
    // clears it again.
    settings.targetLength = fieldNumber(form.targetLengthText);
    if (!settings.resize) {
        settings.keepRatio = 1;
        settings.resizeMode = 0;
        settings.resizeSide = 0;
        settings.targetLength = 0;
    }
    return settings;
}

ToolFilesOutcome gatherPngFiles(const PngToolForm& form, UserChannel& channel, std::stop_token stop,
                                std::vector<ToolFile>& files) {
    ToolFileQuery query;
    query.sourceFolder = form.sourceFolder;
    query.includeSubfolders = form.includeSubfolders;
    query.pattern = "*.png";
    // In overwrite mode an empty output folder is passed to the gathering. processPngPicture and
    // pngNameKey treat a file with an empty outputFolder as overwrite.
    query.outputFolder = form.overwrite ? std::string() : form.outputFolder;
    return gatherToolFiles(channel, query, std::move(stop), files);
}

std::string pngCandidateName(const ToolFile& file) {
    return file.outputFolder + "/" + withoutLastExtension(fileNamePart(file.source)) + ".png";
}

std::string pngNameKey(const ToolFile& file) {
    // Over the sources every picture has its own name: nothing waits.
    return file.outputFolder.empty() ? std::string() : toolNameCollisionKey(pngCandidateName(file));
}

ToolPictureResult processPngPicture(const ToolFile& file, const PngToolSettings& settings) {
    ToolPictureResult result;
    const bool overwrite = file.outputFolder.empty();
    MagickWandPtr wand = firstImageOnly(openPicture(file.source));
    if (!wand) {
        // An unreadable source is only logged; the result goes back with no output set, and the
        // run goes on.
        logInfo(formatText(kReadFailedLog, file.source.c_str()));
        return result;
    }
    MagickWand* w = wand.get();
    const std::string format = pictureFormatName(w);
    // A length of 0 means the field was empty or unreadable, or resizing is off, so no resize is
    // attempted.
    if (settings.resize && settings.targetLength > 0)
        resizeByPixels(w, directionOf(settings.resizeMode),
                       settings.resizeSide == 1 ? ResizeSide::Height : ResizeSide::Width,
                       settings.targetLength, settings.keepRatio != 0);
    // With transparency dropped, BMP sources have their alpha channel switched off outright. Any
    // alpha that still remains is flattened onto white, with the flag set true for PNG and PSD
    // sources.
    if (!settings.keepTransparency) {
        if (format.starts_with("BMP"))
            MagickSetImageAlphaChannel(w, DeactivateAlphaChannel);
        if (hasAlpha(w))
            layOnWhite(w, format == "PNG" || format == "PSD");
    }

    // In overwrite mode the source path itself is the output, so the file keeps its own name even
    // when its extension is not lower-case .png. Otherwise chooseToolOutputName starts from the
    // candidate name.
    result.output = overwrite ? file.source : chooseToolOutputName(pngCandidateName(file), ".png");
    // The format is set to PNG before either writer runs, so sources of other formats are encoded
    // as PNG.
    MagickSetImageFormat(w, "PNG");
    std::optional<std::string> failure = settings.png8
                                             ? writeToolPng8(w, settings.colours, result.output)
                                             : writePictureFile(w, result.output);
    if (failure) {
        result.status = ToolPictureStatus::Failed;
        result.failureText = std::move(*failure);
        return result;
    }
    result.status = ToolPictureStatus::Written;
    return result;
}

PictureRunOutcome runPngPictures(const std::vector<ToolFile>& files,
                                 const PngToolSettings& settings, int workers,
                                 ToolProgress& progress, std::stop_token stop) {
    reportRunStart("png", static_cast<long>(files.size()));
    ToolRunOptions run;
    run.workers = workers;
    // There is one key per file, in the same order as files. Overwrite files get an empty key.
    for (const ToolFile& file : files)
        run.serialKeys.push_back(pngNameKey(file));
    return runToolPictures(
        files, run, [&settings](const ToolFile& file) { return processPngPicture(file, settings); },
        progress, std::move(stop));
}

}  // namespace rz
