/*
 * Turns the image library's font-metric query into an array of 13 values. Those values then give a
 * text extent: width from the reported width and the pen advance, height from ascender minus
 * descender. textBoxSide turns a length into an integer box side.
 */
#include "core/text/text_measure.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace rz {

std::optional<FontMetrics> queryFontMetrics(MagickWand* canvas, DrawingWand* drawing,
                                            const std::string& text) {
    // The unique_ptr with MagickMemoryDeleter owns the returned array on every path out.
    std::unique_ptr<double, MagickMemoryDeleter> raw(
        MagickQueryFontMetrics(canvas, drawing, text.c_str()));
    if (!raw) {
        takeMagickException(canvas);
        return std::nullopt;
    }
    FontMetrics metrics;
    // Copies exactly 13 doubles, the size of `values`.
    std::memcpy(metrics.values.data(), raw.get(), sizeof metrics.values);
    return metrics;
}

std::optional<double> textWidthFrom(double w1, double w2) {
    if (w1 > 0 && w2 > 0) {
        if (std::fabs(w1 - w2) < 100)
            return std::max(w1, w2);
        return std::min(w1, w2);
    }
    if (w1 > 0)
        return w1;
    if (w2 > 0)
        return w2;
    return std::nullopt;
}

std::optional<TextExtent> measureText(MagickWand* canvas, DrawingWand* drawing,
                                      const std::string& text) {
    std::optional<FontMetrics> metrics = queryFontMetrics(canvas, drawing, text);
    if (!metrics)
        return std::nullopt;
    std::optional<double> width = textWidthFrom(metrics->textWidth(), metrics->penAfterText());
    if (!width)
        return std::nullopt;
    return TextExtent{*width, metrics->ascender() - metrics->descender()};
}

int textBoxSide(double length) {
    const double whole = std::floor(length);
    // Rounds up, then adds one: 12.3 gives 12 + 1 + 1 = 14, and 12.0 gives 13.
    return static_cast<int>(whole) + (length > whole ? 1 : 0) + 1;
}

}  // namespace rz
