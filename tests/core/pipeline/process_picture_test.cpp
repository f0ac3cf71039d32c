/*
 * Runs processPicture end to end on small fixture pictures written to a temporary folder, with a
 * PipelineContext built from the reader presets and changed per test. Failures are reported
 * through the process channel, which the fixture replaces with a recorder, so tests check both the
 * outcome and the exact log lines. Written outputs are read back for size, JPEG quality, EXIF,
 * colourspace and pixels. kPreviewOutputPath and an empty output path hand the picture back
 * instead of writing it. Later tests cover collecting a picture watermark, the time limit and
 * cancellation.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/pipeline/picture_overlay.h"
#include "core/pipeline/process_picture.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

class ProcessPicture : public ::testing::Test {
protected:
    // Each test starts the image library before any wand is made.
    void SetUp() override { test::startImageLibraryForTests(); }

    // Writes a fixture picture and returns its path.
    std::string fixture(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        test::writeTestFile(path, bytes);
        return path;
    }
    // Encodes a 160 x 120 photo-like picture as JPEG at the given quality; with withExif an EXIF
    // profile is attached first, so tests can see whether the output keeps it. The profile bytes
    // contain zeros, hence the explicit length of 14.
    std::string jpegOfQuality(const std::string& name, size_t quality, bool withExif = false) {
        MagickWandPtr pic = test::makePhotoLikePicture(160, 120);
        if (withExif)
            MagickSetImageProfile(pic.get(), "exif", "Exif\0\0II*\0\x08\0\0\0\0\0", 14);
        MagickSetImageCompressionQuality(pic.get(), quality);
        return fixture(name, test::encode(pic.get(), "JPEG"));
    }
    // Only the outcome is kept; flip and angle default to 0.
    ProcessOutcome run(const std::string& source, const std::string& output, int flip = 0,
                       int angle = 0) {
        return processPicture(context, source, output, flip, angle).outcome;
    }

    test::TempFolder dir;
    test::RecordingChannel channel;
    // Members are built in declaration order, so channel exists before installed takes it.
    test::ScopedProcessChannel installed{channel};
    PipelineContext context = contextWithPresets();

    // Static so the member initialiser of context can call it.
    static PipelineContext contextWithPresets() {
        PipelineContext c;
        c.settings = readerPresets();
        return c;
    }
};

// A damaged JPEG and a two-frame GIF each fail with one log, while a one-frame GIF is written as
// JPEG; exactly two logs show the still picture logged nothing.
TEST_F(ProcessPicture, ReadFailuresAndAnimationsAreLoggedAndSkipped) {
    std::string damaged = fixture("damaged.jpg", "\xFF\xD8\xFF garbage");
    std::string animated = fixture("moving.gif", test::animatedGifBytes());
    std::string still = fixture("still.gif", test::solidPictureBytes(8, 8, "red", "GIF"));
    EXPECT_EQ(run(damaged, dir.file("a.jpg")), ProcessOutcome::Failed);
    EXPECT_EQ(run(animated, dir.file("b.jpg")), ProcessOutcome::Failed);
    EXPECT_EQ(run(still, dir.file("c.jpg")), ProcessOutcome::Written);
    ASSERT_EQ(channel.logs().size(), 2u);
    // The library's reason follows on a line of its own.
    EXPECT_EQ(channel.logs()[0].rfind("图片读取失败:\r\n" + damaged + "\r\n", 0), 0u);
    EXPECT_EQ(channel.logs()[1], "这是一个不受支持的图片格式:\r\n" + animated);
    EXPECT_EQ(test::inspectPicture(dir.file("c.jpg")).format, "JPEG");
}

// Pictures from phones and web pages are processed like a PNG of the same
// pixels: the same size and, after a brightness change, the same colour.
TEST_F(ProcessPicture, WebpHeicAndAvifSourcesComeOutLikeAnyOtherPicture) {
    context.settings.bLight = 1;
    context.settings.lightValue = 20;
    // The PNG run is the reference: its JPEG output gives the expected colour after a brightness
    // change of 20.
    const std::string png = fixture("ref.png", test::solidPictureBytes(64, 48, "#c83232", "PNG"));
    ASSERT_EQ(run(png, dir.file("ref.jpg")), ProcessOutcome::Written);
    const test::Pixels reference = test::decodePixels(test::readTestFile(dir.file("ref.jpg")));
    for (const char* format : {"WEBP", "HEIC", "AVIF"}) {
        SCOPED_TRACE(format);
        const std::string source = fixture(std::string("photo.") + format,
                                           test::solidPictureBytes(64, 48, "#c83232", format));
        const std::string output = dir.file(std::string(format) + ".jpg");
        ASSERT_EQ(run(source, output), ProcessOutcome::Written);
        const test::Pixels p = test::decodePixels(test::readTestFile(output));
        ASSERT_EQ(p.width, 64);
        ASSERT_EQ(p.height, 48);
        // Each of the three colour channels of the centre pixel must lie within 12 of the
        // reference.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p.at(32, 24)[c], reference.at(32, 24)[c], 12) << "channel " << c;
    }
    // An animation is refused, as an animated GIF is.
    MagickWandPtr moving = test::solidPicture(8, 8, "red");
    MagickWandPtr second = test::solidPicture(8, 8, "blue");
    // Adding a second frame makes the WEBP an animation.
    MagickAddImage(moving.get(), second.get());
    const std::string animated = fixture("moving.webp", test::encode(moving.get(), "WEBP"));
    EXPECT_EQ(run(animated, dir.file("moving.jpg")), ProcessOutcome::Failed);
    // The log list holds this one line only, so none of the earlier conversions logged anything.
    EXPECT_EQ(channel.logs(),
              std::vector<std::string>{"这是一个不受支持的图片格式:\r\n" + animated});
}

// A step the library refuses fails the picture with the library's reason; it
// is never written as if the step had been done.
TEST_F(ProcessPicture, AStepTheLibraryRefusesFailsThePicture) {
    const std::string source = fixture("small.png", test::solidPictureBytes(100, 50, "red", "PNG"));
    // Resize on, width given, same scale. 100 x 50 scaled to width 65000 asks for 65000 x 32500,
    // and width 2147483647 asks for a height of 1073741824, half the width rounded up. Each is
    // refused with a reason quoting that size.
    context.settings.bSize = 1;
    context.settings.zoomUnit = 0;
    context.settings.zoomType = 2;
    context.settings.sizeType = 0;
    context.settings.bZoomSameScale = 1;
    struct Row {
        int width;
        const char* reason;  // how the reason begins
    };
    const Row rows[] = {
        {65000, "缩放后图片尺寸过大（65000 x 32500 像素），最多 "},
        {2147483647, "缩放后图片尺寸过大（2147483647 x 1073741824 像素），每边最多 "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        // Clearing per row keeps the one-log check about this row alone.
        channel.clear();
        context.settings.sizeValue = row.width;
        EXPECT_EQ(run(source, dir.file("big.jpg")), ProcessOutcome::Failed);
        ASSERT_EQ(channel.logs().size(), 1u);
        EXPECT_EQ(channel.logs()[0].rfind("图片处理失败:\r\n" + source + "\r\n" + row.reason, 0),
                  0u)
            << channel.logs()[0];
        // A refused step leaves no output file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("big.jpg")));
    }

    // Sharpening needs a second copy of the pixels; the cache limit leaves room
    // for the picture read and half of that.
    context.settings.bSize = 0;
    context.settings.bClearly = 1;
    context.settings.clearlyValue = 20;
    channel.clear();
    const MagickSizeType memory = GetMagickResourceLimit(MemoryResource);
    const MagickSizeType map = GetMagickResourceLimit(MapResource);
    const MagickSizeType disk = GetMagickResourceLimit(DiskResource);
    // 100 * 50 pixels at 8 bytes is 40000 bytes; * 3 / 2 gives 60000. With map and disk at 0 the
    // pixel cache has nowhere else to go.
    SetMagickResourceLimit(MemoryResource, 100 * 50 * 8 * 3 / 2);
    SetMagickResourceLimit(MapResource, 0);
    SetMagickResourceLimit(DiskResource, 0);
    const ProcessOutcome outcome = run(source, dir.file("sharp.jpg"));
    // The limits are put back before any check, so a failed assertion cannot leave them lowered
    // for later tests.
    SetMagickResourceLimit(MemoryResource, memory);
    SetMagickResourceLimit(MapResource, map);
    SetMagickResourceLimit(DiskResource, disk);
    EXPECT_EQ(outcome, ProcessOutcome::Failed);
    ASSERT_EQ(channel.logs().size(), 1u);
    EXPECT_EQ(channel.logs()[0].rfind("图片处理失败:\r\n" + source + "\r\n", 0), 0u)
        << channel.logs()[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("sharp.jpg")));
    // With the limits restored the same run succeeds, so the failure came from the limit.
    EXPECT_EQ(run(source, dir.file("sharp.jpg")), ProcessOutcome::Written);
}

TEST_F(ProcessPicture, WriteFailureNamesSourceAndTarget) {
    std::string source = fixture("s.png", test::solidPictureBytes(8, 8, "red", "PNG"));
    // The folder does not exist, so writing fails.
    std::string target = dir.file("missing/folder/s.jpg");
    EXPECT_EQ(run(source, target), ProcessOutcome::Failed);
    ASSERT_EQ(channel.logs().size(), 1u);
    const std::string log = channel.logs()[0];
    EXPECT_EQ(log.rfind("图片处理后保存失败：\r\n", 0), 0u);
    // After its header the log names the source and the target, each on its own line.
    EXPECT_NE(log.find("\r\n源图片：" + source + "\r\n保存到：" + target), std::string::npos);
}

TEST_F(ProcessPicture, OutputNameIsTakenLiterally) {
    std::string source = fixture("s.png", test::solidPictureBytes(8, 8, "red", "PNG"));
    // A name with %d and brackets must be written as given, not read by ImageMagick as a frame
    // pattern or a frame selection.
    EXPECT_EQ(run(source, dir.file("out%d[1].jpg")), ProcessOutcome::Written);
    EXPECT_TRUE(test::inspectPicture(dir.file("out%d[1].jpg")).readable);
}

TEST_F(ProcessPicture, JpegQualityRules) {
    struct Case {
        const char* name;
        size_t sourceQuality;
        bool text, picture, compression;
        int quality;
        size_t expected;
        bool exifKept;
    };
    // In these rows a rebase raises 75 to 90, keeps 95 at 95 and drops the EXIF each time. With
    // compression on, the output takes the set quality of 80. Text alone with compression on is
    // not rebased; adding the picture watermark is.
    const Case cases[] = {
        {"q95 + text, compression off: rebased at 95", 95, true, false, false, 0, 95, false},
        {"q75 + picture watermark: rebased at 90", 75, false, true, false, 0, 90, false},
        {"q75 + text, compression 80: not rebased, then 80", 75, true, false, true, 80, 80, true},
        {"q75 + text + picture, compression 80: rebased, then 80", 75, true, true, true, 80, 80,
         false},
        {"q75, nothing on: its own quality", 75, false, false, false, 0, 75, true},
    };
    // The text watermark is on with nothing prepared to draw: it still counts for
    // the rebase.
    MagickWandPtr logo = test::solidPicture(4, 4, "blue");
    // One 4 x 4 overlay serves every row; only rows with the picture watermark ticked also name a
    // picture file.
    context.pictureOverlay.reset(logo.release(), MagickWandDeleter());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        context.settings.bSYText = c.text;
        context.settings.bSYImage = c.picture;
        context.settings.sy_image = c.picture ? "logo.png" : "";
        context.settings.bQuanlity = c.compression;
        context.settings.quanlity = c.quality;
        // Each row writes a fresh source with EXIF, so exifKept shows whether this row's output
        // kept it.
        std::string source = jpegOfQuality("src.jpg", c.sourceQuality, true);
        ASSERT_EQ(run(source, dir.file("out.jpg")), ProcessOutcome::Written) << c.name;
        test::WrittenPicture out = test::inspectPicture(dir.file("out.jpg"));
        EXPECT_EQ(out.quality, c.expected) << c.name;
        EXPECT_EQ(out.hasExif, c.exifKept) << c.name;
    }
}

TEST_F(ProcessPicture, NonJpegSourcesAreWrittenAt94AndTransparencyIsFlattened) {
    struct Case {
        const char* name;
        const char* format;
        const char* colour;
        int red, green, blue;  // 0..255 of the flattened pixel
    };
    // Fully transparent PNG and TIFF pixels come out white whatever their colour underneath; the
    // opaque BMP keeps its green.
    const Case cases[] = {
        {"t.png", "PNG", "rgba(255,0,0,0.0)", 255, 255, 255},
        {"t.tif", "TIFF", "rgba(0,0,255,0.0)", 255, 255, 255},
        {"t.bmp", "BMP", "rgb(0,128,0)", 0, 128, 0},
    };
    for (const auto& c : cases) {
        std::string source = fixture(c.name, test::solidPictureBytes(20, 10, c.colour, c.format));
        ASSERT_EQ(run(source, dir.file("out.jpg")), ProcessOutcome::Written) << c.name;
        test::WrittenPicture out = test::inspectPicture(dir.file("out.jpg"));
        EXPECT_EQ(out.quality, 94u) << c.name;
        test::Pixels px = test::decodePixels(test::readTestFile(dir.file("out.jpg")));
        // JPEG coding may shift a channel slightly, hence a tolerance of 3.
        EXPECT_NEAR(px.at(5, 5)[0], c.red, 3) << c.name;
        EXPECT_NEAR(px.at(5, 5)[1], c.green, 3) << c.name;
        EXPECT_NEAR(px.at(5, 5)[2], c.blue, 3) << c.name;
    }
}

TEST_F(ProcessPicture, SidewaysPhotoIsTurnedUprightBeforeEverythingElse) {
    // Stored 40 x 20, displayed a quarter turn clockwise: the user sees 20 x 40.
    std::string source = fixture("phone.jpg", test::orientedJpegBytes(40, 20, RightTopOrientation));
    // Width 10 at the same scale turns the upright 20 x 40 into 10 x 20. A 10 x 5 result would
    // mean the resize ran before the turn.
    context.settings.bSize = 1;
    context.settings.zoomType = 2;
    context.settings.sizeType = 0;  // width
    context.settings.sizeValue = 10;
    context.settings.bZoomSameScale = 1;
    context.settings.bRemovePhotoOtherInfo = 1;
    ASSERT_EQ(run(source, dir.file("up.jpg")), ProcessOutcome::Written);
    test::WrittenPicture out = test::inspectPicture(dir.file("up.jpg"));
    EXPECT_EQ(out.width, 10u);
    EXPECT_EQ(out.height, 20u);

    // The list's own turn applies on top of the upright picture.
    context.settings.bSize = 0;
    // The upright 20 x 40 turned 90 more degrees gives 40 x 20.
    ASSERT_EQ(run(source, dir.file("turned.jpg"), 0, 90), ProcessOutcome::Written);
    out = test::inspectPicture(dir.file("turned.jpg"));
    EXPECT_EQ(out.width, 40u);
    EXPECT_EQ(out.height, 20u);

    // With EXIF kept, the result no longer asks viewers to turn it.
    context.settings.bRemovePhotoOtherInfo = 0;
    ASSERT_EQ(run(source, dir.file("kept.jpg")), ProcessOutcome::Written);
    MagickWandPtr kept = newMagickWand();
    ASSERT_EQ(MagickReadImage(kept.get(), dir.file("kept.jpg").c_str()), MagickTrue);
    // The stored pixels are already upright, 20 wide, and the orientation tag must not ask for
    // another turn.
    EXPECT_EQ(MagickGetImageWidth(kept.get()), 20u);
    EXPECT_TRUE(MagickGetImageOrientation(kept.get()) == TopLeftOrientation ||
                MagickGetImageOrientation(kept.get()) == UndefinedOrientation);
}

TEST_F(ProcessPicture, ShrunkPhotosKeepTheSizeOfAFullDecode) {
    // Large JPEGs are decoded at a power-of-two fraction when they will be shrunk
    // anyway; the result's size is still computed from the full picture.
    struct Case {
        int width, height;
        OrientationType orientation;
        int sizeType, target, angle;
        size_t outWidth, outHeight;
    };
    // 1601 x 1201 to width 300 gives 1201 * 300 / 1601 ≈ 225.05, so 225. 1603 x 999 to height 200
    // gives 1603 * 200 / 999 ≈ 320.9, so 321. Both 1600 x 800 rows become 800 x 1600 before the
    // width of 200, so both end at 200 x 400.
    const Case cases[] = {
        {1601, 1201, TopLeftOrientation, 0, 300, 0, 300, 225},
        {1603, 999, TopLeftOrientation, 1, 200, 0, 321, 200},
        {1600, 800, RightTopOrientation, 0, 200, 0, 200, 400},  // upright first
        {1600, 800, TopLeftOrientation, 0, 200, 90, 200, 400},  // then the list's turn
    };
    context.settings.bSize = 1;
    context.settings.zoomType = 0;
    context.settings.bZoomSameScale = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        std::string source =
            fixture("big.jpg", test::orientedJpegBytes(c.width, c.height, c.orientation));
        context.settings.sizeType = c.sizeType;
        context.settings.sizeValue = c.target;
        ASSERT_EQ(run(source, dir.file("small.jpg"), 0, c.angle), ProcessOutcome::Written);
        test::WrittenPicture out = test::inspectPicture(dir.file("small.jpg"));
        EXPECT_EQ(out.width, c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(out.height, c.outHeight) << c.width << "x" << c.height;
    }
}

TEST_F(ProcessPicture, ResolutionSurvivesTheRebase) {
    MagickWandPtr pic = test::makePhotoLikePicture(100, 50);
    // 300 pixels per centimetre must come out as 300 * 2.54 = 762 pixels per inch.
    MagickSetImageUnits(pic.get(), PixelsPerCentimeterResolution);
    MagickSetImageResolution(pic.get(), 300, 300);
    MagickSetImageCompressionQuality(pic.get(), 75);
    std::string source = fixture("ppcm.jpg", test::encode(pic.get(), "JPEG"));
    // A border of 3 on each side gives 100 + 6 = 106 and makes the output be re-encoded, here at
    // 90 from a source of 75.
    context.settings.bBorder = 1;
    context.settings.border_size = 3;
    ASSERT_EQ(run(source, dir.file("o.jpg")), ProcessOutcome::Written);
    test::WrittenPicture out = test::inspectPicture(dir.file("o.jpg"));
    EXPECT_EQ(out.units, PixelsPerInchResolution);
    EXPECT_NEAR(out.xResolution, 762, 0.5);
    EXPECT_EQ(out.width, 106u);
    EXPECT_EQ(out.quality, 90u);
}

TEST_F(ProcessPicture, CmykStaysCmykOnDiskButPreviewIsRgb) {
    MagickWandPtr pic = test::makePhotoLikePicture(32, 16);
    MagickTransformImageColorspace(pic.get(), CMYKColorspace);
    std::string source = fixture("cmyk.jpg", test::encode(pic.get(), "JPEG"));
    ASSERT_EQ(run(source, dir.file("o.jpg")), ProcessOutcome::Written);
    EXPECT_EQ(test::inspectPicture(dir.file("o.jpg")).colourspace, CMYKColorspace);

    // The preview hands the picture back converted to sRGB, while an empty output path hands it
    // back in its stored CMYK.
    ProcessedPicture preview = processPicture(context, source, kPreviewOutputPath, 0, 0);
    ASSERT_EQ(preview.outcome, ProcessOutcome::HandedBack);
    EXPECT_EQ(MagickGetImageColorspace(preview.picture.get()), sRGBColorspace);

    ProcessedPicture overwrite = processPicture(context, source, "", 0, 0);
    ASSERT_EQ(overwrite.outcome, ProcessOutcome::HandedBack);
    EXPECT_EQ(MagickGetImageColorspace(overwrite.picture.get()), CMYKColorspace);
}

TEST_F(ProcessPicture, PictureWatermarkOpacityHalvesEveryAlpha) {
    // Encoding to PNG and decoding gives the overlay's four channels, with alpha at index 3.
    auto overlayPixels = [](const MagickWandPtr& overlay) {
        return test::decodePixels(test::encode(overlay.get(), "PNG"));
    };
    MagickWandPtr logo = test::solidPicture(10, 10, "rgba(255,0,0,0.8)");
    MagickSetImageAlphaChannel(logo.get(), ActivateAlphaChannel);
    std::string path = fixture("logo.png", test::encode(logo.get(), "PNG"));
    MagickWandPtr overlay = preparePictureOverlay(path, 0, 50);
    ASSERT_NE(overlay, nullptr);
    test::Pixels px = overlayPixels(overlay);
    // An alpha of 0.8 at opacity 50 gives 0.8 * 255 / 2 ≈ 102.
    EXPECT_NEAR(px.at(3, 3)[3], 0.8 * 255 / 2, 2);

    // Turned 45 degrees: the new corners are transparent.
    overlay = preparePictureOverlay(path, 45, 100);
    ASSERT_NE(overlay, nullptr);
    px = overlayPixels(overlay);
    // Turning by 45 degrees grows the canvas past 10 pixels, and the added corner (0, 0) is fully
    // transparent.
    EXPECT_GT(px.width, 10);
    EXPECT_EQ(px.at(0, 0)[3], 0);

    // A JPEG logo has no alpha: the whole logo becomes 40 percent opaque.
    std::string jpeg = fixture("logo.jpg", test::solidPictureBytes(10, 10, "blue", "JPEG"));
    overlay = preparePictureOverlay(jpeg, 0, 40);
    ASSERT_NE(overlay, nullptr);
    px = overlayPixels(overlay);
    // Without alpha the opacity becomes the alpha itself: 0.4 * 255 = 102.
    EXPECT_NEAR(px.at(5, 5)[3], 0.4 * 255, 2);

    // A missing file yields nullptr instead of an overlay.
    EXPECT_EQ(preparePictureOverlay(dir.file("nothing.png"), 0, 100), nullptr);
}

}  // namespace
}  // namespace rz

#include "core/pipeline/processing_services.h"
#include "core/settings/collect_settings.h"

namespace rz {
namespace {

// A plain test, not the fixture, so it starts the library and makes its own folder.
TEST(PictureWatermarkCheck, CollectionChecksAndPreparesTheRealPicture) {
    test::startImageLibraryForTests();
    test::TempFolder dir;
    test::writeTestFile(dir.file("moving.gif"), test::animatedGifBytes());
    test::writeTestFile(dir.file("logo.png"), test::solidPictureBytes(6, 6, "red", "PNG"));
    LibraryCollectServices services(std::make_shared<const FontCatalogue>(), 96);

    struct Case {
        std::string path;
        bool accepted;
        std::string hint;
    };
    const Case cases[] = {
        {dir.file("none.png"), false, "水印图片不存在，请重新选择"},
        {dir.file("moving.gif"), false, "水印图片格式不对，请重新选择"},
        {dir.file("logo.png"), true, ""},
    };
    // Each row gets a fresh recorder and fresh presets, so hints from one row never reach the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        test::RecordingChannel channel;
        ProcessingSettings s = readerPresets();
        SettingsPanelState panel;
        panel.pictureWatermarkTicked = true;
        panel.picturePath = c.path;
        panel.pictureOpacitySlider = 50;
        std::optional<ProcessingSetup> setup = collectSettings(s, panel, channel, services);
        EXPECT_EQ(setup.has_value(), c.accepted) << c.path;
        if (!c.accepted) {
            auto hints = channel.eventsOf(test::ChannelEvent::Kind::Hint);
            ASSERT_FALSE(hints.empty());
            // The first hint must be the one for this row's fault.
            EXPECT_EQ(hints[0].text, c.hint);
        } else {
            ASSERT_NE(setup->pictureOverlay, nullptr);
            // On acceptance the overlay is already prepared from the real file, 6 pixels wide.
            EXPECT_EQ(MagickGetImageWidth(setup->pictureOverlay.get()), 6u);
        }
    }
}

TEST_F(ProcessPicture, WorkPastTheDeadlineIsAbandoned) {
    const std::string source = fixture("slow.png", test::solidPictureBytes(64, 64, "red", "PNG"));
    // With a 0 ms limit even a 64 x 64 picture runs out of time, and no file is written.
    context.pictureTimeLimit = std::chrono::milliseconds(0);
    EXPECT_EQ(run(source, dir.file("out.jpg")), ProcessOutcome::Failed);
    EXPECT_EQ(channel.logs(), (std::vector<std::string>{"处理超时:\r\n" + source}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
}

TEST_F(ProcessPicture, CancelledWorkIsAbandonedWithoutAWord) {
    const std::string source = fixture("big.png", test::solidPictureBytes(800, 600, "red", "PNG"));
    std::stop_source cancel;
    cancel.request_stop();
    context.cancel = cancel.get_token();
    // A stop requested before the run gives Failed both for a file and for the preview, yet,
    // unlike the time limit, logs nothing.
    EXPECT_EQ(run(source, dir.file("out.jpg")), ProcessOutcome::Failed);
    EXPECT_EQ(run(source, kPreviewOutputPath), ProcessOutcome::Failed);
    EXPECT_TRUE(channel.logs().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));
}

}  // namespace
}  // namespace rz
