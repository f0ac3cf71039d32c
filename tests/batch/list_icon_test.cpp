/*
 * Tests for the list icons: a 96 x 96 RGBA image with a one-pixel frame around a 94 x 94 white
 * canvas, with the picture scaled and centred on it. placeInListIcon is tested as pure arithmetic.
 * makeListIcon is tested on real files, with pictureBox measuring where the non-white pixels
 * landed and comparing that with the expected placement. Other tests cover rotation, mirroring,
 * EXIF orientation, the JPEG size hint, the return codes for each kind of failure, and colour
 * handling for CMYK and 32-bit BMP.
 */
#include <gtest/gtest.h>

#include "batch/list_icon.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Loose thresholds, so JPEG compression and scaling at the edges do not change the verdict.
bool isWhite(const std::uint8_t* p) {
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}
bool isRed(const std::uint8_t* p) {
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}
bool isBlue(const std::uint8_t* p) {
    return p[0] < 60 && p[1] < 60 && p[2] > 200;
}

// Bounding box of the non-white pixels inside the frame, in canvas coordinates
// (the frame is 1 pixel, so canvas = icon - 1).
IconPlacement pictureBox(const ListIconImage& icon) {
    // Scans only inside the frame. An icon with no non-white pixel gives a default placement.
    int minX = 1000, minY = 1000, maxX = -1, maxY = -1;
    for (int y = 1; y < icon.height - 1; ++y)
        for (int x = 1; x < icon.width - 1; ++x)
            if (!isWhite(&icon.rgba[(y * icon.width + x) * 4])) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return {};
    return {minX - 1, minY - 1, maxX - minX + 1, maxY - minY + 1};
}

const std::uint8_t* pixel(const ListIconImage& icon, int x, int y) {
    return &icon.rgba[(y * icon.width + x) * 4];
}

void expectSame(const IconPlacement& a, const IconPlacement& b, const std::string& what) {
    EXPECT_EQ(a.x, b.x) << what;
    EXPECT_EQ(a.y, b.y) << what;
    EXPECT_EQ(a.width, b.width) << what;
    EXPECT_EQ(a.height, b.height) << what;
}

TEST(PlaceInListIcon, FitsIntoTheCanvasInWholePixels) {
    struct Case {
        int width, height;
        IconPlacement expected;
    };
    // The canvas is 94 x 94. For 50 x 20, x = (94 - 50) / 2 = 22 and y = (94 - 20) / 2 = 37. For
    // 300 x 100 the height is 31, and y = (94 - 31) / 2 = 31.5, rounded down to 31. For 5000 x 10
    // the height would be 10 * 94 / 5000 = 0.188, which is raised to 1.
    const Case cases[] = {
        {50, 20, {22, 37, 50, 20}},   // small: kept and centred
        {300, 100, {0, 31, 94, 31}},  // wide: 100 * 94 / 300 = 31
        {100, 300, {31, 0, 31, 94}},  // tall: centred across
        {94, 94, {0, 0, 94, 94}},    {95, 95, {0, 0, 94, 94}},
        {93, 1, {0, 46, 93, 1}},     {5000, 10, {0, 46, 94, 1}},  // never thinner than a pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        expectSame(placeInListIcon(c.width, c.height), c.expected,
                   std::to_string(c.width) + "x" + std::to_string(c.height));
    }
}

class MakeListIcon : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }
    std::string write(const std::string& name, const std::string& bytes) {
        test::writeTestFile(dir.file(name), bytes);
        return dir.file(name);
    }
    test::TempFolder dir;
};

