// The join preview: the joined group on white or on the checker texture, the
// search over the groups, and the pane's limits (a JPG result too large is
// refused with its text, a PNG result is cut to the limit with a notice).

#include <gtest/gtest.h>

#include "services/ascii_text.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/join/join_preview.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

using test::TempFolder;

// The image library is started once for the suite. Each test installs its own recording channel as
// the process channel and removes it in TearDown, so nothing logs into a destroyed channel.
class JoinPreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::startImageLibraryForTests(); }
    void SetUp() override { setProcessChannel(&channel); }
    void TearDown() override { setProcessChannel(nullptr); }
    test::RecordingChannel channel;
};

// Reads the green value at a pixel. A preview without a wand stores 8-bit RGB rows with three
// bytes per pixel and green second; a wand-backed preview gives a 0..1 value, which is scaled to
// 0..255 and rounded.
int greenAt(const JoinPreviewPicture& picture, long x, long y) {
    if (!picture.picture)
        return picture.pixels.row(y)[x * 3 + 1];
    PixelWandPtr p = newPixelWand();
    MagickGetImagePixelColor(picture.picture.get(), x, y, p.get());
    return static_cast<int>(PixelGetGreen(p.get()) * 255 + 0.5);
}

// Uses layout 1 and size rule 0 with the given gap and format; the tests show it puts pictures one
// above another and centres the narrower ones.
JoinSettings stacked(const char* format, int spacing) {
    JoinSettings s;
    s.layout = 1;
    s.sizeRule = 0;
    s.spacing = spacing;
    s.format = format;
    return s;
}

// For a transparent PNG, the gap and the centring margins show a checker of 255 and 204 squares,
// light at x 0 and dark at x 8. A JPG, or a PNG with keepTransparency 0, fills them with white.
TEST_F(JoinPreviewTest, GapsShowCheckerForTransparentPngAndWhiteOtherwise) {
    TempFolder folder;
    const std::vector<std::string> paths = {folder.file("a.png"), folder.file("b.png")};
    test::writeTestFile(paths[0], test::solidPictureBytes(40, 20, "#FF0000", "PNG"));
    test::writeTestFile(paths[1], test::solidPictureBytes(20, 20, "#0000FF", "PNG"));

    // 40 wide, 20 + 8 + 20 high; the gap is rows 20..27, the second picture
    // is centred with a 10-pixel margin on its left.
    const JoinPreviewPicture png = joinPreviewPicture(paths, stacked("PNG", 8));
    ASSERT_TRUE(png.found);
    EXPECT_EQ(png.width, 40);
    EXPECT_EQ(png.height, 48);
    EXPECT_EQ(greenAt(png, 0, 20), 255);  // light square
    EXPECT_EQ(greenAt(png, 8, 20), 204);  // dark square beside it
    EXPECT_EQ(greenAt(png, 0, 30), 204);  // centring margin
    EXPECT_EQ(greenAt(png, 20, 30), 0);   // the blue picture itself

    JoinSettings opaquePng = stacked("PNG", 8);
    opaquePng.keepTransparency = 0;
    // Both flat cases must show white in the gap and in the margin alike.
    for (const JoinSettings& s : {stacked("JPG", 8), opaquePng}) {
        SCOPED_TRACE(s.format);
        const JoinPreviewPicture flat = joinPreviewPicture(paths, s);
        ASSERT_TRUE(flat.found);
        EXPECT_EQ(greenAt(flat, 8, 20), 255);
        EXPECT_EQ(greenAt(flat, 8, 30), 255);
    }
}

// The fast 8-bit preview must match joinGroup's result on white to within 1 in every byte, for
// both layouts, with the unreadable file skipped.
TEST_F(JoinPreviewTest, PicturesLandWhereTheLibrarysJoinPutsThem) {
    TempFolder folder;
    const std::vector<std::string> paths = {folder.file("a.png"), folder.file("b.png"),
                                            folder.file("c.png"), folder.file("d.jpg")};
    test::writeTestFile(paths[0], test::solidPictureBytes(40, 20, "#FF0000", "PNG"));
    // Half transparent and shrunk to the common side.
    test::writeTestFile(paths[1], test::solidPictureBytes(80, 30, "rgba(0,0,255,0.5)", "PNG"));
    test::writeTestFile(paths[2], "not a picture");  // left out
    test::writeTestFile(paths[3], test::solidPictureBytes(20, 16, "#00FF00", "JPEG"));
    for (int layout : {1, 0}) {
        SCOPED_TRACE(layout);
        JoinSettings s = stacked("JPG", 6);
        s.layout = layout;
        const JoinPreviewPicture fast = joinPreviewPicture(paths, s);
        ASSERT_TRUE(fast.found);
        ASSERT_FALSE(fast.picture);  // composed at 8 bits
        // The library's own join on a white background serves as the reference.
        MagickWandPtr library = joinGroup(paths, s, "#FFFFFF");
        ASSERT_TRUE(library);
        const RgbPixels expected = exportRgb(library.get());
        ASSERT_EQ(fast.pixels.width, expected.width);
        ASSERT_EQ(fast.pixels.height, expected.height);
        // Largest per-byte difference over the whole RGB buffer; the sizes were checked equal
        // first, so the indexes line up.
        int worst = 0;
        for (std::size_t i = 0; i < expected.bytes.size(); ++i)
            worst = std::max(worst, std::abs(int(expected.bytes[i]) - int(fast.pixels.bytes[i])));
        EXPECT_LE(worst, 1);
    }
}

