/*
 * Tests three picture loading helpers: checkPictureFile, which decides whether a file may serve as
 * a watermark, the path length limit in openPicture, and the CMYK to sRGB conversion in
 * colour_space.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "services/colour_space.h"
#include "services/picture_reading.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Only a readable single-frame picture is accepted; an animated GIF, a file that is not a picture
// and a path with no file are all refused.
TEST(PictureLoading, WatermarkCheckAcceptsSingleFramePicturesOnly) {
    test::startImageLibraryForTests();
    test::TempFolder dir;
    test::writeTestFile(dir.file("logo.png"), test::solidPictureBytes(8, 8, "red", "PNG"));
    test::writeTestFile(dir.file("still.gif"), test::solidPictureBytes(8, 8, "red", "GIF"));
    test::writeTestFile(dir.file("anim.gif"), test::animatedGifBytes());
    test::writeTestFile(dir.file("junk.png"), "not a picture");
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {{"logo.png", true},
                          {"still.gif", true},
                          {"anim.gif", false},
                          {"junk.png", false},
                          {"missing.png", false}};
    for (const auto& c : cases)
        EXPECT_EQ(checkPictureFile(dir.file(c.name)), c.accepted) << c.name;
}

TEST(PictureLoading, OverlongPathNeverReachesTheLibrary) {
    test::startImageLibraryForTests();
    test::TempFolder dir;
    const std::string png = test::solidPictureBytes(8, 8, "red", "PNG");
    // The names are sized so that, counting the separator, the path of fits is 259 bytes long and
    // the path of tooLong is 260. This puts the limit between the two.
    const std::size_t nameBytes = 259 - dir.path().size() - 1;
    const std::string fits = dir.file(std::string(nameBytes - 4, 'a') + ".png");
    const std::string tooLong = dir.file(std::string(nameBytes - 3, 'b') + ".png");
    test::writeTestFile(fits, png);
    test::writeTestFile(tooLong, png);
    EXPECT_TRUE(openPicture(fits));
    EXPECT_FALSE(openPicture(tooLong));
}

TEST(PictureLoading, CmykBecomesSrgb) {
    MagickWandPtr wand = test::solidPicture(4, 4, "red");
    // After this conversion isCmyk must report true, so the later false comes from makeSrgb alone.
    MagickTransformImageColorspace(wand.get(), CMYKColorspace);
    EXPECT_TRUE(isCmyk(wand.get()));
    EXPECT_TRUE(makeSrgb(wand.get()));
    EXPECT_FALSE(isCmyk(wand.get()));
    EXPECT_EQ(MagickGetImageColorspace(wand.get()), sRGBColorspace);
}

}  // namespace
}  // namespace rz
