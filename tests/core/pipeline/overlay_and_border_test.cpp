/*
 * Checks the arithmetic behind overlay placement and borders with worked numbers, then runs the
 * drawing calls on solid test pictures and reads pixels back. anchoredPosition and tilePositions
 * decide where placeOverlay draws. planBorder's plan decides what applyBorder crops and adds, so a
 * change to either rule shows both in the number tables and in the measured sizes and colours.
 */
#include <gtest/gtest.h>

#include "core/pipeline/border.h"
#include "core/pipeline/place_overlay.h"
#include "core/settings/processing_settings.h"
#include "support/picture_fixtures.h"

namespace rz {
namespace {

TEST(ColorToHtml, LowByteIsRedAndLeadingZerosStay) {
    // The low byte is red: 0x0C becomes the first pair and 0x0A the last.
    EXPECT_EQ(colorToHtml(0x000A0B0C), "#0c0b0a");
    EXPECT_EQ(colorToHtml(0x00FFFFFF), "#ffffff");
    EXPECT_EQ(colorToHtml(0x000000FF), "#ff0000");
    EXPECT_EQ(colorToHtml(0), "#000000");
}

TEST(PlaceOverlay, AnchorsAndTruncation) {
    EXPECT_EQ(anchorOf(0), Anchor::Centre);
    EXPECT_EQ(anchorOf(1), Anchor::Near);
    EXPECT_EQ(anchorOf(2), Anchor::Far);
    EXPECT_EQ(anchorOf(9), Anchor::Far);
    // Near gives the margin, Far gives 100 - 30 - 16 = 54, and Centre leaves the margin out: (100
    // - 31) / 2 = 34.
    EXPECT_EQ(anchoredPosition(Anchor::Near, 100, 30, 16), 16);
    EXPECT_EQ(anchoredPosition(Anchor::Centre, 100, 31, 16), 34);
    EXPECT_EQ(anchoredPosition(Anchor::Far, 100, 30, 16), 54);
    // (10 - 31) / 2 is -10.5, which becomes -10, not -11.
    EXPECT_EQ(anchoredPosition(Anchor::Centre, 10, 31, 0), -10);  // truncates toward zero
    EXPECT_EQ(anchoredPosition(Anchor::Far, 10, 30, 16), -36);    // may be negative
}

// The step is the overlay side plus the gap, 20 + 10 = 30, and the anchored 54 stays one of the
// entries.
TEST(PlaceOverlay, TileGridCoversThePictureAndHoldsTheAnchor) {
    // step 30: back from 54 to <= -20, forward to >= 100
    EXPECT_EQ(tilePositions(54, 100, 20, 10), (std::vector<long>{-36, -6, 24, 54, 84, 114}));
    // overlay larger than the picture: the anchored copy is still drawn
    std::vector<long> big = tilePositions(-10, 10, 31, 16);
    // With anchor -10, a 10 pixel picture and a 31 pixel overlay, the anchored position itself
    // must be listed, so the one copy that covers the whole picture is kept.
    EXPECT_NE(std::find(big.begin(), big.end(), -10), big.end());
}

TEST(PlaceOverlay, TiledSmallPictureStillGetsTheAnchoredCopy) {
    MagickWandPtr pic = test::solidPicture(10, 10, "#ffffff");
    MagickWandPtr logo = test::solidPicture(31, 31, "#ff0000");
    // A 31 pixel logo centred on 10 pixels starts at -10 and covers every pixel, so pixel (5, 5)
    // must come out red, not white.
    placeOverlay(pic.get(), logo.get(), Anchor::Centre, 0, Anchor::Centre, 0, true, 16);
    PixelWandPtr px = newPixelWand();
    MagickGetImagePixelColor(pic.get(), 5, 5, px.get());
    EXPECT_NEAR(PixelGetRed(px.get()), 1.0, 1e-6);
    EXPECT_NEAR(PixelGetGreen(px.get()), 0.0, 1e-6);
    placeOverlay(pic.get(), nullptr, Anchor::Centre, 0, Anchor::Centre, 0, false,
                 0);  // absent overlay: nothing
}

struct BorderCase {
    long W, H;
    int location;
    long S, P;
    bool resizeOn;
    BorderPlan expected;
};

TEST(Border, PlansInsideAndOutside) {
    EXPECT_EQ(borderLocationOf(0), BorderLocation::Outside);
    EXPECT_EQ(borderLocationOf(1), BorderLocation::Inside);
    EXPECT_EQ(borderLocationOf(2), BorderLocation::Outside);
    // Inside rows shave S + P from each edge: 800 - 2 * 5 = 790 at offset 5. For 30 x 20 with 10 +
    // 5, padding drops to 0 and the frame to 9, leaving 12 x 2. With resize off (6 x 6), the crop
    // falls to 1 x 1 and the frame and padding stay whole.
    const BorderCase cases[] = {
        {800, 600, 0, 3, 0, false, {false, 0, 0, 0, 0, 0, 3}},
        {800, 600, 1, 3, 2, false, {true, 790, 590, 5, 5, 2, 3}},
        {30, 20, 1, 10, 5, true, {true, 12, 2, 9, 9, 0, 9}},  // frame alone does not fit
        {6, 6, 1, 2, 2, false, {true, 1, 1, 4, 4, 2, 2}},
        // padding does not fit on the shorter side: it shrinks, the frame stays
        {100, 20, 1, 3, 8, true, {true, 82, 2, 9, 9, 6, 3}},
    };
    for (const auto& c : cases) {
        BorderPlan p = planBorder(c.W, c.H, borderLocationOf(c.location), c.S, c.P, c.resizeOn);
        EXPECT_EQ(p.crop, c.expected.crop);
        EXPECT_EQ(p.cropWidth, c.expected.cropWidth) << c.W << "x" << c.H;
        EXPECT_EQ(p.cropHeight, c.expected.cropHeight) << c.W << "x" << c.H;
        EXPECT_EQ(p.cropX, c.expected.cropX);
        EXPECT_EQ(p.cropY, c.expected.cropY);
        EXPECT_EQ(p.padding, c.expected.padding);
        EXPECT_EQ(p.frame, c.expected.frame);
    }
}

struct BorderPictureCase {
    long W, H;
    int location;
    long S, P;
    bool resizeOn;
    size_t outW, outH;
};

// Outside adds 2 * 3 to each side (806 x 606), Inside crops and frames back to the original size,
// and the 6 x 6 row grows to 1 + 2 * (2 + 2) = 9.
TEST(Border, ResultSizesAndColours) {
    const BorderPictureCase cases[] = {
        {800, 600, 0, 3, 0, false, 806, 606},
        {800, 600, 1, 3, 2, false, 800, 600},
        {30, 20, 1, 10, 5, true, 30, 20},
        {6, 6, 1, 2, 2, false, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        MagickWandPtr pic = test::solidPicture(c.W, c.H, "#00ff00");
        applyBorder(pic.get(), borderLocationOf(c.location), c.S, c.P, 0x000000FF, c.resizeOn);
        EXPECT_EQ(MagickGetImageWidth(pic.get()), c.outW);
        EXPECT_EQ(MagickGetImageHeight(pic.get()), c.outH);
    }
    // Inside 3 + 2 on 800 x 600: frame red, then white padding, then the picture.
    MagickWandPtr pic = test::solidPicture(800, 600, "#00ff00");
    applyBorder(pic.get(), BorderLocation::Inside, 3, 2, 0x000000FF, false);
    PixelWandPtr px = newPixelWand();
    // Along row 300 the 3 pixel red frame covers columns 0 to 2, the padding 3 and 4, and the
    // picture starts at 5.
    const std::pair<long, const char*> probes[] = {
        {0, "red"}, {2, "red"}, {3, "white"}, {4, "white"}, {5, "green"}};
    for (auto [offset, name] : probes) {
        MagickGetImagePixelColor(pic.get(), offset, 300, px.get());
        std::string want = name;
        double r = PixelGetRed(px.get()), g = PixelGetGreen(px.get()), b = PixelGetBlue(px.get());
        if (want == "red") {
            EXPECT_TRUE(r > 0.99 && g < 0.01 && b < 0.01) << offset;
        } else if (want == "white") {
            EXPECT_TRUE(r > 0.99 && g > 0.99 && b > 0.99) << offset;
        } else {
            EXPECT_TRUE(r < 0.01 && g > 0.99) << offset;
        }
    }
}

}  // namespace
}  // namespace rz
