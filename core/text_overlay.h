#pragma once
// The text watermark's picture: the text drawn with its font, colour, opacity and
// decoration on a transparent block with padding, an optional fill and frame,
// then rotated. Fixed-size mode renders it once per collection and keeps it for
// the whole run.

#include <string>

#include "core/font_catalogue.h"
#include "services/magick_handles.h"

namespace rz {

// The text-watermark fields of the processing record, under the record's names.
struct TextWatermarkFields {
    std::string sy_text;
    int sy_text_rotate = 0;
    int sy_text_opacity = 100;
    std::string sy_text_fontName;
    int sy_text_fontSize = 26;
    std::string sy_text_htmlColor = "#000000";
    int sy_text_isItalic = 0;
    int sy_text_isBold = 0;
    int sy_text_weight = 400;
    int sy_text_isUnderlineDecoration = 0;
    int sy_text_isLineThroughDecoration = 0;
    int sy_text_background_color = -1;
    int sy_text_border_size = 0;
    int sy_text_border_corner_radius = 0;
    int sy_text_border_color = 0;
    int sy_text_padding_left_right = 0;
    int sy_text_padding_top_bottom = 0;
    int bTextSizeScale = 0;
    int nTextSizeScaleValue = 6;
    int nTextSizeScaleType = 0;
};

// Pixels per inch of the screen the user judges sizes on. Font sizes in points
// become pixels as points * dpi / 72. The desktop program sets it from its screen;
// without a screen it stays 96.
void setScreenDpi(int dpi);
int screenDpi();
int pointsToPixels(int points);

// A drawing set up for the watermark text with `face`: UTF-8, the face's file,
// italic style when asked, underline (which wins) or strike-through, fill colour
// and, below 100 percent, fill opacity. Gravity centre.
DrawingWandPtr textDrawing(const TextWatermarkFields& s, const FontFace& face);

// The block around a text box of `textWidth` x `textHeight`: frame and padding
// on every side, fill and frame drawn, the text centred with `drawing`, then
// rotated. Null when the library cannot make the canvas.
MagickWandPtr composeTextOverlay(const TextWatermarkFields& s, DrawingWand* drawing,
                                 const std::string& text, int textWidth, int textHeight);

// The fixed-size overlay for the settings: nothing for an empty text, a family
// the catalogue does not know or a text that cannot be measured. The chosen
// face's weight is written back to `sy_text_weight`.
MagickWandPtr makeTextOverlay(TextWatermarkFields& s, const FontCatalogue& catalogue);

// Replaces the process-wide overlay with `makeTextOverlay` on the process-wide
// catalogue.
void renderTextOverlay(TextWatermarkFields& s);

// Composites the process-wide overlay onto `picture` (see placeOverlay); false
// when there is none.
bool placeTextOverlay(MagickWand* picture, int horizontalCode, long horizontalMargin,
                      int verticalCode, long verticalMargin, bool tiled, long spacing);
bool hasTextOverlay();
// Drops it (start-up state; tests).
void clearTextOverlay();

}  // namespace rz
