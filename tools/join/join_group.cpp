/*
 * Plans and builds a join of several pictures into one canvas. planJoin measures each file from
 * its header, picks a common target side by the size rule, and works out each picture's placed
 * size and the canvas size. joinPlanned then fills a canvas with the background and handles each
 * planned picture in turn: it decodes it through preparedJoinPicture, asks JoinCursor where it
 * goes, and composites it there. joinGroup chains the two steps. The cursor's offset is the only
 * state carried between pictures, so the cursor must be asked once per placed picture, in plan
 * order.
 */
#include "tools/join/join_group.h"

#include <algorithm>

#include "batch/header_info.h"
#include "services/ascii_text.h"
#include "services/colour_space.h"
#include "services/picture_reading.h"
#include "services/user_channel.h"
#include "tools/normalize_resolution.h"
#include "tools/tool_output.h"

namespace rz {
namespace {

constexpr long kDefaultCustomSize = 128;

long roundHalfUp(double v) {
    return std::max(1L, static_cast<long>(v + 0.5));
}

// The target is the width for vertical joins and the height for horizontal ones. With nothing
// measured, First and Largest give 0 and Smallest gives 1. A size rule outside the enum takes the
// custom branch.
long targetOf(const std::vector<JoinPlacement>& measured, const JoinSettings& s) {
    const bool vertical = s.vertical();
    auto side = [vertical](const JoinPlacement& p) { return vertical ? p.width : p.height; };
    switch (static_cast<JoinSizeRule>(s.sizeRule)) {
        case JoinSizeRule::First:
            return measured.empty() ? 0 : side(measured.front());
        case JoinSizeRule::Largest: {
            long largest = 0;
            for (const JoinPlacement& p : measured)
                largest = std::max(largest, side(p));
            return largest;
        }
        case JoinSizeRule::Smallest: {
            if (measured.empty())
                return 1;
            long smallest = side(measured.front());
            for (const JoinPlacement& p : measured)
                smallest = std::min(smallest, side(p));
            return smallest;
        }
        case JoinSizeRule::Custom:
            break;
    }
    const int custom = fieldValue(s.customSize);
    // An empty custom size, or one below 1, gives 128.
    return s.customSize.empty() || custom < 1 ? kDefaultCustomSize : custom;
}

}  // namespace

JoinPlan planJoin(const std::vector<std::string>& paths, const JoinSettings& s) {
    JoinPlan plan;
    for (const std::string& path : paths) {
        const auto header = readPictureHeader(path);
        if (!header) {
            logInfo(formatText(kJoinUnmeasurableLog, path.c_str()));
            continue;
        }
        plan.pictures.push_back({path, header->width, header->height, 0, 0});
    }
    plan.vertical = s.vertical();
    plan.target = targetOf(plan.pictures, s);
    // The gap is clamped to 0 to 128 pixels.
    plan.spacing = std::clamp(s.spacing, 0, 128);
    const long T = plan.target;
    const long spacing = plan.spacing;
    long length = 0;
    // Pictures are only shrunk to the target, never enlarged. In a vertical join with T = 800, a
    // 1600 x 1200 picture is placed at 800 x 600, while a 400 x 300 one stays as is and is centred
    // later. The length adds one gap between each neighbouring pair, so n pictures add n - 1 gaps.
    for (std::size_t i = 0; i < plan.pictures.size(); ++i) {
        JoinPlacement& p = plan.pictures[i];
        if (s.vertical()) {
            p.placedWidth = p.width > T ? T : p.width;
            p.placedHeight =
                p.width > T ? roundHalfUp(static_cast<double>(p.height) * T / p.width) : p.height;
            length += p.placedHeight;
        } else {
            p.placedHeight = p.height > T ? T : p.height;
            p.placedWidth =
                p.height > T ? roundHalfUp(static_cast<double>(p.width) * T / p.height) : p.width;
            length += p.placedWidth;
        }
        if (i > 0)
            length += spacing;
    }
    // With a target of 0 the canvas has no width or height, and joinPlanned returns null.
    plan.canvasWidth = s.vertical() ? T : length;
    plan.canvasHeight = s.vertical() ? length : T;
    return plan;
}

MagickWandPtr preparedJoinPicture(const JoinPlacement& p, const JoinPlan& plan) {
    const long T = plan.target;
    // Shrinking is decided against the header size, the same test planJoin used.
    const bool shrink = plan.vertical ? p.width > T : p.height > T;
    // A JPEG that will be shrunk is decoded at a fraction of its size, never
    // below the size it is placed at.
    MagickWandPtr picture = firstImageOnly(
        shrink ? openPictureAtLeast(p.path, p.placedWidth, p.placedHeight) : openPicture(p.path));
    if (!picture)
        return nullptr;
    MagickWand* w = picture.get();
    if (pictureFormatName(w).starts_with("BMP"))
        MagickSetImageAlphaChannel(w, DeactivateAlphaChannel);
    if (isCmyk(w))
        makeSrgb(w);
    // The size the canvas was measured with, whatever the decoder made of it.
    if (static_cast<long>(MagickGetImageWidth(w)) != p.placedWidth ||
        static_cast<long>(MagickGetImageHeight(w)) != p.placedHeight)
        MagickResizeImage(w, static_cast<size_t>(p.placedWidth),
                          static_cast<size_t>(p.placedHeight), LanczosFilter, 1.0);
    return picture;
}

// The first picture sits at offset 0, and each later one starts a gap after the previous end.
// Heights 600 and 300 with spacing 10 go at y = 0 and y = 610 and end at 910, the length planJoin
// measured. Narrower pictures are centred, rounding down: T = 800 and width 401 give x = 199.
void JoinCursor::next(const JoinPlacement& p, long& x, long& y) {
    const long T = plan_.target;
    if (plan_.vertical) {
        x = p.placedWidth < T ? (T - p.placedWidth) / 2 : 0;
        y = offset_ > 0 ? offset_ + plan_.spacing : offset_;
        offset_ = y + p.placedHeight;
    } else {
        y = p.placedHeight < T ? (T - p.placedHeight) / 2 : 0;
        x = offset_ > 0 ? offset_ + plan_.spacing : offset_;
        offset_ = x + p.placedWidth;
    }
}

MagickWandPtr joinPlanned(const JoinPlan& plan, const char* background) {
    if (plan.pictures.empty() || plan.canvasWidth < 1 || plan.canvasHeight < 1)
        return nullptr;
    // The background colour both fills the new canvas and is set as its image background.
    MagickWandPtr canvas = newMagickWand();
    PixelWandPtr fill = newPixelWand();
    PixelSetColor(fill.get(), background);
    if (MagickNewImage(canvas.get(), static_cast<size_t>(plan.canvasWidth),
                       static_cast<size_t>(plan.canvasHeight), fill.get()) != MagickTrue)
        return nullptr;
    MagickSetImageBackgroundColor(canvas.get(), fill.get());
    MagickWand* c = canvas.get();
    // The canvas takes the resolution of the first picture that could be read, which need not be
    // the first in the plan.
    bool resolutionTaken = false;
    bool placedAny = false;
    JoinCursor cursor(plan);
    for (const JoinPlacement& p : plan.pictures) {
        MagickWandPtr picture = preparedJoinPicture(p, plan);
        // An unreadable picture is logged and skipped without moving the cursor.
        if (!picture) {
            logInfo(formatText(kJoinUnreadableLog, p.path.c_str()));
            continue;
        }
        MagickWand* w = picture.get();
        if (!resolutionTaken) {
            normalizeResolution(c, readToolResolution(w));
            resolutionTaken = true;
        }
        long x = 0, y = 0;
        cursor.next(p, x, y);
        MagickCompositeImage(c, w, OverCompositeOp, x, y);
        placedAny = true;
    }
    // Returns null when no picture at all could be read.
    if (!placedAny)
        return nullptr;
    return canvas;
}

MagickWandPtr joinGroup(const std::vector<std::string>& paths, const JoinSettings& settings,
                        const char* background) {
    // This count is of the paths given, before any header is read.
    if (paths.size() < 2)
        return nullptr;
    return joinPlanned(planJoin(paths, settings), background);
}

}  // namespace rz
