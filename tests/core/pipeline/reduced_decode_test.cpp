/*
 * Checks that the reduced JPEG decode gives what a full decode and resize would give. stripedJpeg
 * builds pictures whose 1-pixel stripes blur away if the decode drops detail, and
 * fullDecodeReference reproduces the full path for comparison. Each DecodeCase row gives the
 * stored size, the EXIF orientation, the list rotation, the resize settings, the expected output
 * size and the reduced size that reducedDecodeSize should choose. The test checks that choice,
 * then runs processPicture and compares size and PSNR against the reference.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/pipeline/process_picture.h"
#include "core/pipeline/reduced_decode.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// A JPEG with detail a blur cannot hide: the upper half in 1-pixel rows of black
// and white, the lower half in 1-pixel columns; EXIF orientation as asked.
std::string stripedJpeg(long width, long height, OrientationType orientation) {
    // The size is computed in long before the cast, so the product is not taken in a narrower
    // type.
    std::vector<unsigned char> grey(static_cast<size_t>(width * height));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            grey[y * width + x] = ((y < height / 2 ? y : x) % 2) ? 255 : 0;
    // The solid black picture only supplies a wand of the right size; the import below overwrites
    // every pixel with the grey values as intensity.
    MagickWandPtr wand = test::solidPicture(width, height, "black");
    MagickImportImagePixels(wand.get(), 0, 0, width, height, "I", CharPixel, grey.data());
    static const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0,    'I',  'I', 42, 0, 8,
                                         0,   0,   0,   1,   0, 0x12, 0x01, 3,   0,  1, 0,
                                         0,   0,   1,   0,   0, 0,    0,    0,   0,  0};
    MagickSetImageProfile(wand.get(), "exif", exif, sizeof exif);
    MagickSetImageOrientation(wand.get(), orientation);
    // Quality 97 keeps the JPEG loss small, so the PSNR check measures the decode rather than the
    // compression.
    MagickSetImageCompressionQuality(wand.get(), 97);
    return test::encode(wand.get(), "JPEG");
}

// What a full decode followed by the resize gives, as a user would check it.
test::Pixels fullDecodeReference(const std::string& jpeg, int angle, long width, long height) {
    MagickWandPtr wand = newMagickWand();
    EXPECT_EQ(MagickReadImageBlob(wand.get(), jpeg.data(), jpeg.size()), MagickTrue);
    // The EXIF turn is applied first and the list angle after it, the same order the tested rows
    // assume.
    MagickAutoOrientImage(wand.get());
    if (angle) {
        // An unset pixel wand serves as the rotation background; the rows use only 0 and 90
        // degrees, where no background shows.
        PixelWandPtr unset = newPixelWand();
        MagickRotateImage(wand.get(), unset.get(), angle);
    }
    // The Lanczos resize runs only when the oriented size differs from the expected result.
    if (MagickGetImageWidth(wand.get()) != size_t(width) ||
        MagickGetImageHeight(wand.get()) != size_t(height))
        MagickResizeImage(wand.get(), width, height, LanczosFilter, 1.0);
    MagickSetImageCompressionQuality(wand.get(), 97);
    // Going through PNG gives lossless pixels for the comparison.
    return test::decodePixels(test::encode(wand.get(), "PNG"));
}

struct DecodeCase {
    const char* name;
    // Size as stored in the file, before any orientation or rotation.
    PixelSize stored;
    OrientationType orientation;
    int angle;
    int zoomType;  // 0 shrink only, 1 enlarge only, 2 both
    int sizeType;  // 0 width, 1 height
    long target;
    bool keepRatio;
    // Expected output size after turning and resizing.
    PixelSize result;
    std::optional<PixelSize> decodeAt;  // the reduced decode asked for, stored orientation
};

class ReducedJpegDecode : public ::testing::TestWithParam<DecodeCase> {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }
    test::TempFolder dir;
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
};

TEST_P(ReducedJpegDecode, GivesTheResultOfAFullDecode) {
    const DecodeCase& c = GetParam();
    const PixelResize resize{*resizeDirectionOf(c.zoomType), resizeSideOf(c.sizeType), c.target,
                             c.keepRatio};
    // Only RightTop counts as a quarter turn in these rows; XOR with a 90-degree list angle means
    // two turns cancel. ExifTurn: 1600x800 shows as 800x1600, width 200 gives 200x400, decoded at
    // stored 400x200; with both turns the picture stays 1600x800 and gives 200x100.
    const bool exifTurn = c.orientation == RightTopOrientation;
    EXPECT_EQ(reducedDecodeSize(c.stored, exifTurn != (c.angle % 180 == 90), resize), c.decodeAt);

    const std::string jpeg = stripedJpeg(c.stored.width, c.stored.height, c.orientation);
    const std::string source = dir.file("photo.jpg");
    test::writeTestFile(source, jpeg);
    PipelineContext context;
    context.settings = readerPresets();
    ProcessingSettings& s = context.settings;
    // These settings mirror the row's resize, with the quality fixed at 97 like the reference.
    s.bSize = 1;
    s.zoomUnit = 0;
    s.zoomType = c.zoomType;
    s.sizeType = c.sizeType;
    s.sizeValue = c.target;
    s.bZoomSameScale = c.keepRatio;
    s.bQuanlity = 1;
    s.quanlity = 97;
    ASSERT_EQ(processPicture(context, source, dir.file("out.jpg"), 0, c.angle).outcome,
              ProcessOutcome::Written);
    test::WrittenPicture out = test::inspectPicture(dir.file("out.jpg"));
    EXPECT_EQ(out.width, size_t(c.result.width));
    EXPECT_EQ(out.height, size_t(c.result.height));
    // PSNR needs equal sizes, so the comparison is skipped once a size check has failed.
    if (out.width != size_t(c.result.width) || out.height != size_t(c.result.height))
        return;
    // A reduced decode that loses detail shows as a low PSNR (about 6 dB on these
    // stripes); a result equal to the full decode's is limited by JPEG alone.
    const test::Pixels reference =
        fullDecodeReference(jpeg, c.angle, c.result.width, c.result.height);
    // 30 dB lies far above the roughly 6 dB of lost stripes.
    EXPECT_GT(test::psnr(test::decodePixels(test::readTestFile(dir.file("out.jpg"))), reference),
              30.0);
}

// In these rows a reduced decode is expected only when the ratio is kept and the picture shrinks
// by at least two: 1280x960 to 640x480 qualifies, 1279x959 does not, and 960x1281 by height 640
// gives 480x640.
const DecodeCase kDecodeCases[] = {
    {"SmallerThanTarget", {500, 500}, TopLeftOrientation, 0, 0, 0, 640, true, {500, 500}, {}},
    {"SmallerByHeight", {128, 128}, TopLeftOrientation, 0, 0, 1, 640, true, {128, 128}, {}},
    {"EqualBothWays", {640, 480}, TopLeftOrientation, 0, 2, 0, 640, true, {640, 480}, {}},
    {"OnePixelLarger", {641, 481}, TopLeftOrientation, 0, 0, 0, 640, true, {640, 480}, {}},
    {"JustUnderTwice", {1279, 959}, TopLeftOrientation, 0, 0, 0, 640, true, {640, 480}, {}},
    {"Twice", {1280, 960}, TopLeftOrientation, 0, 0, 0, 640, true, {640, 480}, PixelSize{640, 480}},
    {"TwiceByHeight",
     {960, 1281},
     TopLeftOrientation,
     0,
     2,
     1,
     640,
     true,
     {480, 640},
     PixelSize{480, 640}},
    {"SmallerEnlargedByTheResize",
     {500, 400},
     TopLeftOrientation,
     0,
     2,
     0,
     640,
     true,
     {640, 512},
     {}},
    {"KeepRatioOffByWidth", {1600, 1200}, TopLeftOrientation, 0, 0, 0, 300, false, {300, 1200}, {}},
    {"KeepRatioOffByHeight",
     {1200, 1600},
     TopLeftOrientation,
     0,
     0,
     1,
     300,
     false,
     {1200, 300},
     {}},
    {"KeepRatioOnByHeight",
     {1200, 1600},
     TopLeftOrientation,
     0,
     0,
     1,
     300,
     true,
     {225, 300},
     PixelSize{225, 300}},
    {"ExifTurn",
     {1600, 800},
     RightTopOrientation,
     0,
     0,
     0,
     200,
     true,
     {200, 400},
     PixelSize{400, 200}},
    {"ExifTurnKeepRatioOff",
     {1600, 800},
     RightTopOrientation,
     0,
     0,
     0,
     200,
     false,
     {200, 1600},
     {}},
    {"ListTurnKeepRatioOff",
     {1600, 800},
     TopLeftOrientation,
     90,
     0,
     0,
     200,
     false,
     {200, 1600},
     {}},
    {"ExifAndListTurnCancel",
     {1600, 800},
     RightTopOrientation,
     90,
     0,
     0,
     200,
     true,
     {200, 100},
     PixelSize{200, 100}},
};

// Each instance is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(SizesAroundTheTarget, ReducedJpegDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rz
