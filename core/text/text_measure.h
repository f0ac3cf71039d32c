#pragma once
// Measuring a line of watermark text with the image library.

#include <array>
#include <optional>
#include <string>

#include "services/magick_handles.h"

namespace rz {

// What the library reports for a text: character width and height, ascender,
// descender, text width and height, maximum advance, the ink's bounding box
// (x1, y1, x2, y2) and the pen position after the text (x, y).
struct FontMetrics {
    std::array<double, 13> values{};
    double textWidth() const { return values[4]; }
    double ascender() const { return values[2]; }
    double descender() const { return values[3]; }
    double inkRight() const { return values[9]; }
    double penAfterText() const { return values[11]; }
};

std::optional<FontMetrics> queryFontMetrics(MagickWand* canvas, DrawingWand* drawing,
                                            const std::string& text);

struct TextExtent {
    double width = 0;
    double height = 0;
};

// The width of a text from its measured width w1 and the pen position after it
// w2: when both are positive the larger unless they differ by 100 or more (then
// the smaller, the larger being a glitch of the measurement); one positive value
// is taken as it is; nothing when neither is positive.
std::optional<double> textWidthFrom(double w1, double w2);

// Width by the rule above, height = ascender - descender.
std::optional<TextExtent> measureText(MagickWand* canvas, DrawingWand* drawing,
                                      const std::string& text);

// Side of the box a measured length needs: rounded up, plus one.
int textBoxSide(double length);

}  // namespace rz
