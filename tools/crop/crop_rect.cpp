/*
 * Turns crop settings and a W x H picture into the rectangle to keep. computeCropRect picks a rule
 * by mode. The fixed-size, percentage and aspect-ratio rules each work out a size, which anchored
 * clamps to the picture and places by the anchor. The margins rule instead works out an offset and
 * a kept length for each axis from two margin fields. Every helper reads its numbers through
 * fieldValue on the settings' text fields, and none keeps state.
 */
#include "tools/crop/crop_rect.h"

#include <algorithm>
#include <cmath>

namespace rz {
namespace {

// Products below reach 9999 x 65500: wider than int.
using Wide = long long;

// A positive value is taken as it stands, and any other value keeps the whole side. A value wider
// than the picture is clamped later, in anchored.
long fixedSide(const std::string& field, long full) {
    const int value = fieldValue(field);
    return value > 0 ? value : full;
}

// A percent outside 1 to 100 keeps the whole side.
long percentSide(const std::string& field, long full) {
    const int percent = fieldValue(field);
    if (percent < 1 || percent > 100)
        return full;
    // Rounds down but never below 1: 1 % of 50 is 0, which becomes 1.
    return std::max<long>(1, static_cast<long>(Wide{percent} * full / 100));
}

struct Size {
    long w, h;
};

Size ratioSize(const CropSettings& s, long W, long H) {
    if (s.ratioWidth.empty() || s.ratioHeight.empty())
        return {W, H};
    const Wide rw = fieldValue(s.ratioWidth);
    const Wide rh = fieldValue(s.ratioHeight);
    if (rw <= 0 || rh <= 0)
        return {W, H};
    Size size{W, H};
    const auto keepFullWidth = [&] { size = {W, static_cast<long>(rh * W / rw)}; };
    const auto keepFullHeight = [&] { size = {static_cast<long>(rw * H / rh), H}; };
    // A tall picture asked for a ratio no taller than wide keeps its width, so 1000 x 2000 at 4 :
    // 3 gives 1000 x 750. The next branch mirrors this: 2000 x 1000 at 3 : 4 gives 750 x 1000.
    if (W < H && rh <= rw) {
        keepFullWidth();
    } else if (W >= H && rh > rw) {
        keepFullHeight();
    } else {
        // Ratios that agree to two decimal places count as the same shape, so a
        // 1920 x 1080 picture asked for 16 : 9 is left whole.
        const double A = static_cast<double>(W) / static_cast<double>(H);
        const double B = static_cast<double>(rw) / static_cast<double>(rh);
        if (std::trunc(100 * B) == std::trunc(100 * A))
            return {W, H};
        // A ratio narrower than the picture keeps the full height, so 1920 x 1080 at 4 : 3 gives 4
        // * 1080 / 3 = 1440 x 1080. A wider ratio keeps the full width.
        if (B <= A)
            keepFullHeight();
        else
            keepFullWidth();
    }
    return {std::max<long>(size.w, 1), std::max<long>(size.h, 1)};
}

CropRect anchored(Size size, int anchor, long W, long H) {
    const long w = std::min(size.w, W);
    const long h = std::min(size.h, H);
    // Sizes larger than the picture are clamped first, and an anchor value outside the enum falls
    // to the centre. Centring rounds down: W = 1001 and w = 500 give x = 250.
    switch (static_cast<CropAnchor>(anchor)) {
        case CropAnchor::TopLeft:
            return {w, h, 0, 0};
        case CropAnchor::BottomLeft:
            return {w, h, 0, H - h};
        case CropAnchor::TopRight:
            return {w, h, W - w, 0};
        case CropAnchor::BottomRight:
            return {w, h, W - w, H - h};
        case CropAnchor::Centre:
        default:
            return {w, h, (W - w) / 2, (H - h) / 2};
    }
}

// One axis of the margins rule: {offset, kept length}.
std::pair<long, long> pixelMargins(const std::string& first, const std::string& second, long full) {
    const Wide a = fieldValue(first), b = fieldValue(second);
    // Margins that leave nothing, with a + b reaching the side, keep a 1-pixel strip at offset 0.
    // Otherwise a side of 100 with margins 10 and 20 gives offset 10 and length 70.
    if (a + b < full)
        return {static_cast<long>(a), static_cast<long>(full - a - b)};
    return {0, 1};
}

// The width removed comes from both margins together, not from two rounded
// margins, so 10 % + 15 % of 999 removes 249, not 99 + 149.
std::pair<long, long> percentMargins(const std::string& first, const std::string& second,
                                     long full) {
    const Wide a = fieldValue(first), b = fieldValue(second);
    // Margins totalling 100 % or more keep the 1-pixel strip at offset 0.
    if (a + b <= 99)
        return {static_cast<long>(a * full / 100), static_cast<long>(full - (a + b) * full / 100)};
    return {0, 1};
}

}  // namespace

CropRect computeCropRect(const CropSettings& s, long W, long H) {
    // A mode value outside the enum matches no case and falls through to the margins rule, just as
    // Margins does.
    switch (static_cast<CropMode>(s.mode)) {
        case CropMode::FixedSize:
            return anchored({fixedSide(s.fixedWidth, W), fixedSide(s.fixedHeight, H)}, s.anchor, W,
                            H);
        case CropMode::Percentage:
            return anchored({percentSide(s.percentWidth, W), percentSide(s.percentHeight, H)},
                            s.anchor, W, H);
        case CropMode::AspectRatio:
            return anchored(ratioSize(s, W, H), s.anchor, W, H);
        case CropMode::Margins:
            break;
    }
    // Any unit value other than 1 means pixels.
    const bool percent = s.marginUnit == 1;
    const auto [x, w] = percent ? percentMargins(s.percentLeft, s.percentRight, W)
                                : pixelMargins(s.pixelLeft, s.pixelRight, W);
    const auto [y, h] = percent ? percentMargins(s.percentTop, s.percentBottom, H)
                                : pixelMargins(s.pixelTop, s.pixelBottom, H);
    return {w, h, x, y};
}

}  // namespace rz
