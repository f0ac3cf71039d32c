/*
 * Builds the join tool's preview picture and the pane image made from it. joinPreviewPicture plans
 * the join. Unless the output is PNG-8, a canvas within the pixel and JPEG side limits is composed
 * here at 8 bits: two workers read and size each picture into PreparedPixels, and PlacingSink lays
 * each one onto a white or checker RgbPixels canvas. PNG-8 output, or a larger canvas, goes
 * through libraryJoin instead, which joins with the library and composites the result onto the
 * background. makeJoinPreview picks the group to show and falls back to a 1 x 1 white picture, and
 * joinPane turns either form into the pane's JPEG-encoded pixels.
 */
#include "tools/join/join_preview.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "batch/encoded_round_trip.h"
#include "services/ascii_text.h"
#include "services/parallel_runner.h"
#include "services/user_channel.h"
#include "tools/join/join_run.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

// Larger joins are left to the library, whose pixel cache can go to disk.
constexpr long long kEightBitJoinMaxPixels = 128LL * 1024 * 1024;

// Returns a width x height wand filled with #FFFFFF, or nullptr when the library cannot make the
// image; libraryJoin then reports the whole join as failed.
MagickWandPtr whitePicture(long width, long height) {
    MagickWandPtr w = newMagickWand();
    PixelWandPtr white = newPixelWand();
    PixelSetColor(white.get(), "#FFFFFF");
    if (MagickNewImage(w.get(), static_cast<size_t>(width), static_cast<size_t>(height),
                       white.get()) != MagickTrue)
        return nullptr;
    return w;
}

// The library's join: PNG-8 quantises the joined picture with its
// transparency, so it is joined on "none" first.
MagickWandPtr libraryJoin(const std::vector<std::string>& paths, const JoinSettings& settings,
                          bool& png8Failed) {
    // toJpg is true for any format other than "PNG", so the checker and PNG-8 steps apply only to
    // PNG output, and the png8 setting is ignored for JPG.
    const bool png = !settings.toJpg();
    const bool checker = png && settings.keepTransparency;
    const bool png8 = png && settings.png8;
    // Without a checker or a palette step, joining straight onto white gives
    // the same pixels as compositing afterwards, without a second canvas.
    if (!checker && !png8)
        return joinGroup(paths, settings, "#FFFFFF");
    // The join is made on transparent "none" so that the PNG-8 quantiser, and the later composite,
    // can see which areas are transparent.
    MagickWandPtr joined = joinGroup(paths, settings, "none");
    if (!joined)
        return nullptr;
    const long w = static_cast<long>(MagickGetImageWidth(joined.get()));
    const long h = static_cast<long>(MagickGetImageHeight(joined.get()));
    if (png8) {
        MagickSetImageFormat(joined.get(), "PNG");
        // The copy is kept so that if the PNG-8 round trip fails, the unquantised join is still
        // shown; png8Failed lets the caller report the failure.
        MagickWandPtr before(CloneMagickWand(joined.get()));
        if (!roundTripPng8(joined.get(), static_cast<unsigned>(settings.colours))) {
            png8Failed = true;
            joined = std::move(before);
        }
    }
    // The background takes the joined picture's size. Compositing Over at (0, 0) lets white or the
    // checker show through transparent areas. The returned wand is the background, and the joined
    // wand is released.
    MagickWandPtr background = checker ? checkerBackground(w, h) : whitePicture(w, h);
    if (!background)
        return nullptr;
    MagickCompositeImage(background.get(), joined.get(), OverCompositeOp, 0, 0);
    return background;
}

// One picture read and sized on a worker, as 8-bit rows (RGBA when it has
// transparency).
struct PreparedPixels {
    bool read = false;
    long width = 0, height = 0;
    bool alpha = false;
    std::vector<std::uint8_t> bytes;
};

// Marks the result unread both when preparedJoinPicture yields nothing and when the pixel export
// fails; PlacingSink logs and skips either case.
PreparedPixels preparePixels(const JoinPlacement& placement, const JoinPlan& plan) {
    PreparedPixels p;
    MagickWandPtr picture = preparedJoinPicture(placement, plan);
    if (!picture)
        return p;
    MagickWand* w = picture.get();
    p.width = static_cast<long>(MagickGetImageWidth(w));
    p.height = static_cast<long>(MagickGetImageHeight(w));
    p.alpha = MagickGetImageAlphaChannel(w) == MagickTrue;
    // Each pixel takes 3 bytes, or 4 with alpha. For example, a 100 x 50 picture with alpha needs
    // 100 * 50 * 4 = 20000 bytes.
    p.bytes.resize(static_cast<std::size_t>(p.width * p.height * (p.alpha ? 4 : 3)));
    p.read = MagickExportImagePixels(w, 0, 0, static_cast<size_t>(p.width),
                                     static_cast<size_t>(p.height), p.alpha ? "RGBA" : "RGB",
                                     CharPixel, p.bytes.data()) == MagickTrue;
    return p;
}

