#pragma once
// The text watermark's picture: the text drawn with its font, colour, opacity and
// decoration on a transparent block with padding, an optional fill and frame,
// then rotated. Fixed-size mode renders it once per collection and keeps it for
// the whole run.

#include <string>

#include "core/settings/processing_settings.h"
#include "core/text/font_catalogue.h"
#include "services/magick_handles.h"

namespace rz {

// Font sizes in points become pixels as points * dpi / 72, `dpi` being the pixels
// per inch of the screen the user judges sizes on (96 without a screen).
int pointsToPixels(int points, int screenDpi);

// A drawing set up for the watermark text with `face`: UTF-8, the face's file,
// italic style when asked, underline (which wins) or strike-through, fill colour
// and, below 100 percent, fill opacity. Gravity centre.
DrawingWandPtr textDrawing(const ProcessingSettings& s, const FontFace& face);

// The block around a text box of `textWidth` x `textHeight`: frame and padding
// on every side, fill and frame drawn, the text centred with `drawing`, then
// rotated. Null when the library cannot make the canvas.
MagickWandPtr composeTextOverlay(const ProcessingSettings& s, DrawingWand* drawing,
                                 const std::string& text, int textWidth, int textHeight);

// The fixed-size overlay for the settings: nothing for an empty text, a family
// the catalogue does not know or a text that cannot be measured. The chosen
// face's weight is written back to `sy_text_weight`.
MagickWandPtr makeTextOverlay(ProcessingSettings& s, const FontCatalogue& catalogue, int screenDpi);

}  // namespace rz
