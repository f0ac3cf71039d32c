#include "tools/join/join_preview.h"

#include "batch/encoded_round_trip.h"
#include "services/ascii_text.h"
#include "tools/join/join_run.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

MagickWandPtr whitePicture(long width, long height) {
    MagickWandPtr w = newMagickWand();
    PixelWandPtr white = newPixelWand();
    PixelSetColor(white.get(), "#FFFFFF");
    if (MagickNewImage(w.get(), static_cast<size_t>(width), static_cast<size_t>(height),
                       white.get()) != MagickTrue)
        return nullptr;
    return w;
}

}  // namespace

MagickWandPtr joinPreviewPicture(const std::vector<std::string>& paths,
                                 const JoinSettings& settings, bool* png8Failed) {
    const bool png = !settings.toJpg();
    const bool checker = png && settings.keepTransparency;
    const bool png8 = png && settings.png8;
    // Without a checker or a palette step, joining straight onto white gives
    // the same pixels as compositing afterwards, without a second canvas.
    if (!checker && !png8)
        return joinGroup(paths, settings, "#FFFFFF");
    MagickWandPtr joined = joinGroup(paths, settings, "none");
    if (!joined)
        return nullptr;
    const long w = static_cast<long>(MagickGetImageWidth(joined.get()));
    const long h = static_cast<long>(MagickGetImageHeight(joined.get()));
    if (png8) {
        MagickSetImageFormat(joined.get(), "PNG");
        MagickWandPtr before(CloneMagickWand(joined.get()));
        if (!roundTripPng8(joined.get(), static_cast<unsigned>(settings.colours))) {
            if (png8Failed)
                *png8Failed = true;
            joined = std::move(before);
        }
    }
    MagickWandPtr background = checker ? checkerBackground(w, h) : whitePicture(w, h);
    if (!background)
        return nullptr;
    MagickCompositeImage(background.get(), joined.get(), OverCompositeOp, 0, 0);
    return background;
}

JoinPreviewPicture makeJoinPreview(const std::vector<std::string>& groups,
                                   const std::vector<std::string>& pictureList, bool listMode,
                                   int current, int direction, const JoinSettings& settings) {
    JoinPreviewPicture p;
    if (listMode) {
        p.picture = joinPreviewPicture(pictureList, settings, &p.png8Failed);
    } else {
        const int found =
            searchPreviewEntry(static_cast<int>(groups.size()), current, direction, [&](int i) {
                const std::vector<std::string> paths =
                    joinFolderPictures(groups[static_cast<std::size_t>(i)], settings.loadFormats);
                p.picture = joinPreviewPicture(paths, settings, &p.png8Failed);
                return p.picture != nullptr;
            });
        p.index = found < 0
                      ? (current < 0 || current >= static_cast<int>(groups.size()) ? 0 : current)
                      : found;
    }
    p.found = p.picture != nullptr;
    if (!p.found)
        p.picture = whitePicture(1, 1);
    return p;
}

JoinPane joinPane(MagickWand* picture, const JoinSettings& settings, long limit) {
    JoinPane pane;
    const long w = static_cast<long>(MagickGetImageWidth(picture));
    const long h = static_cast<long>(MagickGetImageHeight(picture));
    if (settings.toJpg()) {
        if (w > limit) {
            pane.error = formatText(kJoinPaneTooWide, static_cast<int>(w));
            return pane;
        }
        if (h > limit) {
            pane.error = formatText(kJoinPaneTooTall, static_cast<int>(h));
            return pane;
        }
    } else if (w > limit || h > limit) {
        const long shownW = std::min(w, limit);
        const long shownH = std::min(h, limit);
        MagickCropImage(picture, static_cast<size_t>(shownW), static_cast<size_t>(shownH), 0, 0);
        MagickSetImagePage(picture, static_cast<size_t>(shownW), static_cast<size_t>(shownH), 0, 0);
        pane.notice = formatText(kJoinPaneCut, static_cast<int>(w), static_cast<int>(h),
                                 static_cast<int>(shownW), static_cast<int>(shownH));
    }
    std::string error;
    RgbPixels pixels = exportRgb(picture);
    if (pixels.empty()) {
        error = takeMagickException(picture);
    } else if (throughPaneJpeg(pixels, settings.toJpg() ? settings.quality : kJoinPngPaneQuality,
                               error)) {
        pane.shown = std::move(pixels);
        return pane;
    }
    pane.error = formatText(kPaneEncodeFailed, error.c_str());
    pane.notice.clear();
    return pane;
}

}  // namespace rz