// Lays `p` on `canvas` at (x, y), over what is there where it is transparent.
void lay(RgbPixels& canvas, const PreparedPixels& p, long x, long y) {
    // Clips the picture to the canvas on the right and bottom; the std::max calls below clip it on
    // the top and left.
    const long right = std::min(canvas.width, x + p.width);
    const long bottom = std::min(canvas.height, y + p.height);
    const int channels = p.alpha ? 4 : 3;
    for (long row = std::max(0L, y); row < bottom; ++row) {
        const std::uint8_t* from = p.bytes.data() + ((row - y) * p.width) * channels;
        std::uint8_t* to = canvas.row(row);
        const long first = std::max(0L, x);
        // Skips the source columns that fall left of the canvas. For example, with x = -5, first
        // is 0 and `from` moves on by 5 pixels of `channels` bytes.
        from += (first - x) * channels;
        if (!p.alpha) {
            // An opaque picture's clipped row is copied straight into the canvas.
            std::memcpy(to + first * 3, from, static_cast<std::size_t>((right - first) * 3));
            continue;
        }
        for (long col = first; col < right; ++col, from += 4) {
            std::uint8_t* px = to + col * 3;
            const int a = from[3];
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<std::uint8_t>((from[c] * a + px[c] * (255 - a) + 127) / 255);
        }
    }
}

// The checker texture drawn straight into the rows: its 128-pixel tile holds
// whole pairs of squares, so tiling it from the corner is the same pattern.
RgbPixels checkerPixels(long width, long height) {
    RgbPixels p = filledRgb(width, height, 0xFF, 0xFF, 0xFF);
    for (long y = 0; y < height; ++y) {
        std::uint8_t* row = p.row(y);
        for (long x = 0; x < width; ++x)
            if (((x / kCheckerSquare) + (y / kCheckerSquare)) % 2)
                std::memset(row + x * 3, 0xCC, 3);
    }
    return p;
}

// Places the pictures in plan order as the workers hand them over.
class PlacingSink : public ParallelSink<PreparedPixels> {
public:
    // Holds references to the plan and the canvas, so both must outlive the parallel run that
    // feeds this sink.
    PlacingSink(const JoinPlan& plan, RgbPixels& canvas)
        : plan_(plan), canvas_(canvas), cursor_(plan) {}
    void itemFinished(std::size_t index, PreparedPixels p) override {
        const JoinPlacement& at = plan_.pictures[index];
        // An unreadable picture is logged and left out. The cursor is not advanced for it, so the
        // next laid picture takes the position it would have had.
        if (!p.read) {
            logInfo(formatText(kJoinUnreadableLog, at.path.c_str()));
            return;
        }
        long x = 0, y = 0;
        cursor_.next(at, x, y);
        lay(canvas_, p, x, y);
        placedAny = true;
    }
    // Read by eightBitJoin after the run, to tell an all-unreadable group from a joined one.
    bool placedAny = false;

private:
    const JoinPlan& plan_;
    RgbPixels& canvas_;
    JoinCursor cursor_;
};

// The join composed at 8 bits, the pictures read on two workers; false when
// nothing could be placed.
bool eightBitJoin(const JoinPlan& plan, bool checker, RgbPixels& canvas) {
    // Replaces the canvas first, so even a failed join leaves a canvas of the planned size. The
    // caller clears it on failure.
    canvas = checker ? checkerPixels(plan.canvasWidth, plan.canvasHeight)
                     : filledRgb(plan.canvasWidth, plan.canvasHeight, 0xFF, 0xFF, 0xFF);
    PlacingSink sink(plan, canvas);
    // hardware_concurrency may return 0; the max keeps at least one worker, and the min below caps
    // the count at two.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ParallelPlan work{plan.pictures.size(), std::min(cores, 2), {}};
    // A default stop_token can never be stopped, so every picture of the plan is prepared.
    runParallel<PreparedPixels>(
        work, std::stop_token{},
        [&](std::size_t index, int) { return preparePixels(plan.pictures[index], plan); }, sink);
    return sink.placedAny;
}

}  // namespace

