#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/text/text_ratio.h"
#include "support/picture_fixtures.h"

namespace rz {
namespace {

// A font whose box grows in proportion to the point size, recording the sizes
// asked for.
struct LinearFont {
    double widthPerPoint;
    double heightPerPoint;
    std::vector<int> asked{};
    MeasureAtPoints measurer() {
        return [this](int points) -> std::optional<std::pair<int, int>> {
            asked.push_back(points);
            return std::make_pair(static_cast<int>(std::lround(widthPerPoint * points)),
                                  static_cast<int>(std::lround(heightPerPoint * points)));
        };
    }
    RatioReference reference(bool byWidth) const {
        RatioReference r;
        r.width = static_cast<int>(std::lround(widthPerPoint * 72));
        r.height = static_cast<int>(std::lround(heightPerPoint * 72));
        r.byWidth = byWidth;
        r.pixelsPerPoint = (byWidth ? r.width : r.height) / 72.0;
        return r;
    }
};

TEST(FontSizeSearch, LandsOnTheTargetOrTheClosestMeasuredSize) {
    {  // The reference itself: no measurement at all.
        LinearFont font{5, 2};
        std::optional<SizeChoice> c = searchFontSize(144, font.reference(false), font.measurer());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->points, 72);
        EXPECT_EQ(c->boxHeight, 144);
        EXPECT_TRUE(font.asked.empty());
    }
    {  // A proportional font is hit on the first try, here by width.
        LinearFont font{5, 2};
        std::optional<SizeChoice> c = searchFontSize(150, font.reference(true), font.measurer());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->points, 30);
        EXPECT_EQ(c->boxWidth, 150);
        EXPECT_EQ(c->boxHeight, 60);
        EXPECT_EQ(font.asked, (std::vector<int>{30}));
    }
    {  // 3 pixels a point cannot make 100: 33 (99) and 34 (102) alternate; the
       // closer one is drawn at its own size.
        LinearFont font{1, 3};
        std::optional<SizeChoice> c = searchFontSize(100, font.reference(false), font.measurer());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->points, 33);
        EXPECT_EQ(c->boxHeight, 99);
        EXPECT_EQ(font.asked, (std::vector<int>{33, 34, 33}));
    }
    {  // Growing past the reference.
        LinearFont font{1, 2};
        std::optional<SizeChoice> c = searchFontSize(300, font.reference(false), font.measurer());
        ASSERT_TRUE(c);
        EXPECT_EQ(c->points, 150);
        EXPECT_GT(font.asked.front(), 72);
    }
}

TEST(FontSizeSearch, NeverGoesBelowSixPointsNorBeyondFiveMeasurements) {
    LinearFont tiny{1, 2};
    std::optional<SizeChoice> c = searchFontSize(3, tiny.reference(false), tiny.measurer());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->points, 6);
    EXPECT_EQ(c->boxHeight, 12);
    for (int points : tiny.asked)
        EXPECT_GE(points, 6);

    // A font whose measurements jump around never settles: five measurements,
    // then the closest stored try, the earlier of two equally close ones.
    std::vector<int> asked;
    const int heights[] = {150, 40, 130, 70, 110};
    MeasureAtPoints erratic = [&](int points) -> std::optional<std::pair<int, int>> {
        const int height = heights[asked.size()];
        asked.push_back(points);
        return std::make_pair(points, height);
    };
    RatioReference r{72, 144, 2.0, false};
    c = searchFontSize(100, r, erratic);
    ASSERT_TRUE(c);
    EXPECT_EQ(asked, (std::vector<int>{50, 33, 82, 63, 90}));
    EXPECT_EQ(c->points, 82);
    EXPECT_EQ(c->boxHeight, 130);

    MeasureAtPoints failing = [](int) -> std::optional<std::pair<int, int>> {
        return std::nullopt;
    };
    EXPECT_FALSE(searchFontSize(100, r, failing));
}

class RatioOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        s = readerPresets();
        s.sy_text_opacity = 100;
        s.sy_text_htmlColor = "#000000";
        s.sy_text = "水印 Watermark";
        s.sy_text_fontName = "文泉驿正黑";
        s.bTextSizeScale = 1;
        s.nTextSizeScaleValue = 6;
        s.nTextSizeScaleType = 0;
    }
    static const FontCatalogue& catalogue() {
        static const FontCatalogue c = FontCatalogue::fromSystem({});
        return c;
    }
    std::optional<PreparedText> measure(ProcessingSettings& r) {
        return measureTextForRatio(r, catalogue(), 96);
    }
    static MagickWandPtr render(const ProcessingSettings& r, const PreparedText& prepared,
                                int target) {
        return renderTextOverlayForSize(r, prepared, target, 96);
    }
    ProcessingSettings s;
};

TEST_F(RatioOverlay, SixPercentOfAThousandPixelHighPictureGivesSixtyPixelsOfText) {
    std::optional<PreparedText> prepared = measure(s);
    ASSERT_TRUE(prepared);
    std::optional<RatioReference> reference = prepared->reference;
    ASSERT_TRUE(reference);
    ASSERT_GT(reference->height, 60);  // so the search starts below 72 points

    const int target = 1000 * s.nTextSizeScaleValue / 100;
    MagickWandPtr overlay = render(s, *prepared, target);
    ASSERT_NE(overlay, nullptr);
    // One point is 4/3 pixel at 96 dpi; the search ends within a point's reach.
    EXPECT_NEAR(static_cast<double>(MagickGetImageHeight(overlay.get())), 60.0, 2.0);

    // Frame and padding come on top of the text box.
    s.sy_text_border_size = 2;
    s.sy_text_padding_top_bottom = 5;
    MagickWandPtr framed = render(s, *prepared, target);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(MagickGetImageHeight(framed.get()), MagickGetImageHeight(overlay.get()) + 14);

    // By width: 6 percent of a 1000-pixel-wide picture.
    s.nTextSizeScaleType = 1;
    s.sy_text_border_size = 0;
    s.sy_text_padding_top_bottom = 0;
    prepared = measure(s);
    ASSERT_TRUE(prepared);
    overlay = render(s, *prepared, 60);
    ASSERT_NE(overlay, nullptr);
    EXPECT_NEAR(static_cast<double>(MagickGetImageWidth(overlay.get())), 60.0, 6.0);
}

TEST_F(RatioOverlay, NoOverlayForATargetBelowOneAnEmptyTextOrAFailedMeasurement) {
    std::optional<PreparedText> prepared = measure(s);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(render(s, *prepared, 10 * 6 / 100), nullptr);  // 10 pixels high: 0
    EXPECT_NE(render(s, *prepared, 1), nullptr);

    ProcessingSettings empty = s;
    empty.sy_text.clear();
    std::optional<PreparedText> nothing = measure(empty);
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->reference);
    EXPECT_EQ(render(empty, *nothing, 60), nullptr);

    // A failed measurement gives nothing to draw with.
    ProcessingSettings unknown = s;
    unknown.sy_text_fontName = "No Such Font";
    EXPECT_FALSE(measure(unknown));
    EXPECT_EQ(render(s, PreparedText{}, 60), nullptr);
}

}  // namespace
}  // namespace rz
