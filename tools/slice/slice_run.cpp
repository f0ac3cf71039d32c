/*
 * Runs the slice tool. checkSliceStart validates the form with balloon hints, gatherSliceFiles
 * collects sources of the chosen formats, and runSlicePictures hands each one to sliceOne on the
 * shared picture runner. sliceOne makes a folder named after the picture and cuts the picture into
 * a grid from the two divisions. It writes each piece as JPEG or PNG with the source's resolution,
 * then optionally writes an HTML page that reassembles the grid. Failures that end the run return
 * error box text, while an unreadable source is only logged.
 */
#include "tools/slice/slice_run.h"

#include <cerrno>

#include "batch/folders.h"
#include "batch/png8.h"
#include "net/reports.h"
#include "services/ascii_text.h"
#include "services/file_system.h"
#include "services/picture_reading.h"
#include "tools/normalize_resolution.h"
#include "tools/slice/slice_grid.h"
#include "tools/slice/slice_page.h"
#include "tools/source_formats.h"
#include "tools/tool_naming.h"
#include "tools/tool_output.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// The checks of one division; false after a hint.
bool checkDivision(bool byPixels, const std::string& count, const std::string& pixels,
                   SliceControl countField, SliceControl pixelsField, UserChannel& channel) {
    // Only the field that the division uses is checked; the other field may hold anything.
    const std::string& text = byPixels ? pixels : count;
    const auto field = controlId(byPixels ? pixelsField : countField);
    if (text.empty()) {
        channel.showBalloonHint(field, "请输入", HintIcon::Warning, "这里不能为空");
        channel.focusControl(field);
        return false;
    }
    if (fieldValue(text) < 1) {
        channel.showBalloonHint(field, "输入错误", HintIcon::Error, "这里不能小于1");
        channel.focusControl(field);
        return false;
    }
    return true;
}

ToolPictureResult failed(std::string text) {
    ToolPictureResult result;
    result.status = ToolPictureStatus::Failed;
    result.failureText = std::move(text);
    return result;
}

// Replaces the picture by its palette form, so every piece is cut from the
// same quantised pixels and they share one palette.
bool quantiseWhole(MagickWandPtr& picture, int colours) {
    // The format is set to PNG before the palette data is made. The data is read back into a new
    // wand, which replaces the picture only when both steps succeed.
    MagickSetImageFormat(picture.get(), "PNG");
    Png8Data data;
    if (!getPng8Data(picture.get(), static_cast<unsigned>(colours), data))
        return false;
    MagickWandPtr decoded = newMagickWand();
    if (MagickReadImageBlob(decoded.get(), data.data(), data.size) != MagickTrue)
        return false;
    picture = std::move(decoded);
    return true;
}

}  // namespace

bool checkSliceStart(const SliceForm& form, UserChannel& channel) {
    const auto source = controlId(SliceControl::SourceButton);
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
    const SliceSettings& s = form.settings;
    // Only bits inside kSliceSourceFormats count, so at least one of the slice tool's own formats
    // must be chosen.
    if ((s.loadFormats & kSliceSourceFormats) == 0) {
        channel.showBalloonHint(controlId(SliceControl::JpgBox), "请选择", HintIcon::Warning,
                                "加载的图片类型至少选择一项");
        return false;
    }
    if (!s.horizontal && !s.vertical) {
        // Both boxes get the hint, since ticking either one satisfies the check; no focus moves.
        for (SliceControl box : {SliceControl::HorizontalBox, SliceControl::VerticalBox})
            channel.showBalloonHint(controlId(box), "看这里", HintIcon::Warning,
                                    "【水平划分】与【垂直划分】至少勾选一项");
        return false;
    }
    // Each side's fields are checked only when that side is on, horizontal first, so only the
    // first failing field gets a hint.
    if (s.horizontal && !checkDivision(s.horizontalUsesPixels(), s.horizontalCount,
                                       s.horizontalPixels, SliceControl::HorizontalCountField,
                                       SliceControl::HorizontalPixelsField, channel))
        return false;
    if (s.vertical && !checkDivision(s.verticalUsesPixels(), s.verticalCount, s.verticalPixels,
                                     SliceControl::VerticalCountField,
                                     SliceControl::VerticalPixelsField, channel))
        return false;
    return true;
}

ToolFilesOutcome gatherSliceFiles(const SliceForm& form, UserChannel& channel, std::stop_token stop,
                                  std::vector<ToolFile>& files) {
    // An empty output field would mean "overwrite" to the gathering; the slice
    // tool has no such mode, so it is a folder that cannot be made.
    if (withoutTrailingSlash(form.outputFolder).empty()) {
        // The folder-creation failure text is formatted with an empty name and ENOENT.
        channel.showMessage(formatText(kCreateFolderFailedText, "", ENOENT), "错误",
                            MessageIcon::Error);
        return ToolFilesOutcome::Failed;
    }
    ToolFileQuery query;
    query.sourceFolder = form.sourceFolder;
    query.includeSubfolders = form.includeSubfolders;
    query.pattern = "*.*";
    const int bits = form.settings.loadFormats & kSliceSourceFormats;
    query.accept = [bits](std::string_view path) { return matchesSourceFormats(path, bits); };
    query.outputFolder = form.outputFolder;
    return gatherToolFiles(channel, query, std::move(stop), files);
}

