/*
 * Picks a face within a font family for a bold/italic request, and tests a family by drawing with
 * its first face. Both checks build a probe first: a 32x32 transparent canvas and a UTF-8 drawing
 * set to that face. They then read the right edge of the ink that the text measurer reports. A
 * family that is missing from the catalogue or has no faces fails before the image library is
 * touched.
 */
#include "core/text/font_checks.h"

#include <optional>
#include <string>

#include "core/text/text_measure.h"
#include "services/magick_handles.h"

namespace rz {
namespace {

// Weights above 400 count as bold, so 400 is regular and 500 is bold.
bool isBold(const FontFace& face) {
    return face.weight > 400;
}

// A small canvas and a drawing set to the family's first face.
struct Probe {
    MagickWandPtr canvas;
    DrawingWandPtr drawing;
};

std::optional<Probe> probeFor(const FontCatalogue& catalogue, std::string_view family) {
    const std::vector<FontFace>* faces = catalogue.faces(family);
    if (!faces || faces->empty())
        return std::nullopt;
    Probe probe{newMagickWand(), newDrawingWand()};
    PixelWandPtr none = newPixelWand();
    PixelSetColor(none.get(), "none");
    // The metric query needs an image on the canvas; if none can be made the probe is dropped and
    // the check fails.
    if (MagickNewImage(probe.canvas.get(), 32, 32, none.get()) != MagickTrue)
        return std::nullopt;
    DrawSetTextEncoding(probe.drawing.get(), "UTF-8");
    DrawSetFont(probe.drawing.get(), faces->front().fontReference.c_str());
    return probe;
}

std::optional<double> rightEdge(Probe& probe, const char* text) {
    std::optional<FontMetrics> metrics =
        queryFontMetrics(probe.canvas.get(), probe.drawing.get(), text);
    if (!metrics)
        return std::nullopt;
    return metrics->inkRight();
}

}  // namespace

const FontFace& selectFontFace(const std::vector<FontFace>& faces, bool boldWanted,
                               bool italicWanted) {
    const FontFace* candidate = nullptr;
    // A strong candidate always replaces the current one, so the last strong one wins; a weak one
    // is taken only while nothing is held, so the first weak one wins.
    int score = 0;  // 0 none, 1 weak, 50 strong
    for (const FontFace& face : faces) {
        const bool bold = isBold(face);
        if (bold == boldWanted && face.italic == italicWanted)
            return face;
        // Example, wanting bold upright from [regular 400, bold italic 700]: the regular face is
        // weak (italic off as wanted) and held with score 1; the bold italic face is strong (bold
        // as wanted) and replaces it.
        const bool strong = (boldWanted && bold && face.italic != italicWanted) ||
                            (italicWanted && face.italic && bold != boldWanted);
        if (strong) {
            candidate = &face;
            score = 50;
            continue;
        }
        const bool weak = (!boldWanted && !bold && face.italic != italicWanted) ||
                          (!italicWanted && !face.italic && bold != boldWanted);
        if (weak && score == 0) {
            candidate = &face;
            score = 1;
        }
    }
    return candidate ? *candidate : faces.front();
}

bool fontIsUsable(const FontCatalogue& catalogue, std::string_view family) {
    std::optional<Probe> probe = probeFor(catalogue, family);
    // Only whether "a" could be measured counts; the value itself is ignored.
    return probe && rightEdge(*probe, "a").has_value();
}

bool fontSupportsChinese(const FontCatalogue& catalogue, std::string_view family) {
    const std::vector<FontFace>* faces = catalogue.faces(family);
    if (!faces || faces->empty())
        return false;
    // When the catalogue lists Chinese families, a family outside the list is rejected without
    // drawing unless its first face is a user-mapped file; with an empty list every family goes on
    // to the drawing test.
    if (!catalogue.chineseFamilies().empty() && !faces->front().mappedFile &&
        !catalogue.isChineseFamily(faces->front().family))
        return false;
    std::optional<Probe> probe = probeFor(catalogue, family);
    if (!probe)
        return false;
    const std::optional<double> latin = rightEdge(*probe, "a");
    if (!latin)
        return false;
    const std::optional<double> chinese = rightEdge(*probe, "中");
    // The ink of 中 must end about 0.1 further right than that of "a"; for "a" ending at 10.0, 中
    // must pass 10.099999.
    return chinese && *chinese > *latin + 0.099999;
}

}  // namespace rz
