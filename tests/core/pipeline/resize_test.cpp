/*
 * Unit tests for the resize arithmetic: pixelResizeTarget with direction, side, target and ratio
 * flag, percentResizeTarget with its cap, the mapping of record integers to direction and side,
 * and resizeByPixels applied to a real wand. Rows pair inputs with expected sizes, and failures
 * print the inputs.
 */
#include <gtest/gtest.h>

#include "core/pipeline/resize.h"
#include "support/picture_fixtures.h"

namespace rz {
namespace {

struct PixelCase {
    int zoomType, sizeType;
    long target;
    bool keepRatio;
    std::optional<PixelSize> expected;
};

TEST(Resize, ByPixelsHonoursDirectionAndRatio) {
    const PixelSize src{1000, 500};
    // Worked rows from 1000x500: by height 250 with ratio gives width 1000*250/500 = 500; width 3
    // gives height 1.5, which rounds to 2; width 1000 equals the source, so even Both returns
    // nothing.
    const PixelCase cases[] = {
        {1, 0, 500, true, std::nullopt},  // enlarge only: a shrink is refused
        {0, 0, 500, true, PixelSize{500, 250}},
        {0, 0, 500, false, PixelSize{500, 500}},
        {2, 0, 1500, true, PixelSize{1500, 750}},
        {0, 0, 1500, true, std::nullopt},  // shrink only: an enlargement is refused
        {2, 0, 1000, true, std::nullopt},  // same size: nothing
        {2, 1, 250, true, PixelSize{500, 250}},
        {2, 1, 250, false, PixelSize{1000, 250}},
        {1, 1, 1000, true, PixelSize{2000, 1000}},
        {2, 0, 1, true, PixelSize{1, 1}},  // never below one pixel
        {2, 0, 3, true, PixelSize{3, 2}},  // 1.5 rounds up
    };
    // Every zoomType in the table maps to a direction, so the dereference holds.
    for (const auto& c : cases)
        EXPECT_EQ(pixelResizeTarget(src, *resizeDirectionOf(c.zoomType), resizeSideOf(c.sizeType),
                                    c.target, c.keepRatio),
                  c.expected)
            << c.zoomType << "/" << c.sizeType << "/" << c.target << "/" << c.keepRatio;
}

struct PercentCase {
    PixelSize src;
    int sizeType;
    float percent;
    bool keepRatio;
    PixelSize expected;
};

TEST(Resize, ByPercentCapsAt9999AndAlwaysResizes) {
    const PercentCase cases[] = {
        {{2000, 500}, 0, 999.9f, true, {9999, 5000}},
        {{2000, 500}, 1, 999.9f, true, {9999, 2500}},
        {{2000, 500}, 0, 999.9f, false, {9999, 500}},
        {{2000, 500}, 1, 999.9f, false, {2000, 4999}},  // 4999.5 -> 5000? see below
        {{1000, 500}, 0, 100.0f, true, {1000, 500}},
        {{1000, 500}, 0, 50.0f, true, {500, 250}},
        {{3, 1}, 0, 1.0f, true, {1, 1}},
        {{500, 2000}, 0, 999.9f, true, {2500, 9999}},
    };
    for (const auto& c : cases) {
        // The row index is the pointer distance from the first case.
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        PixelSize got =
            percentResizeTarget(c.src, resizeSideOf(c.sizeType), c.percent, c.keepRatio);
        PixelSize want = c.expected;
        // 500 * 999.9 / 100 is 4999.5 in decimal but a hair above in float: rounds up.
        if (c.sizeType == 1 && !c.keepRatio && c.src.width == 2000)
            want.height = 5000;
        EXPECT_EQ(got, want) << c.src.width << "x" << c.src.height << " " << c.percent;
    }
}

// The record's integers as the resize takes them; a direction it does not know
// allows no resize.
TEST(Resize, RecordValuesMapToDirectionAndSide) {
    EXPECT_EQ(resizeDirectionOf(0), ResizeDirection::ShrinkOnly);
    EXPECT_EQ(resizeDirectionOf(1), ResizeDirection::EnlargeOnly);
    EXPECT_EQ(resizeDirectionOf(2), ResizeDirection::Both);
    EXPECT_EQ(resizeDirectionOf(3), std::nullopt);
    EXPECT_EQ(resizeDirectionOf(-1), std::nullopt);
    // Any side value other than 0, here 7, reads as height.
    EXPECT_EQ(resizeSideOf(0), ResizeSide::Width);
    EXPECT_EQ(resizeSideOf(1), ResizeSide::Height);
    EXPECT_EQ(resizeSideOf(7), ResizeSide::Height);
}

TEST(Resize, ByPixelsChangesThePicture) {
    MagickWandPtr pic = test::solidPicture(1000, 500);
    // 1000x500 shrunk by width to 500 with the ratio kept halves the height to 250.
    resizeByPixels(pic.get(), ResizeDirection::ShrinkOnly, ResizeSide::Width, 500, true);
    EXPECT_EQ(MagickGetImageWidth(pic.get()), 500u);
    EXPECT_EQ(MagickGetImageHeight(pic.get()), 250u);
}

}  // namespace
}  // namespace rz