ToolPictureResult sliceOne(const ToolFile& job, const SliceSettings& s, std::stop_token stop) {
    const std::string name = withoutLastExtension(fileNamePart(job.source));
    const std::string pieceFolder = job.outputFolder + "/" + name;
    // The piece folder is created before the picture is read. A nonzero error from
    // createToolFolder ends the run with the subfolder failure text.
    if (int error = createToolFolder(pieceFolder))
        return failed(formatText(kCreateSubfolderFailedText, pieceFolder.c_str(), error));
    const std::string extension = s.toJpg() ? ".jpg" : ".png";
    const std::string pagePath = s.savePage ? slicePagePath(job.outputFolder, name) : "";

    MagickWandPtr picture = firstImageOnly(openPicture(job.source));
    if (!picture) {
        logInfo(formatText(kReadFailedLog, job.source.c_str()));
        return {};
    }
    // The resolution is read before the alpha and palette steps change or replace the picture, and
    // it is applied to every piece.
    const ToolResolution resolution = readToolResolution(picture.get());
    const std::string format = pictureFormatName(picture.get());
    // BMP sources are always laid on white first, whatever the settings.
    if (format.starts_with("BMP"))
        layOnWhite(picture.get(), true);
    // JPEG output has no alpha, so it is flattened onto white just as when transparency is off.
    // PNG and PSD sources also have their alpha channel switched off.
    if (s.toJpg() || !s.keepTransparency) {
        if (hasAlpha(picture.get()))
            layOnWhite(picture.get(), false);
        if (format == "PNG" || format == "PSD")
            MagickSetImageAlphaChannel(picture.get(), DeactivateAlphaChannel);
    }
    // Quantising happens once on the whole picture, and only for PNG output with PNG-8 on.
    if (!s.toJpg() && s.png8 && !quantiseWhole(picture, s.colours))
        return failed(formatText(kSlicePng8FailedText, job.source.c_str()));

    const long W = static_cast<long>(MagickGetImageWidth(picture.get()));
    const long H = static_cast<long>(MagickGetImageHeight(picture.get()));
    const std::vector<long> rows = divideSide(H, horizontalDivision(s));
    const std::vector<long> columns = divideSide(W, verticalDivision(s));
    // For example, a 100x50 picture split into 3 rows and 40-pixel columns gives rows 17, 17, 16
    // and columns 40, 40, 20. That makes 9 pieces, numbered 1 to 9 row by row.
    const int total = static_cast<int>(rows.size() * columns.size());

    SlicePage page(name + extension);
    const auto taken = [](const std::string& path) { return pathExists(path); };
    int number = 0;
    long y = 0;
    for (long rowHeight : rows) {
        page.beginRow();
        long x = 0;
        for (long columnWidth : columns) {
            // Stopping is checked before every piece. Pieces already written stay, and no page is
            // written.
            if (stop.stop_requested())
                return {};
            const std::string piecePath =
                slicePieceName(pieceFolder, name, ++number, total, extension, taken);
            // The page records each piece's full path in the same row and column order as the
            // files are written.
            page.addPiece(piecePath, columnWidth, rowHeight);
            MagickWandPtr piece(MagickGetImageRegion(picture.get(),
                                                     static_cast<size_t>(columnWidth),
                                                     static_cast<size_t>(rowHeight), x, y));
            // A null region takes its error text from the whole picture's wand.
            if (!piece)
                return failed(formatText(kLibraryWriteFailedText,
                                         takeMagickException(picture.get()).c_str(),
                                         piecePath.c_str()));
            // A region remembers where it was taken from; a PNG piece would carry
            // that offset and show shifted in some viewers.
            MagickSetImagePage(piece.get(), static_cast<size_t>(columnWidth),
                               static_cast<size_t>(rowHeight), 0, 0);
            normalizeResolution(piece.get(), resolution);
            if (s.toJpg()) {
                MagickSetImageFormat(piece.get(), "JPEG");
                MagickSetImageCompression(piece.get(), JPEGCompression);
                MagickSetImageCompressionQuality(piece.get(), static_cast<size_t>(s.quality));
            } else {
                MagickSetImageFormat(piece.get(), "PNG");
            }
            // A write failure returns at once, so later pieces and the page are not written.
            if (auto failure = writePictureFile(piece.get(), piecePath))
                return failed(std::move(*failure));
            x += columnWidth;
        }
        page.endRow();
        y += rowHeight;
    }
    ToolPictureResult result;
    if (s.savePage) {
        if (auto failure = writeSlicePage(pagePath, page.finish()))
            return failed(std::move(*failure));
    }
    result.status = ToolPictureStatus::Written;
    // The output reported is the page when one is saved, and the piece folder otherwise.
    result.output = s.savePage ? pagePath : pieceFolder;
    return result;
}

PictureRunOutcome runSlicePictures(const std::vector<ToolFile>& files,
                                   const SliceSettings& settings, int workers,
                                   ToolProgress& progress, std::stop_token stop) {
    reportRunStart("slice", static_cast<long>(files.size()));
    ToolRunOptions run;
    run.workers = workers;
    // Pictures of one name in one folder share a piece folder and a page name.
    for (const ToolFile& file : files)
        run.serialKeys.push_back(
            lowerAscii(file.outputFolder + "/" + withoutLastExtension(fileNamePart(file.source))));
    // sliceOne gets its own copy of the caller's stop token, so it can leave in the middle of a
    // picture, while runToolPictures watches the same token to end the run.
    return runToolPictures(
        files, run,
        [&settings, stop](const ToolFile& file) { return sliceOne(file, settings, stop); },
        progress, stop);
}

}  // namespace rz
