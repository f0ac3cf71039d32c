/*
 * Runs the format conversion tool. checkConvertStart validates the form and reports problems as
 * balloon hints. gatherConvertFiles collects the sources whose endings match the ticked format
 * bits. runConvertPictures hands each file to convertPicture through runToolPictures, passing one
 * name collision key per file as serialKeys. Each picture is read from its first frame only, made
 * sRGB if it is CMYK, laid on white when its alpha cannot be kept, given 72 dpi when it has no
 * resolution, and written as JPEG, PNG or palette PNG-8.
 */
#include "tools/convert/convert_run.h"

#include "batch/folders.h"
#include "net/reports.h"
#include "services/ascii_text.h"
#include "services/colour_space.h"
#include "services/file_system.h"
#include "services/picture_reading.h"
#include "tools/source_formats.h"
#include "tools/tool_naming.h"
#include "tools/tool_output.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

std::string targetExtension(const ConvertOptions& options) {
    // Any format other than "PNG" counts as JPEG output.
    return options.toJpg() ? ".jpg" : ".png";
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    // A text shorter than the ending never matches; otherwise its last ending.size() characters
    // are compared regardless of ASCII case.
    return text.size() >= ending.size() &&
           equalsIgnoringAsciiCase(text.substr(text.size() - ending.size()), ending);
}

// A JPEG is never written at a higher quality than it had; its own quality is
// kept when the slider asks for more. A source whose quality the library could
// not tell gets the slider's.
void setJpegQuality(MagickWand* wand, bool sourceIsJpeg, int sliderQuality) {
    // own is 0 for non-JPEG sources. With slider 90 and own 75, 75 is kept. With slider 60, 60 is
    // used. With own 0, the slider always wins.
    const size_t own = sourceIsJpeg ? MagickGetImageCompressionQuality(wand) : 0;
    MagickSetImageCompression(wand, JPEGCompression);
    if (own == 0 || static_cast<size_t>(sliderQuality) < own)
        MagickSetImageCompressionQuality(wand, static_cast<size_t>(sliderQuality));
    else
        MagickSetImageCompressionQuality(wand, own);
}

}  // namespace

// The checks run in order: an empty source (hint, plus focus on the button), a missing folder,
// then no format ticked. The first failure returns false.
bool checkConvertStart(const ConvertForm& form, UserChannel& channel) {
    const auto source = controlId(ConvertControl::SourceButton);
    if (form.sourceFolder.empty()) {
        channel.showBalloonHint(source, kSourceEmptyTitle, HintIcon::Warning, kSourceEmptyText);
        channel.focusControl(source);
        return false;
    }
    if (!folderExists(form.sourceFolder)) {
        channel.showBalloonHint(source, kSourceMissingTitle, HintIcon::Warning, kSourceMissingText);
        return false;
    }
    if (form.options.loadFormats == 0) {
        channel.showBalloonHint(controlId(ConvertControl::SourceFormatsLabel), "请选择",
                                HintIcon::Warning, "原格式请至少选择一项");
        return false;
    }
    return true;
}

ToolFilesOutcome gatherConvertFiles(const ConvertForm& form, UserChannel& channel,
                                    std::stop_token stop, std::vector<ToolFile>& files) {
    ToolFileQuery query;
    query.sourceFolder = form.sourceFolder;
    query.includeSubfolders = form.includeSubfolders;
    query.pattern = "*.*";
    const int bits = form.options.loadFormats;
    // The bits are copied into the lambda, so the filter does not refer to the form.
    query.accept = [bits](std::string_view path) { return matchesSourceFormats(path, bits); };
    query.outputFolder = form.outputFolder;
    return gatherToolFiles(channel, query, std::move(stop), files);
}

