/*
 * Tests `makeTextOverlay`, which turns the text settings into a transparent MagickWand image. The
 * tests cover its size, frame geometry, colours, decorations, opacity, rotation and the cases
 * where nothing is drawn. Each test starts from reader presets set in SetUp, changes a few
 * settings and renders again. The results are then checked with pixel helpers built on MagickWand
 * calls, and all renders share one catalogue built from the system fonts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/text/text_overlay.h"
#include "support/picture_fixtures.h"

namespace rz {
namespace {

struct Rgba {
    double red, green, blue, alpha;
};

// Returns each channel in the 0..1 range, read through a pixel wand that `PixelWandPtr` releases.
Rgba pixelAt(MagickWand* picture, long x, long y) {
    PixelWandPtr pixel = newPixelWand();
    MagickGetImagePixelColor(picture, x, y, pixel.get());
    return {PixelGetRed(pixel.get()), PixelGetGreen(pixel.get()), PixelGetBlue(pixel.get()),
            PixelGetAlpha(pixel.get())};
}

// Exports the whole image as 8-bit RGBA bytes, four per pixel, so a 10×5 image gives 200 bytes.
std::vector<unsigned char> rgbaBytes(MagickWand* picture) {
    const size_t w = MagickGetImageWidth(picture), h = MagickGetImageHeight(picture);
    std::vector<unsigned char> bytes(w * h * 4);
    MagickExportImagePixels(picture, 0, 0, w, h, "RGBA", CharPixel, bytes.data());
    return bytes;
}

double largestAlpha(MagickWand* picture) {
    const std::vector<unsigned char> bytes = rgbaBytes(picture);
    unsigned char most = 0;
    // Starting at index 3 and stepping by 4 visits only the alpha bytes.
    for (size_t i = 3; i < bytes.size(); i += 4)
        most = std::max(most, bytes[i]);
    // Scales the value to 0..1 so it compares with the alpha from `pixelAt`; for example, 255
    // becomes 1.0.
    return most / 255.0;
}

// Largest alpha in a rectangle [x0, x1) x [y0, y1).
double largestAlphaIn(MagickWand* picture, long x0, long y0, long x1, long y1) {
    double most = 0;
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x)
            most = std::max(most, pixelAt(picture, x, y).alpha);
    return most;
}

class TextOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        s = readerPresets();
        s.sy_text_opacity = 100;
        s.sy_text_htmlColor = "#000000";
        s.sy_text = "Ab 水印";
        s.sy_text_fontName = "文泉驿正黑";
        s.sy_text_fontSize = 26;
        // This later colour, red, is the one the transparency test checks opaque pixels against.
        s.sy_text_htmlColor = "#ff0000";
    }
    static const FontCatalogue& catalogue() {
        static const FontCatalogue c = FontCatalogue::fromSystem({});
        return c;
    }
    MagickWandPtr render() {
        // `EXPECT_NE` is used here because gtest's `ASSERT_*` macros can only be used in functions
        // returning void.
        MagickWandPtr overlay = makeTextOverlay(s, catalogue(), dpi);
        EXPECT_NE(overlay, nullptr);
        return overlay;
    }
    // Tests may change this before calling `render` to draw at another resolution.
    int dpi = 96;
    static size_t width(const MagickWandPtr& w) { return MagickGetImageWidth(w.get()); }
    static size_t height(const MagickWandPtr& w) { return MagickGetImageHeight(w.get()); }

    ProcessingSettings s;
};

TEST_F(TextOverlay, CanvasIsTheTextBoxPlusFrameAndPaddingOnEverySide) {
    MagickWandPtr bare = render();
    // The text box follows the font size in screen pixels (26 points at 96 dpi).
    EXPECT_GT(height(bare), 34u);
    // 26 points at 96 dpi is 26 × 96 / 72 ≈ 34.7 pixels. The bounds leave room for the line height
    // above that.
    EXPECT_LT(height(bare), 52u);

    s.sy_text_border_size = 3;
    s.sy_text_padding_left_right = 5;
    s.sy_text_padding_top_bottom = 7;
    MagickWandPtr framed = render();
    // The frame and padding are added on both sides: width grows by 2·3 + 2·5 = 16 and height by
    // 2·3 + 2·7 = 20.
    EXPECT_EQ(width(framed), width(bare) + 2 * 3 + 2 * 5);
    EXPECT_EQ(height(framed), height(bare) + 2 * 3 + 2 * 7);

    dpi = 192;
    MagickWandPtr sharper = render();
    // Doubling the dpi roughly doubles the text box. Since `framed` is `bare` + 20, the check
    // needs `sharper` > 1.5 × `bare` + 20.
    EXPECT_GT(height(sharper), height(framed) + height(bare) / 2);
}

TEST_F(TextOverlay, WithoutBackgroundOrFrameOnlyTheTextIsDrawn) {
    s.sy_text_padding_left_right = 6;
    s.sy_text_padding_top_bottom = 6;
    // A background colour of -1 means no fill is drawn. With a frame size of 0, the corner radius
    // below has nothing to round.
    s.sy_text_background_color = -1;
    s.sy_text_border_size = 0;
    s.sy_text_border_corner_radius = 10;
    MagickWandPtr overlay = render();
    const long w = static_cast<long>(width(overlay)), h = static_cast<long>(height(overlay));
    // The padding is a transparent margin.
    EXPECT_EQ(largestAlphaIn(overlay.get(), 0, 0, w, 6), 0.0);
    EXPECT_EQ(largestAlphaIn(overlay.get(), 0, h - 6, w, h), 0.0);
    EXPECT_EQ(largestAlphaIn(overlay.get(), 0, 0, 6, h), 0.0);
    EXPECT_EQ(largestAlphaIn(overlay.get(), w - 6, 0, w, h), 0.0);
    // The text itself is there, in its colour.
    EXPECT_EQ(largestAlpha(overlay.get()), 1.0);
    const std::vector<unsigned char> bytes = rgbaBytes(overlay.get());
    for (size_t i = 0; i < bytes.size(); i += 4) {
        // Only fully opaque pixels are checked, because antialiased edge pixels have partial
        // alpha.
        if (bytes[i + 3] == 255) {
            EXPECT_EQ(bytes[i], 255);
            EXPECT_EQ(bytes[i + 1], 0);
            EXPECT_EQ(bytes[i + 2], 0);
        }
    }
}

TEST_F(TextOverlay, SquareFrameIsStrokedOnTheEdgeAndRoundFrameIsInset) {
    s.sy_text_border_size = 3;
    s.sy_text_border_color = 0xff0000;  // blue
    s.sy_text_padding_left_right = 10;
    s.sy_text_padding_top_bottom = 10;

    s.sy_text_border_corner_radius = 0;
    MagickWandPtr square = render();
    // The middle row keeps the probes away from the corners.
    const long mid = static_cast<long>(height(square)) / 2;
    // Stroke 2 * 3 - 1.5 = 4.5 wide centred on the edge: about 2.25 pixels inside.
    for (long x : {0L, 1L}) {
        const Rgba p = pixelAt(square.get(), x, mid);
        EXPECT_EQ(p.alpha, 1.0) << x;
        EXPECT_EQ(p.blue, 1.0) << x;
        EXPECT_EQ(p.red, 0.0) << x;
    }
    // Pixel 4 lies beyond the ≈2.25-pixel inner half of the stroke, inside the transparent
    // padding.
    EXPECT_EQ(pixelAt(square.get(), 4, mid).alpha, 0.0);
    EXPECT_EQ(pixelAt(square.get(), 0, 0).alpha, 1.0);  // square corner

    s.sy_text_border_corner_radius = 10;
    MagickWandPtr round = render();
    // The corner radius changes the stroke, not the canvas size.
    EXPECT_EQ(width(round), width(square));
    // Stroke 3 wide on the line inset by 1: pixels 0..2, the middle one full.
    EXPECT_EQ(pixelAt(round.get(), 1, mid).alpha, 1.0);
    EXPECT_EQ(pixelAt(round.get(), 1, mid).blue, 1.0);
    EXPECT_EQ(pixelAt(round.get(), 4, mid).alpha, 0.0);
    EXPECT_EQ(pixelAt(round.get(), 0, 0).alpha, 0.0);  // rounded corner
}

TEST_F(TextOverlay, UnderlineWinsOverStrikeThrough) {
    s.sy_text_isUnderlineDecoration = 1;
    // The temporary `MagickWandPtr` lives until the end of the full expression, so the pixels are
    // exported before it is released.
    const std::vector<unsigned char> underline = rgbaBytes(render().get());
    s.sy_text_isLineThroughDecoration = 1;
    const std::vector<unsigned char> both = rgbaBytes(render().get());
    s.sy_text_isUnderlineDecoration = 0;
    const std::vector<unsigned char> strike = rgbaBytes(render().get());
    s.sy_text_isLineThroughDecoration = 0;
    const std::vector<unsigned char> plain = rgbaBytes(render().get());

    // When both flags are set, the output matches underline alone, while each decoration on its
    // own changes the image.
    EXPECT_EQ(both, underline);
    EXPECT_NE(both, strike);
    EXPECT_NE(underline, plain);
    EXPECT_NE(strike, plain);
}

TEST_F(TextOverlay, OpacityAppliesToTextFillAndFrame) {
    // At 40% opacity, each drawn layer has alpha 0.4.
    s.sy_text_opacity = 40;
    s.sy_text_background_color = 0x00ff00;
    s.sy_text_border_size = 2;
    s.sy_text_padding_left_right = 4;
    s.sy_text_padding_top_bottom = 4;
    MagickWandPtr overlay = render();
    const long mid = static_cast<long>(height(overlay)) / 2;
    // 40 % over 40 % leaves 64 %: the frame over the fill, the text over the fill.
    EXPECT_NEAR(pixelAt(overlay.get(), 0, mid).alpha, 0.64, 0.01);
    EXPECT_NEAR(pixelAt(overlay.get(), 4, mid).alpha, 0.4, 0.01);  // fill alone
    EXPECT_NEAR(largestAlpha(overlay.get()), 0.64, 0.01);

    s.sy_text_background_color = -1;
    MagickWandPtr frameOnly = render();
    // Without the fill, the frame is a single 0.4 layer, and pixel 4 falls in the bare padding.
    EXPECT_NEAR(pixelAt(frameOnly.get(), 0, mid).alpha, 0.4, 0.01);
    EXPECT_EQ(pixelAt(frameOnly.get(), 4, mid).alpha, 0.0);

    s.sy_text_border_size = 0;
    EXPECT_NEAR(largestAlpha(render().get()), 0.4, 0.01);  // the text alone
}

TEST_F(TextOverlay, RotationGrowsTheCanvasAndKeepsItsCornersTransparent) {
    s.sy_text_background_color = 0xff0000;
    MagickWandPtr level = render();
    s.sy_text_rotate = 45;
    MagickWandPtr turned = render();
    // A box rotated by 45° has a bounding square with side (w + h)·cos 45° = (w + h)/√2; for
    // example, w = 100 and h = 40 give about 99.
    const double diagonal = (width(level) + height(level)) / std::sqrt(2.0);
    EXPECT_NEAR(static_cast<double>(width(turned)), diagonal, 3);
    EXPECT_NEAR(static_cast<double>(height(turned)), diagonal, 3);
    const long w = static_cast<long>(width(turned)), h = static_cast<long>(height(turned));
    // The corners of the bounding square lie outside the turned box, so they stay transparent,
    // while its centre is covered by the opaque fill.
    for (auto [x, y] : {std::pair{0L, 0L}, {w - 1, 0L}, {0L, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(pixelAt(turned.get(), x, y).alpha, 0.0) << x << "," << y;
    EXPECT_EQ(pixelAt(turned.get(), w / 2, h / 2).alpha, 1.0);
}

TEST_F(TextOverlay, NothingIsRenderedWithoutTextOrKnownFamily) {
    s.sy_text_weight = 0;
    render();
    // `makeTextOverlay` takes the settings by non-const reference and stores the weight of the
    // face it chose.
    EXPECT_EQ(s.sy_text_weight, 400);  // the chosen face's weight is written back

    ProcessingSettings empty = s;
    empty.sy_text.clear();
    // Both an empty text and an unknown family give a null overlay instead of an empty image.
    EXPECT_EQ(makeTextOverlay(empty, catalogue(), dpi), nullptr);
    ProcessingSettings unknown = s;
    unknown.sy_text_fontName = "No Such Font";
    EXPECT_EQ(makeTextOverlay(unknown, catalogue(), dpi), nullptr);
}

}  // namespace
}  // namespace rz