// makeJoinPreview steps from the start group, wraps at both ends and passes over groups that
// cannot join, such as one holding a single picture. From 0 with step 0 it lands on 1, from 2 with
// step 1 it wraps past 0 to 1, and from 0 with step -1 it wraps past 2 to 1.
TEST_F(JoinPreviewTest, SearchesTheGroupsAroundAndFallsBackToAWhiteDot) {
    TempFolder folder;
    const std::string pic = test::solidPictureBytes(10, 10, "#00FF00", "PNG");
    test::writeTestFile(folder.file("one/a.png"), pic);  // a single picture does not join
    test::writeTestFile(folder.file("two/a.png"), pic);
    test::writeTestFile(folder.file("two/b.png"), pic);
    test::writeTestFile(folder.file("three/a.png"), pic);
    const std::vector<std::string> groups = {folder.file("one"), folder.file("two"),
                                             folder.file("three")};
    const JoinSettings s = stacked("JPG", 0);

    JoinPreviewPicture p = makeJoinPreview(groups, {}, false, 0, 0, s);
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.index, 1);
    // Two 10-high pictures stacked with no gap give a height of 20.
    EXPECT_EQ(p.height, 20);
    p = makeJoinPreview(groups, {}, false, 2, 1, s);  // forward from the last wraps
    EXPECT_EQ(p.index, 1);
    p = makeJoinPreview(groups, {}, false, 0, -1, s);  // back from the first wraps
    EXPECT_EQ(p.index, 1);

    // When no group can join, the result is a 1 by 1 preview marked not found.
    p = makeJoinPreview({groups[0], groups[2]}, {}, false, 1, 0, s);
    EXPECT_FALSE(p.found);
    EXPECT_EQ(p.width, 1);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.pixels.width, 1);

    // In list mode the same path given twice still forms a pair and joins.
    p = makeJoinPreview({}, {folder.file("two/a.png"), folder.file("two/a.png")}, true, 0, 0, s);
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.height, 20);
}

// joinPane is given a limit of 100. A JPG with a side over it is refused with a text naming that
// side, and the width wins when both are over. A PNG is cut down to the limit, with a notice
// giving the old and new size.
TEST_F(JoinPreviewTest, PaneLimitsRefuseJpgAndCutPng) {
    struct Row {
        const char* name;
        const char* format;
        long w, h;
        std::string error, notice;
        int shownW, shownH;  // 0: nothing shown
    };
    const Row rows[] = {
        {"jpg_at_limit", "JPG", 100, 40, "", "", 100, 40},
        {"jpg_too_wide", "JPG", 101, 40, formatText(kJoinPaneTooWide, 101), "", 0, 0},
        {"jpg_too_tall", "JPG", 40, 150, formatText(kJoinPaneTooTall, 150), "", 0, 0},
        {"jpg_both_says_width", "JPG", 150, 150, formatText(kJoinPaneTooWide, 150), "", 0, 0},
        {"png_cut", "PNG", 150, 40, "", formatText(kJoinPaneCut, 150, 40, 100, 40), 100, 40},
        {"png_within", "PNG", 90, 90, "", "", 90, 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MagickWandPtr picture = test::solidPicture(row.w, row.h, "#808080");
        JoinSettings s;
        s.format = row.format;
        const JoinPane pane = joinPane(picture.get(), s, 100);
        EXPECT_EQ(pane.error, row.error);
        EXPECT_EQ(pane.notice, row.notice);
        if (row.shownW == 0) {
            EXPECT_FALSE(pane.shown);
            continue;
        }
        ASSERT_TRUE(pane.shown);
        EXPECT_EQ(pane.shown->width, row.shownW);
        EXPECT_EQ(pane.shown->height, row.shownH);
        // Grey through the pane's JPEG stays grey.
        EXPECT_NEAR(pane.shown->bytes[1], 0x80, 2);
    }
    // The texts speak of the real limit.
    EXPECT_NE(
        formatText(kJoinPaneTooWide, 70000).find("70000 像素，JPG格式支持的最大图片宽度 65500"),
        std::string::npos);
}

}  // namespace
}  // namespace rz
