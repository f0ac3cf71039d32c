#pragma once
// Ratio mode of the text watermark: the text's width or height follows a
// percentage of each picture's width or height. The text is measured once at a
// reference size when the settings are collected; every picture then gets its own
// overlay, drawn at the whole point size whose measurement meets its target.

#include <functional>
#include <optional>
#include <utility>

#include "core/settings/processing_setup.h"
#include "core/text/font_catalogue.h"
#include "core/text/text_overlay.h"
#include "services/magick_handles.h"

namespace rz {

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

// Measures the text at the reference size: the measurement and the drawing for
// the run. Empty (but present) for an empty text: ratio mode then draws nothing.
// Nothing when the family is unknown or the text cannot be measured. Writes the
// chosen face's weight back.
std::optional<PreparedText> measureTextForRatio(ProcessingSettings& s,
                                                const FontCatalogue& catalogue, int screenDpi);

// The overlay for one picture whose text should measure `target` pixels along the
// ratio's dimension; the caller owns it. Null without a measurement, for an empty
// text or a target below 1. The prepared drawing is copied, so workers and a
// preview may call this side by side on one preparation.
MagickWandPtr renderTextOverlayForSize(const ProcessingSettings& s, const PreparedText& prepared,
                                       int target, int screenDpi);

}  // namespace rz