TEST_F(MakeListIcon, PictureSitsOnWhiteInsideTheFrame) {
    struct Case {
        int width, height;
        IconPlacement expected;
    };
    const Case cases[] = {{50, 20, {22, 37, 50, 20}}, {300, 100, {0, 31, 94, 31}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        std::string path = write("p.png", test::solidPictureBytes(c.width, c.height, "red", "PNG"));
        ListIconImage icon;
        ASSERT_EQ(makeListIcon(path, 0, 0, icon), 1);
        ASSERT_EQ(icon.width, 96);
        ASSERT_EQ(icon.height, 96);
        ASSERT_EQ(icon.rgba.size(), 96u * 96 * 4);
        const std::uint8_t* corner = pixel(icon, 0, 0);
        // The frame colour is an opaque grey with red 0xd4, green 0xd0 and blue 0xc8.
        EXPECT_EQ((std::array<int, 4>{corner[0], corner[1], corner[2], corner[3]}),
                  (std::array<int, 4>{0xd4, 0xd0, 0xc8, 255}));
        // One added to each coordinate skips the frame and lands on the placement's top-left
        // pixel.
        EXPECT_TRUE(isRed(pixel(icon, 1 + c.expected.x, 1 + c.expected.y)));
        expectSame(pictureBox(icon), c.expected, std::to_string(c.width));
    }
}

TEST_F(MakeListIcon, PendingRotationAndMirrorTurnTheCanvas) {
    // Red on top, blue below.
    MagickWandPtr top = test::solidPicture(300, 50, "red");
    MagickWandPtr bottom = test::solidPicture(300, 50, "blue");
    MagickAddImage(top.get(), bottom.get());
    MagickResetIterator(top.get());
    // Stacks the two strips vertically into one 300 x 100 picture, with red on top.
    MagickWandPtr stacked(MagickAppendImages(top.get(), MagickTrue));
    std::string path = write("stack.png", test::encode(stacked.get(), "PNG"));

    ListIconImage plain, turned, mirrored;
    // The plain icon places it at {0, 31, 94, 31}, so red fills canvas rows 31 to 46 and blue
    // fills the rows below.
    ASSERT_EQ(makeListIcon(path, 0, 0, plain), 1);
    ASSERT_EQ(makeListIcon(path, 0, 90, turned), 1);
    // The second argument 1 flips the picture top to bottom. The third, 90, turns it a quarter
    // turn.
    ASSERT_EQ(makeListIcon(path, 1, 0, mirrored), 1);
    expectSame(pictureBox(turned), {32, 0, 31, 94}, "quarter turn");  // canvas x = 93 - y
    EXPECT_TRUE(isRed(pixel(plain, 47, 33)));
    EXPECT_TRUE(isBlue(pixel(mirrored, 47, 33)));  // flipped top to bottom
    // With canvas x = 93 - y, red rows 31 to 46 turn into columns 62 down to 47, so (62, 47) is
    // red. Blue rows 47 to 61 turn into columns 46 down to 32, which include 33.
    EXPECT_TRUE(isRed(pixel(turned, 62, 47)));     // top edge turned to the right
    EXPECT_TRUE(isBlue(pixel(turned, 33, 47)));
}

TEST_F(MakeListIcon, ExifTurnedPhotoIsShownUpright) {
    // Stored 40 x 20, displayed a quarter turn clockwise: 20 x 40 upright.
    std::string path = write("turned.jpg", test::orientedJpegBytes(40, 20, RightTopOrientation));
    ListIconImage icon;
    ASSERT_EQ(makeListIcon(path, 0, 0, icon), 1);
    // The upright 20 x 40 is centred at x = (94 - 20) / 2 = 37 and y = (94 - 40) / 2 = 27.
    expectSame(pictureBox(icon), {37, 27, 20, 40}, "upright");
}

TEST_F(MakeListIcon, SizeHintKeepsTheGeometryOfAFullDecode) {
    // Odd sizes, so the decoder's reduced picture rounds its sides up.
    std::string path = write("photo.jpg", test::solidPictureBytes(4001, 1003, "red", "JPEG"));
    ListIconImage hinted, full;
    // Decodes once with the JPEG size hint and once without it. Both icons must match the
    // placement of the full 4001 x 1003 size, which is 23 pixels high.
    ASSERT_EQ(makeListIcon(path, 0, 0, hinted, {.jpegSizeHint = true}), 1);
    ASSERT_EQ(makeListIcon(path, 0, 0, full, {.jpegSizeHint = false}), 1);
    expectSame(pictureBox(hinted), placeInListIcon(4001, 1003), "hinted");
    expectSame(pictureBox(full), placeInListIcon(4001, 1003), "full");
}

TEST_F(MakeListIcon, FailuresByKind) {
    ListIconImage icon;
    // An animated GIF gives -1. An unreadable or missing file gives 0. Both leave the icon's
    // pixels empty.
    EXPECT_EQ(makeListIcon(write("anim.gif", test::animatedGifBytes()), 0, 0, icon), -1);
    EXPECT_EQ(makeListIcon(write("junk.jpg", "not a picture"), 0, 0, icon), 0);
    EXPECT_EQ(makeListIcon(dir.file("missing.png"), 0, 0, icon), 0);
    EXPECT_TRUE(icon.rgba.empty());
}

TEST_F(MakeListIcon, CmykAndBmpPicturesComeOutInTheirColours) {
    MagickWandPtr cmyk = test::solidPicture(20, 20, "red");
    MagickTransformImageColorspace(cmyk.get(), CMYKColorspace);
    std::string cmykPath = write("cmyk.jpg", test::encode(cmyk.get(), "JPEG"));
    // A 32-bit BMP whose alpha bytes are all zero still shows its colours.
    MagickWandPtr bmp = test::solidPicture(20, 20, "red");
    MagickSetImageAlphaChannel(bmp.get(), SetAlphaChannel);
    // A fully transparent alpha channel, so the 32-bit BMP stores alpha bytes of zero.
    MagickSetImageOpacity(bmp.get(), 0.0);
    std::string bmpPath = write("clear.bmp", test::encode(bmp.get(), "BMP"));
    for (const auto& path : {cmykPath, bmpPath}) {
        ListIconImage icon;
        ASSERT_EQ(makeListIcon(path, 0, 0, icon), 1) << path;
        // (48, 48) is inside the picture, near the icon's centre.
        EXPECT_TRUE(isRed(pixel(icon, 48, 48))) << path;
    }
}

}  // namespace
}  // namespace rz