// With keepExtension on, "123.bmp" becomes "123.bmp.jpg", while "a.JPG" already ends in ".jpg" and
// stays "a.JPG". With it off, the last extension is replaced, so "123.bmp" becomes "123.jpg".
std::string convertCandidateName(const ToolFile& file, const ConvertOptions& options) {
    const std::string extension = targetExtension(options);
    const std::string name = fileNamePart(file.source);
    if (options.keepExtension) {
        if (endsWithIgnoringCase(name, extension))
            return file.outputFolder + "/" + name;
        return file.outputFolder + "/" + name + extension;
    }
    return file.outputFolder + "/" + withoutLastExtension(name) + extension;
}

std::string convertNameKey(const ToolFile& file, const ConvertOptions& options) {
    return toolNameCollisionKey(convertCandidateName(file, options));
}

ToolPictureResult convertPicture(const ToolFile& file, const ConvertOptions& options) {
    ToolPictureResult result;
    MagickWandPtr wand = firstImageOnly(openPicture(file.source));
    if (!wand) {
        // A picture that cannot be opened is logged and returned without an output name.
        logInfo(formatText(kReadFailedLog, file.source.c_str()));
        return result;
    }
    MagickWand* w = wand.get();
    double xResolution = 0, yResolution = 0;
    // The resolution is read before any change, so the 72 dpi fallback applies only when the
    // source had none.
    MagickGetImageResolution(w, &xResolution, &yResolution);
    const std::string format = pictureFormatName(w);

    if (format.starts_with("BMP")) {
        // BMP alpha is switched off first, because the channel can still hold transparency that
        // laying on white must not bring back.
        MagickSetImageAlphaChannel(w, DeactivateAlphaChannel);
        layOnWhite(w, false);
    }
    if (isCmyk(w))
        makeSrgb(w);
    // Only JPEG output, or PNG output without transparency, flattens a picture that has alpha. PNG
    // and PSD sources also have their alpha channel switched off.
    if ((options.toJpg() || !options.keepTransparency) && hasAlpha(w))
        layOnWhite(w, format == "PNG" || format == "PSD");

    const std::string extension = targetExtension(options);
    // The candidate name is passed together with its extension to chooseToolOutputName.
    result.output = chooseToolOutputName(convertCandidateName(file, options), extension);

    if (xResolution == 0 && yResolution == 0) {
        MagickSetImageUnits(w, PixelsPerInchResolution);
        MagickSetImageResolution(w, 72, 72);
    }

    std::optional<std::string> failure;
    if (!options.toJpg()) {
        MagickSetImageFormat(w, "PNG");
        if (options.png8) {
            // A HEIC source whose colour space is neither RGB nor sRGB is moved to sRGB before it
            // is reduced to the palette.
            if (format == "HEIC") {
                const ColorspaceType space = MagickGetImageColorspace(w);
                if (space != RGBColorspace && space != sRGBColorspace)
                    MagickTransformImageColorspace(w, sRGBColorspace);
            }
            failure = writeToolPng8(w, options.colours, result.output);
        } else {
            failure = writePictureFile(w, result.output);
        }
    } else {
        MagickSetImageFormat(w, "JPEG");
        setJpegQuality(w, format == "JPEG", options.quality);
        failure = writePictureFile(w, result.output);
    }
    // The writer's failure text travels with the Failed status.
    if (failure) {
        result.status = ToolPictureStatus::Failed;
        result.failureText = std::move(*failure);
        return result;
    }
    result.status = ToolPictureStatus::Written;
    return result;
}

PictureRunOutcome runConvertPictures(const std::vector<ToolFile>& files,
                                     const ConvertOptions& options, int workers,
                                     ToolProgress& progress, std::stop_token stop) {
    reportRunStart("convert", static_cast<long>(files.size()));
    ToolRunOptions run;
    run.workers = workers;
    // One key per file, in the same order as files.
    for (const ToolFile& file : files)
        run.serialKeys.push_back(convertNameKey(file, options));
    return runToolPictures(
        files, run, [&options](const ToolFile& file) { return convertPicture(file, options); },
        progress, std::move(stop));
}

}  // namespace rz
