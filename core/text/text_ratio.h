#pragma once
// Ratio mode of the text watermark: the text's width or height follows a
// percentage of each picture's width or height. The text is measured once at a
// reference size when the settings are collected; every picture then gets its own
// overlay, drawn at the whole point size whose measurement meets its target.

#include <functional>
#include <optional>
#include <utility>

#include "core/text/font_catalogue.h"
#include "core/text/text_overlay.h"
#include "services/magick_handles.h"

namespace rz {

// The measurement at the reference size of 72 points: the text box width and
// height (integer part plus one each) and the pixels per point along the
// dimension the ratio follows.
struct RatioReference {
    int width = 0;
    int height = 0;
    double pixelsPerPoint = 0;
    bool byWidth = false;
};

// Where the search lands: the size to draw with and the text box it gives.
struct SizeChoice {
    int points = 72;
    int boxWidth = 0;
    int boxHeight = 0;
};

// Text box (width, height) at a whole point size, or nothing when the text cannot
// be measured.
using MeasureAtPoints = std::function<std::optional<std::pair<int, int>>(int points)>;

// Finds the point size for a target of `target` pixels in at most five
// measurements, each step scaled by how far the last one missed; never below 6
// points. Without an exact hit the closest measured size wins (the earlier on a
// tie). Nothing when a measurement fails.
std::optional<SizeChoice> searchFontSize(int target, const RatioReference& reference,
                                         const MeasureAtPoints& measure);

// Measures the text at the reference size and keeps the measurement and the
// drawing for the run. True for an empty text (ratio mode then draws nothing);
// false when the family is unknown or the text cannot be measured, which also
// drops any earlier measurement. Writes the chosen face's weight back.
bool measureTextForRatio(ProcessingSettings& s, const FontCatalogue& catalogue);
bool measureTextForRatio(ProcessingSettings& s);

// The overlay for one picture whose text should measure `target` pixels along the
// ratio's dimension; the caller owns it. Null without a measurement, for an empty
// text or a target below 1.
MagickWandPtr renderTextOverlayForSize(const ProcessingSettings& s, int target);

// The kept measurement (tests, diagnostics).
std::optional<RatioReference> ratioReference();

}  // namespace rz
