/*
 * Tests makeViewerCopy, which takes a picture path by reference. For a transparent PNG or a CMYK
 * JPEG it writes a JPEG copy to copyPath() and points the path there; a plain JPEG or an
 * unreadable file leaves the path unchanged. A last test covers the encoded round trips that let a
 * preview show the decoded result of a JPEG or PNG-8 encoding.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/encoded_round_trip.h"
#include "batch/viewer_copy.h"
#include "services/program_folders.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

class ViewerCopy : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        // Each test gets its own program folder.
        setProgramFolderForTesting(program.path());
    }
    std::string write(const std::string& name, const std::string& bytes) {
        test::writeTestFile(source.file(name), bytes);
        return source.file(name);
    }
    // TempFolder() here is the program's function returning a path, not the test::TempFolder
    // class. browser.jpg inside it is where the tests expect the copy.
    std::string copyPath() const { return TempFolder() + "/browser.jpg"; }

    test::TempFolder program;
    test::TempFolder source;
};

TEST_F(ViewerCopy, OrdinaryJpegIsShownItself) {
    std::string path = write("a.jpg", test::solidPictureBytes(20, 10, "red", "JPEG"));
    const std::string original = path;
    ASSERT_TRUE(makeViewerCopy(path));
    EXPECT_EQ(path, original);
    // A JPEG that can be shown as it is needs no copy.
    EXPECT_FALSE(std::filesystem::exists(copyPath()));
}

TEST_F(ViewerCopy, TransparentPngIsLaidOverWhite) {
    MagickWandPtr wand = test::solidPicture(20, 10, "rgba(255,0,0,0)");
    std::string path = write("clear.png", test::encode(wand.get(), "PNG"));
    ASSERT_TRUE(makeViewerCopy(path));
    EXPECT_EQ(path, copyPath());
    std::string bytes = test::readTestFile(path);
    // The copy is a JPEG: it starts with the FF D8 start-of-image marker, although the source was
    // a PNG.
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    test::Pixels pixels = test::decodePixels(bytes);
    ASSERT_EQ(pixels.width, 20);
    ASSERT_EQ(pixels.height, 10);
    // At the centre pixel (10,5) every channel is near white, because the fully transparent red
    // was laid over white.
    const std::uint8_t* p = pixels.at(10, 5);
    EXPECT_GT(p[0], 245);
    EXPECT_GT(p[1], 245);
    EXPECT_GT(p[2], 245);
}

TEST_F(ViewerCopy, CmykJpegBecomesAnRgbCopy) {
    MagickWandPtr wand = test::solidPicture(20, 10, "rgb(200,120,60)");
    MagickTransformImageColorspace(wand.get(), CMYKColorspace);
    std::string path = write("print.jpg", test::encode(wand.get(), "JPEG"));
    ASSERT_TRUE(makeViewerCopy(path));
    ASSERT_EQ(path, copyPath());
    MagickWandPtr copy = newMagickWand();
    ASSERT_EQ(MagickReadImage(copy.get(), path.c_str()), MagickTrue);
    // Reading the copy back must give a colour space other than CMYK.
    EXPECT_NE(MagickGetImageColorspace(copy.get()), CMYKColorspace);
    test::Pixels pixels = test::decodePixels(test::readTestFile(path));
    // Each channel must be within 6 levels of the original RGB colour after passing through CMYK
    // and JPEG.
    EXPECT_NEAR(pixels.at(5, 5)[0], 200, 6);
    EXPECT_NEAR(pixels.at(5, 5)[1], 120, 6);
    EXPECT_NEAR(pixels.at(5, 5)[2], 60, 6);
}

TEST_F(ViewerCopy, UnreadablePictureLeavesThePathAlone) {
    std::string path = write("junk.png", "not a picture");
    const std::string original = path;
    // A failed copy returns false and leaves path as the caller passed it.
    EXPECT_FALSE(makeViewerCopy(path));
    EXPECT_EQ(path, original);
}

TEST(EncodedRoundTrip, PreviewShowsTheDecodedEncoding) {
    // A smooth gradient comes back through a PNG-8 of two colours with two.
    test::startImageLibraryForTests();
    MagickWandPtr wand = newMagickWand();
    MagickSetSize(wand.get(), 64, 16);
    ASSERT_EQ(MagickReadImage(wand.get(), "gradient:red-blue"), MagickTrue);
    MagickWandPtr jpeg(CloneMagickWand(wand.get()));
    // Quality 5 is a heavy encoding. Afterwards the wand holds the decoded JPEG, with format JPEG
    // and the width unchanged.
    ASSERT_TRUE(roundTripJpeg(jpeg.get(), 5));
    MagickTextPtr format(MagickGetImageFormat(jpeg.get()));
    EXPECT_STREQ(format.get(), "JPEG");
    EXPECT_EQ(MagickGetImageWidth(jpeg.get()), 64u);

    // The two-colour cap still holds after the PNG-8 is decoded back.
    ASSERT_TRUE(roundTripPng8(wand.get(), 2));
    EXPECT_EQ(MagickGetImageWidth(wand.get()), 64u);
    EXPECT_LE(MagickGetImageColors(wand.get()), 2u);

    // Decoding empty bytes fails and leaves the wand with no images.
    EXPECT_FALSE(decodeInto(wand.get(), {}));
    EXPECT_EQ(MagickGetNumberImages(wand.get()), 0u);
}

}  // namespace
}  // namespace rz
