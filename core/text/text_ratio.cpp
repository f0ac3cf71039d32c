/*
 * Measures the text once at 72 points to get a reference box and pixels per point, and keeps the
 * drawing in a shared preparation. For each picture, renderTextOverlayForSize clones that drawing
 * and runs searchFontSize with a callback that sets a point size and returns the rounded-up box.
 * The search steps by the pixel miss converted to points. It stops on an exact hit, a repeated
 * size or the fifth measurement. The chosen size is then set again before composeTextOverlay
 * draws.
 */
#include "core/text/text_ratio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/font_checks.h"
#include "core/text/text_measure.h"

namespace rz {
namespace {

constexpr int kReferencePoints = 72;
constexpr int kSmallestPoints = 6;
constexpr int kMeasurements = 5;

MagickWandPtr measuringCanvas() {
    MagickWandPtr canvas = newMagickWand();
    PixelWandPtr none = newPixelWand();
    PixelSetColor(none.get(), "none");
    if (MagickNewImage(canvas.get(), 1, 1, none.get()) != MagickTrue)
        return nullptr;
    return canvas;
}

// Reference 144 px at 72 points is 2 px per point; a target of 100 misses by 22 points and starts
// at 50, never below 6; a miss of one point or less starts one point from 72.
int startingPoints(int target, int reference, double pixelsPerPoint) {
    if (target < reference) {
        const double miss = (reference - target) / pixelsPerPoint;
        if (miss > 1)
            return std::max(kSmallestPoints, static_cast<int>(kReferencePoints - miss));
        return kReferencePoints - 1;
    }
    const double miss = (target - reference) / pixelsPerPoint;
    // Growing has no ceiling: target 300 against 144 gives 72 + 78 = 150.
    if (miss > 1)
        return static_cast<int>(miss) + kReferencePoints;
    return kReferencePoints + 1;
}

}  // namespace

std::optional<SizeChoice> searchFontSize(int target, const RatioReference& reference,
                                         const MeasureAtPoints& measure) {
    const int q = reference.byWidth ? reference.width : reference.height;
    // A target equal to the reference takes the reference box at 72 points without measuring.
    if (target == q)
        return SizeChoice{kReferencePoints, reference.width, reference.height};

    struct Try {
        int points;
        int miss;
        int width;
        int height;
    };
    std::vector<Try> tries;
    int points = startingPoints(target, q, reference.pixelsPerPoint);
    bool floorReached = false;
    for (int k = 0; k < kMeasurements; ++k) {
        std::optional<std::pair<int, int>> box = measure(points);
        if (!box)
            return std::nullopt;
        const int measured = reference.byWidth ? box->first : box->second;
        if (measured == target)
            return SizeChoice{points, box->first, box->second};

        const bool repeated = std::any_of(tries.begin(), tries.end(),
                                          [&](const Try& t) { return t.points == points; });
        // On a repeated size or the fifth try, only stored tries are candidates; the current
        // measurement is returned only when it hits exactly.
        if (repeated || k == kMeasurements - 1) {
            // Closest stored try, the earlier on a tie. Its own size is drawn too,
            // so the text fits the box made for it.
            if (tries.empty())
                return SizeChoice{points, box->first, box->second};
            const Try* best = &tries.front();
            for (const Try& t : tries)
                if (t.miss < best->miss)
                    best = &t;
            return SizeChoice{best->points, best->width, best->height};
        }
        const int miss = std::abs(target - measured);
        tries.push_back({points, miss, box->first, box->second});

        // The step uses this measurement's pixels per point: 80 px at 40 points is 2 px per point,
        // so a 20 px miss is a 10-point step.
        const double step = miss / (static_cast<double>(measured) / points);
        if (target > measured) {
            // The cast truncates, so 40 + 10.5 becomes 50; a step of one point or less still moves
            // one point.
            points = step > 1 ? static_cast<int>(points + step) : points + 1;
        } else {
            points = step > 1 ? static_cast<int>(points - step) : points - 1;
            if (points < kSmallestPoints) {
                // A second drop below 6 ends the search on the try just stored at 6 points, whose
                // box is the current measurement.
                if (floorReached)
                    return SizeChoice{tries.back().points, box->first, box->second};
                floorReached = true;
                points = kSmallestPoints;
            }
        }
    }
    return std::nullopt;  // not reached: the fifth measurement always decides
}

std::optional<PreparedText> measureTextForRatio(ProcessingSettings& s,
                                                const FontCatalogue& catalogue, int screenDpi) {
    if (s.sy_text.empty())
        return PreparedText{};

    const std::vector<FontFace>* faces = catalogue.faces(s.sy_text_fontName);
    if (!faces || faces->empty())
        return std::nullopt;
    const FontFace& face = selectFontFace(*faces, s.sy_text_isBold != 0, s.sy_text_isItalic != 0);
    s.sy_text_weight = face.weight;
    DrawingWandPtr drawing = textDrawing(s, face);
    DrawSetFontSize(drawing.get(), pointsToPixels(kReferencePoints, screenDpi));

    MagickWandPtr canvas = measuringCanvas();
    if (!canvas)
        return std::nullopt;
    std::optional<TextExtent> extent = measureText(canvas.get(), drawing.get(), s.sy_text);
    if (!extent)
        return std::nullopt;

    RatioReference reference;
    // Truncation plus one differs from textBoxSide: 100.5 gives 101 here but 102 there.
    reference.width = static_cast<int>(extent->width) + 1;
    reference.height = static_cast<int>(extent->height) + 1;
    // Type 1 follows width; any other value follows height.
    reference.byWidth = s.nTextSizeScaleType == 1;
    reference.pixelsPerPoint =
        (reference.byWidth ? reference.width : reference.height) / double(kReferencePoints);
    PreparedText prepared;
    prepared.reference = reference;
    prepared.text = s.sy_text;
    // The drawing moves into a shared pointer with DrawingWandDeleter so copies of the preparation
    // share it.
    prepared.drawing.reset(drawing.release(), DrawingWandDeleter());
    return prepared;
}

MagickWandPtr renderTextOverlayForSize(const ProcessingSettings& s, const PreparedText& prepared,
                                       int target, int screenDpi) {
    if (!prepared.reference || prepared.text.empty() || !prepared.drawing || target < 1)
        return nullptr;
    const RatioReference reference = *prepared.reference;
    const std::string& text = prepared.text;
    // Resizing happens on the clone, so the shared prepared drawing keeps its reference size.
    DrawingWandPtr drawing(CloneDrawingWand(prepared.drawing.get()));
    MagickWandPtr canvas = measuringCanvas();
    if (!canvas || !drawing)
        return nullptr;

    auto setPoints = [&](int points) {
        DrawSetFontSize(drawing.get(), pointsToPixels(points, screenDpi));
    };
    std::optional<SizeChoice> choice =
        searchFontSize(target, reference, [&](int points) -> std::optional<std::pair<int, int>> {
            setPoints(points);
            std::optional<TextExtent> extent = measureText(canvas.get(), drawing.get(), text);
            if (!extent)
                return std::nullopt;
            return std::make_pair(textBoxSide(extent->width), textBoxSide(extent->height));
        });
    if (!choice)
        return nullptr;
    // The last size measured may not be the chosen one (an earlier closer try), so the size is set
    // again before drawing.
    setPoints(choice->points);
    return composeTextOverlay(s, drawing.get(), text, choice->boxWidth, choice->boxHeight);
}

}  // namespace rz