JoinPreviewPicture joinPreviewPicture(const std::vector<std::string>& paths,
                                      const JoinSettings& settings) {
    JoinPreviewPicture p;
    // A single picture, or none, is not a join: the result stays not found.
    if (paths.size() < 2)
        return p;
    const bool png = !settings.toJpg();
    // PNG-8 output always takes the library path so that its quantiser works on the joined
    // picture.
    if (!(png && settings.png8)) {
        const JoinPlan plan = planJoin(paths, settings);
        if (plan.pictures.empty() || plan.canvasWidth < 1 || plan.canvasHeight < 1)
            return p;
        // The area is computed in long long so large sides cannot overflow. Against the limit of
        // 134,217,728 pixels, 65500 x 2000 (131,000,000) is composed here, while 65500 x 2100
        // (137,550,000) goes to the library.
        const long long area = static_cast<long long>(plan.canvasWidth) * plan.canvasHeight;
        if (area <= kEightBitJoinMaxPixels && plan.canvasWidth <= kJoinJpegLimit &&
            plan.canvasHeight <= kJoinJpegLimit) {
            if (!eightBitJoin(plan, png && settings.keepTransparency, p.pixels)) {
                // Drops the canvas, so a group in which nothing could be placed carries no pixels.
                p.pixels = {};
                return p;
            }
            p.found = true;
            p.width = plan.canvasWidth;
            p.height = plan.canvasHeight;
            return p;
        }
    }
    // Reached for PNG-8 output and for canvases over either limit; the size comes from the
    // library's picture.
    p.picture = libraryJoin(paths, settings, p.png8Failed);
    if (p.picture) {
        p.found = true;
        p.width = static_cast<long>(MagickGetImageWidth(p.picture.get()));
        p.height = static_cast<long>(MagickGetImageHeight(p.picture.get()));
    }
    return p;
}

JoinPreviewPicture makeJoinPreview(const std::vector<std::string>& groups,
                                   const std::vector<std::string>& pictureList, bool listMode,
                                   int current, int direction, const JoinSettings& settings) {
    JoinPreviewPicture p;
    if (listMode) {
        p = joinPreviewPicture(pictureList, settings);
    } else {
        // The callback stores every attempt in p, so after the search p holds the last group
        // tried. p.found tells whether that group joined.
        const int found =
            searchPreviewEntry(static_cast<int>(groups.size()), current, direction, [&](int i) {
                const std::vector<std::string> paths =
                    joinFolderPictures(groups[static_cast<std::size_t>(i)], settings.loadFormats);
                p = joinPreviewPicture(paths, settings);
                return p.found;
            });
        // Uses the group found, or else current when it is a valid index, or else 0. For example,
        // with 3 groups and current 5, the index is 0.
        p.index = found < 0
                      ? (current < 0 || current >= static_cast<int>(groups.size()) ? 0 : current)
                      : found;
    }
    // With nothing joined, the picture is dropped so that joinPane takes the pixel path with a 1 x
    // 1 white image.
    if (!p.found) {
        p.picture.reset();
        p.pixels = filledRgb(1, 1, 0xFF, 0xFF, 0xFF);
        p.width = p.height = 1;
    }
    return p;
}

// For JPG output, the width is checked before the height, so an over-limit picture reports only
// one side. For PNG output, an oversized picture is cut in place and shown with a notice.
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
        // Resets the page to the cut size at offset 0, so the exported pixels start at the new
        // top-left corner.
        MagickSetImagePage(picture, static_cast<size_t>(shownW), static_cast<size_t>(shownH), 0, 0);
        pane.notice = formatText(kJoinPaneCut, static_cast<int>(w), static_cast<int>(h),
                                 static_cast<int>(shownW), static_cast<int>(shownH));
    }
    std::string error;
    const RgbPixels pixels = exportRgb(picture);
    // An empty export takes its error text from the library's pending exception on the wand.
    if (pixels.empty())
        error = takeMagickException(picture);
    else
        pane.shown = throughPaneJpeg(
            pixels, settings.toJpg() ? settings.quality : kJoinPngPaneQuality, error);
    // Any encode failure replaces the notice with the error, so only the error box is shown.
    if (!pane.shown) {
        pane.error = formatText(kPaneEncodeFailed, error.c_str());
        pane.notice.clear();
    }
    return pane;
}

// A library picture is checked against the default kJoinJpegLimit; 8-bit pixels are encoded as
// they are.
JoinPane joinPane(JoinPreviewPicture& picture, const JoinSettings& settings) {
    if (picture.picture)
        return joinPane(picture.picture.get(), settings);
    // Composed at 8 bits only within the JPEG limits.
    JoinPane pane;
    std::string error;
    pane.shown = throughPaneJpeg(picture.pixels,
                                 settings.toJpg() ? settings.quality : kJoinPngPaneQuality, error);
    if (!pane.shown)
        pane.error = formatText(kPaneEncodeFailed, error.c_str());
    return pane;
}

}  // namespace rz
