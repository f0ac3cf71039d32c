/*
 * Tests the output stages: resolution reading and setting, the JPEG rebase decision and re-encode,
 * compression setup including the maximum-size mode, and colour-space conversion filters. Each
 * table-driven test builds a fresh wand per row, applies one function, and reads the result back
 * from the wand or from a written file through inspectPicture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/pipeline/colour_space.h"
#include "core/pipeline/jpeg_output.h"
#include "core/pipeline/resolution.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

struct ResolutionCase {
    const char* name;
    ResolutionType units;
    double x;
    bool setDpi;
    int dpi;
    bool resample;
    ResolutionType outUnits;
    double outX;
    size_t outWidth;
};

TEST(Resolution, EveryBranch) {
    // Traced rows: undefined 0 reads as 72 ppi; 300 ppcm becomes 300*2.54 = 762 ppi; 0.2 ppcm
    // (0.508 ppi) reads as 72; resampling from 72 to 300 scales the 72-pixel width to 72*300/72 =
    // 300; a DPI of -1 leaves units, value and size as they were.
    const ResolutionCase cases[] = {
        {"undefined, zero, DPI off", UndefinedResolution, 0, false, -1, false,
         PixelsPerInchResolution, 72, 72},
        {"undefined, 50, DPI off", UndefinedResolution, 50, false, -1, false, UndefinedResolution,
         50, 72},
        {"300 ppcm", PixelsPerCentimeterResolution, 300, false, -1, false, PixelsPerInchResolution,
         762, 72},
        {"tiny ppcm", PixelsPerCentimeterResolution, 0.2, false, -1, false, PixelsPerInchResolution,
         72, 72},
        {"96 ppi kept", PixelsPerInchResolution, 96, false, -1, false, PixelsPerInchResolution, 96,
         72},
        {"DPI 300 set", PixelsPerInchResolution, 96, true, 300, false, PixelsPerInchResolution, 300,
         72},
        {"DPI 300 resampled from 72", UndefinedResolution, 0, true, 300, true,
         PixelsPerInchResolution, 300, 300},
        {"DPI 300 on 300: no resample", PixelsPerInchResolution, 300, true, 300, true,
         PixelsPerInchResolution, 300, 72},
        {"DPI box empty: untouched", PixelsPerCentimeterResolution, 40, true, -1, true,
         PixelsPerCentimeterResolution, 40, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        MagickWandPtr pic = test::solidPicture(72, 72);
        MagickSetImageUnits(pic.get(), c.units);
        MagickSetImageResolution(pic.get(), c.x, c.x);
        // The source resolution is read before applying, and applyResolution takes it as the
        // starting point.
        SourceResolution src = readResolution(pic.get());
        applyResolution(pic.get(), src, c.setDpi, c.dpi, c.resample);
        SourceResolution out = readResolution(pic.get());
        EXPECT_EQ(out.units, c.outUnits) << c.name;
        EXPECT_NEAR(out.x, c.outX, 0.01) << c.name;
        EXPECT_EQ(MagickGetImageWidth(pic.get()), c.outWidth) << c.name;
    }
}

TEST(JpegOutput, RebaseRules) {
    struct Case {
        RebaseInputs in;
        int sourceQuality, expected;
    };
    // A result of 0 means no rebase; otherwise it is the quality to re-encode at, 90 in most rows
    // and the source's own 95 in the first.
    const Case cases[] = {
        {{true, false, 0, false, false}, 95, 95}, {{true, false, 0, false, false}, 75, 90},
        {{false, false, 0, true, false}, 75, 90}, {{false, false, 0, true, false}, 95, 0},
        {{true, true, 80, false, false}, 75, 0},  // text rule needs quality off or >= 90
        {{true, true, 80, true, false}, 75, 90},  // picture watermark rebases anyway
        {{true, true, 92, false, false}, 75, 90}, {{false, false, 0, false, true}, 89, 90},
        {{false, false, 0, false, true}, 90, 0},  {{false, false, 0, false, false}, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        EXPECT_EQ(rebaseQuality(c.in, c.sourceQuality), c.expected);
    }
}

TEST(JpegOutput, RebaseDropsProfilesAndKeepsSize) {
    test::TempFolder dir;
    MagickWandPtr pic = test::makePhotoLikePicture(120, 80);
    MagickSetImageProfile(pic.get(), "exif", "Exif\0\0MM\0*\0\0\0\x08\0\0", 16);
    MagickSetImageUnits(pic.get(), PixelsPerInchResolution);
    MagickSetImageResolution(pic.get(), 300, 300);
    // The picture is moved in and a new wand comes back; the output keeps 120x80 but carries no
    // EXIF and not the 300 ppi.
    MagickWandPtr rebased = rebaseJpeg(std::move(pic), 90);
    test::writePicture(rebased.get(), dir.file("r.jpg"), "JPEG");
    test::WrittenPicture out = test::inspectPicture(dir.file("r.jpg"));
    EXPECT_EQ(out.width, 120u);
    EXPECT_EQ(out.height, 80u);
    EXPECT_EQ(out.quality, 90u);
    EXPECT_FALSE(out.hasExif);
    EXPECT_NE(out.xResolution, 300);
}

TEST(JpegOutput, CompressionSetUp) {
    test::TempFolder dir;
    struct Case {
        const char* name;
        CompressionInputs in;
        bool jpegSource;
        size_t sourceQuality;
        size_t expectedQuality;
    };
    // Fixed quality wins; with compression off a PNG source gets 94 and a JPEG source keeps its
    // own 75; maximum-size mode with size 0 acts as off.
    const Case cases[] = {
        {"fixed 80", {true, 0, 80, 0}, true, 75, 80},
        {"off, PNG source", {false, 0, 0, 0}, false, 0, 94},
        {"off, JPEG source keeps its own", {false, 0, 0, 0}, true, 75, 75},
        {"max size 0 behaves as off", {true, 1, 90, 0}, true, 75, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        MagickWandPtr pic = test::makePhotoLikePicture(200, 100);
        if (c.jpegSource) {
            test::writePicture(pic.get(), dir.file("src.jpg"), "JPEG", c.sourceQuality);
            // The JPEG is read back from disk so the wand carries a source quality the way a
            // loaded picture does.
            pic = newMagickWand();
            ASSERT_EQ(MagickReadImage(pic.get(), dir.file("src.jpg").c_str()), MagickTrue);
        }
        setUpCompression(pic.get(), c.in, c.jpegSource);
        MagickSetImageFormat(pic.get(), "JPEG");
        ASSERT_EQ(MagickWriteImage(pic.get(), dir.file("out.jpg").c_str()), MagickTrue);
        EXPECT_EQ(test::inspectPicture(dir.file("out.jpg")).quality, c.expectedQuality) << c.name;
    }
}

TEST(JpegOutput, MaximumSizeModeMeetsTheTarget) {
    // Only an enabled mode with a usable size yields an extent option; 0 and 999999 give an empty
    // string.
    EXPECT_EQ(jpegExtentOption({true, 1, 90, 128}), "128kb");
    EXPECT_EQ(jpegExtentOption({true, 1, 90, 0}), "");
    EXPECT_EQ(jpegExtentOption({true, 1, 90, 999999}), "");
    EXPECT_EQ(jpegExtentOption({false, 1, 90, 128}), "");

    test::TempFolder dir;
    MagickWandPtr pic = test::makePhotoLikePicture(1600, 1200);
    setUpCompression(pic.get(), {true, 1, 90, 128}, false);
    MagickSetImageFormat(pic.get(), "JPEG");
    ASSERT_EQ(MagickWriteImage(pic.get(), dir.file("small.jpg").c_str()), MagickTrue);
    struct stat st {};
    stat(dir.file("small.jpg").c_str(), &st);
    // The written file must fit 128 KiB yet stay above 32 KiB.
    EXPECT_LE(st.st_size, 128 * 1024);
    EXPECT_GT(st.st_size, 32 * 1024);
}

TEST(ColourSpace, FilterSelectsWhichPicturesAreConverted) {
    // Record values the panel cannot give: any other filter is all, any other
    // target CMYK.
    EXPECT_EQ(colourSpaceFilterOf(7), ColourSpaceFilter::All);
    EXPECT_EQ(colourSpaceFilterOf(-1), ColourSpaceFilter::All);
    EXPECT_EQ(targetColourSpaceOf(5), TargetColourSpace::Cmyk);
    struct Case {
        ColorspaceType source;
        int from, to;
        ColorspaceType expected;
    };
    // In these rows filter 1 leaves sRGB alone, filters 2 and 3 convert sRGB to CMYK for target 0,
    // target 2 turns CMYK into sRGB under filter 0 but not filter 2, and target 1 gives RGB.
    const Case cases[] = {
        {sRGBColorspace, 1, 0, sRGBColorspace},  // RGB filter leaves sRGB alone
        {sRGBColorspace, 2, 0, CMYKColorspace}, {sRGBColorspace, 3, 0, CMYKColorspace},
        {CMYKColorspace, 0, 2, sRGBColorspace}, {CMYKColorspace, 2, 2, CMYKColorspace},
        {sRGBColorspace, 3, 1, RGBColorspace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        MagickWandPtr pic = test::solidPicture(8, 8);
        if (c.source != sRGBColorspace)
            MagickTransformImageColorspace(pic.get(), c.source);
        convertColourSpace(pic.get(), colourSpaceFilterOf(c.from), targetColourSpaceOf(c.to), false,
                           "", "");
        EXPECT_EQ(MagickGetImageColorspace(pic.get()), c.expected)
            << c.source << " " << c.from << "->" << c.to;
    }
}

}  // namespace
}  // namespace rz
