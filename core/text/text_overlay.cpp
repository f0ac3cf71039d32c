/*
 * Builds the fixed-size watermark picture. makeTextOverlay picks a face, sets up the drawing,
 * converts the point size to pixels and measures the text on a 1x1 scratch canvas. It passes the
 * rounded-up box to composeTextOverlay. That function makes a transparent canvas of text plus
 * padding plus border on each side, draws fill and frame, annotates the text over them, then
 * rotates. The one drawing is used both to measure and to draw, so the box fits the rendered text.
 */
#include "core/text/text_overlay.h"

#include <optional>

#include "core/text/font_checks.h"
#include "core/text/text_measure.h"

namespace rz {
namespace {

PixelWandPtr colour(const std::string& text) {
    PixelWandPtr pixel = newPixelWand();
    // A colour string the library cannot parse falls back to black rather than failing the render.
    if (PixelSetColor(pixel.get(), text.c_str()) != MagickTrue)
        PixelSetColor(pixel.get(), "#000000");
    return pixel;
}

// Fill and frame of the block. A rounded frame sits inset by half its width so
// its stroke stays on the canvas; a square one is stroked on the canvas edge with
// about twice the width, so that roughly the frame width shows inside.
void drawTextFrame(MagickWand* canvas, const ProcessingSettings& s) {
    const int border = s.sy_text_border_size;
    // -1 means no fill; any other value is a packed colour passed to colorToHtml.
    const bool hasBackground = s.sy_text_background_color != -1;
    if (!hasBackground && border <= 0)
        return;

    DrawingWandPtr frame = newDrawingWand();
    PixelWandPtr fill =
        colour(hasBackground ? colorToHtml(static_cast<std::uint32_t>(s.sy_text_background_color))
                             : "none");
    DrawSetFillColor(frame.get(), fill.get());
    PixelWandPtr stroke = colour(
        border > 0 ? colorToHtml(static_cast<std::uint32_t>(s.sy_text_border_color)) : "none");
    DrawSetStrokeColor(frame.get(), stroke.get());
    if (border > 0)
        DrawSetStrokeWidth(frame.get(), border);
    // Opacity is a percentage: 100 keeps the library default, and 60 sets 0.6 on the fill and on
    // the stroke where each is drawn.
    if (s.sy_text_opacity != 100) {
        const double opacity = s.sy_text_opacity / 100.0;
        if (hasBackground)
            DrawSetFillOpacity(frame.get(), opacity);
        if (border > 0)
            DrawSetStrokeOpacity(frame.get(), opacity);
    }

    const double width = static_cast<double>(MagickGetImageWidth(canvas));
    const double height = static_cast<double>(MagickGetImageHeight(canvas));
    const int radius = s.sy_text_border_corner_radius;
    if (radius != 0) {
        // With border 6 the inset is 3, and a 6-wide stroke centred on that line spans exactly
        // from the canvas edge inwards.
        const int inset = border / 2;
        DrawRoundRectangle(frame.get(), inset, inset, width - inset - 1, height - inset - 1, radius,
                           radius);
    } else {
        if (border > 0)
            DrawSetStrokeWidth(frame.get(), 2 * border - 1.5);
        DrawRectangle(frame.get(), 0, 0, width - 1, height - 1);
    }
    MagickDrawImage(canvas, frame.get());
}

}  // namespace

int pointsToPixels(int points, int screenDpi) {
    // Integer arithmetic truncates: 26 points at 96 dpi is 2496 / 72 = 34 pixels; a dpi of 0 or
    // less uses 96.
    return points * (screenDpi > 0 ? screenDpi : 96) / 72;
}

DrawingWandPtr textDrawing(const ProcessingSettings& s, const FontFace& face) {
    DrawingWandPtr drawing = newDrawingWand();
    DrawSetTextEncoding(drawing.get(), "UTF-8");
    DrawSetGravity(drawing.get(), CenterGravity);
    DrawSetFont(drawing.get(), face.fontReference.c_str());
    if (s.sy_text_isItalic)
        DrawSetFontStyle(drawing.get(), ItalicStyle);
    if (s.sy_text_isUnderlineDecoration)
        DrawSetTextDecoration(drawing.get(), UnderlineDecoration);
    else if (s.sy_text_isLineThroughDecoration)
        DrawSetTextDecoration(drawing.get(), LineThroughDecoration);
    else
        DrawSetTextDecoration(drawing.get(), NoDecoration);
    PixelWandPtr fill = colour(s.sy_text_htmlColor);
    DrawSetFillColor(drawing.get(), fill.get());
    if (s.sy_text_opacity < 100)
        DrawSetFillOpacity(drawing.get(), s.sy_text_opacity / 100.0);
    return drawing;
}

MagickWandPtr composeTextOverlay(const ProcessingSettings& s, DrawingWand* drawing,
                                 const std::string& text, int textWidth, int textHeight) {
    // Summed in long so large border or padding values cannot overflow int before the size check;
    // border 2, padding 10 and text 100 give 4 + 20 + 100 = 124.
    const long width = 2L * s.sy_text_border_size + 2L * s.sy_text_padding_left_right + textWidth;
    const long height = 2L * s.sy_text_border_size + 2L * s.sy_text_padding_top_bottom + textHeight;
    // Negative border or padding can bring a side below one, and then no canvas is made.
    if (width < 1 || height < 1)
        return nullptr;

    MagickWandPtr canvas = newMagickWand();
    PixelWandPtr none = colour("none");
    if (MagickNewImage(canvas.get(), static_cast<size_t>(width), static_cast<size_t>(height),
                       none.get()) != MagickTrue) {
        takeMagickException(canvas.get());
        return nullptr;
    }
    // The frame is drawn first so the text lands on top of the fill.
    drawTextFrame(canvas.get(), s);
    // The centre gravity from textDrawing places the text in the middle of the canvas at offset
    // 0,0.
    MagickAnnotateImage(canvas.get(), drawing, 0, 0, 0, text.c_str());
    // Only positive angles rotate; corners exposed by the rotation are filled with the transparent
    // "none" colour.
    if (s.sy_text_rotate > 0)
        MagickRotateImage(canvas.get(), none.get(), s.sy_text_rotate);
    takeMagickException(canvas.get());
    return canvas;
}

MagickWandPtr makeTextOverlay(ProcessingSettings& s, const FontCatalogue& catalogue,
                              int screenDpi) {
    if (s.sy_text.empty())
        return nullptr;
    const std::vector<FontFace>* faces = catalogue.faces(s.sy_text_fontName);
    if (!faces || faces->empty())
        return nullptr;
    const FontFace& face = selectFontFace(*faces, s.sy_text_isBold != 0, s.sy_text_isItalic != 0);
    // The weight of the face actually chosen is written back into the settings.
    s.sy_text_weight = face.weight;

    DrawingWandPtr drawing = textDrawing(s, face);
    // The size must be set before measuring so the extent matches what composeTextOverlay later
    // draws.
    DrawSetFontSize(drawing.get(), pointsToPixels(s.sy_text_fontSize, screenDpi));

    MagickWandPtr measuring = newMagickWand();
    PixelWandPtr none = colour("none");
    if (MagickNewImage(measuring.get(), 1, 1, none.get()) != MagickTrue)
        return nullptr;
    std::optional<TextExtent> extent = measureText(measuring.get(), drawing.get(), s.sy_text);
    if (!extent)
        return nullptr;
    // Each side is rounded up plus one before the block is sized.
    return composeTextOverlay(s, drawing.get(), s.sy_text, textBoxSide(extent->width),
                              textBoxSide(extent->height));
}

}  // namespace rz
