// Watermarks and borders keep their colours whatever colour space the picture
// is stored in: a red mark comes out red on a CMYK, a Lab or a YCbCr picture
// as a viewer shows it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/pipeline/picture_overlay.h"
#include "core/pipeline/process_picture.h"
#include "core/pipeline/processing_services.h"
#include "core/settings/collect_settings.h"
#include "core/text/font_catalogue.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

bool isRed(const std::uint8_t* px) {
    return px[0] > 190 && px[1] < 70 && px[2] < 70;
}

bool near(const std::uint8_t* px, int r, int g, int b, int tolerance) {
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance;
}

// True when some pixel of the rectangle is red.
bool anyRed(const test::Pixels& p, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (isRed(p.at(x, y)))
                return true;
    return false;
}

struct Source {
    const char* name;  // file name, its extension says the format
    ColorspaceType space;
    const char* format;
};

std::string sourceBytes(const Source& s) {
    MagickWandPtr pic = test::solidPicture(300, 200, "#c8c8c8");
    if (s.space != sRGBColorspace)
        MagickTransformImageColorspace(pic.get(), s.space);
    return test::encode(pic.get(), s.format);
}

class DecorationColours : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        ProcessingSettings s = readerPresets();
        SettingsPanelState panel;
        panel.textWatermarkTicked = true;
        panel.watermarkText = "RED 红";
        panel.fontName = "文泉驿正黑";
        panel.fontSizeText = "30";
        s.sy_text_htmlColor = "#ff0000";
        LibraryCollectServices services(
            std::make_shared<const FontCatalogue>(FontCatalogue::fromSystem({})), 96);
        std::optional<ProcessingSetup> setup = collectSettings(s, panel, channel, services);
        ASSERT_TRUE(setup.has_value());
        context = pipelineContextFor(*setup);

        // Text top left, a red logo in the centre, a red frame around it all.
        ProcessingSettings& c = context.settings;
        c.sy_text_w_direction = 1;
        c.sy_text_w_value = 10;
        c.sy_text_h_direction = 1;
        c.sy_text_h_value = 10;
        const std::string logo = dir.file("logo.png");
        test::writeTestFile(logo, test::solidPictureBytes(40, 40, "red", "PNG"));
        c.bSYImage = 1;
        c.sy_image = logo;
        c.sy_image_w_direction = 0;
        c.sy_image_h_direction = 0;
        context.pictureOverlay = std::shared_ptr<MagickWand>(
            preparePictureOverlay(logo, 0, 100).release(), MagickWandDeleter());
        c.bBorder = 1;
        c.border_location = 0;
        c.border_size = 6;
        c.border_padding = 0;
        c.border_color = 0x0000FF;  // red in the low byte
    }

    test::TempFolder dir;
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
    PipelineContext context;
};

TEST_F(DecorationColours, RedStaysRedOnEveryColourSpace) {
    const Source sources[] = {
        {"srgb.png", sRGBColorspace, "PNG"},
        {"cmyk.jpg", CMYKColorspace, "JPEG"},
        {"lab.tif", LabColorspace, "TIFF"},
        {"ycbcr.tif", YCbCrColorspace, "TIFF"},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const std::string source = dir.file(s.name);
        test::writeTestFile(source, sourceBytes(s));
        const std::string output = dir.file(std::string("out-") + s.name + ".jpg");
        ASSERT_EQ(processPicture(context, source, output, 0, 0).outcome, ProcessOutcome::Written);
        const std::string written = test::readTestFile(output);
        const test::Pixels p = test::decodePixels(written);
        ASSERT_EQ(p.width, 312);
        ASSERT_EQ(p.height, 212);
        EXPECT_TRUE(isRed(p.at(2, 2))) << "frame";
        EXPECT_TRUE(isRed(p.at(156, 106))) << "logo";
        EXPECT_TRUE(anyRed(p, 16, 16, 120, 70)) << "text";
        // The picture itself keeps its grey.
        EXPECT_TRUE(near(p.at(250, 180), 200, 200, 200, 8))
            << int(p.at(250, 180)[0]) << "," << int(p.at(250, 180)[1]) << ","
            << int(p.at(250, 180)[2]);
        if (s.space == CMYKColorspace) {
            // Stays CMYK on disk, and every run writes the same bytes: nothing
            // undefined reaches the file.
            EXPECT_EQ(test::inspectPicture(output).colourspace, CMYKColorspace);
            ASSERT_EQ(processPicture(context, source, output + "2.jpg", 0, 0).outcome,
                      ProcessOutcome::Written);
            EXPECT_EQ(test::readTestFile(output + "2.jpg"), written);
        }
    }
    EXPECT_TRUE(channel.logs().empty());
}

// A photo in Adobe RGB loses its profile where it gets a border or a watermark
// (the JPEG rebase); its pixels are converted to sRGB first, so the untagged
// result shows the colours a colour-managed viewer showed for the original.
TEST(EmbeddedProfile, AnAdobeRgbPhotoKeepsItsColoursWhenItsProfileIsDropped) {
    test::startImageLibraryForTests();
    std::string adobePath;
    std::shared_ptr<const std::string> adobe =
        loadIccProfileNamed("compatibleWithAdobeRGB1998.icc", adobePath);
    std::string srgbPath;
    std::shared_ptr<const std::string> srgb = loadIccProfileNamed("sRGB.icc", srgbPath);
    ASSERT_TRUE(adobe && srgb) << "icc-profiles-free is installed by scripts/install-deps.sh";

    // Saturated green: its Adobe RGB numbers are far from its sRGB ones.
    MagickWandPtr pic = test::solidPicture(120, 80, "#00c800");
    MagickSetImageProfile(pic.get(), "ICC", srgb->data(), srgb->size());
    ASSERT_EQ(MagickProfileImage(pic.get(), "ICC", adobe->data(), adobe->size()), MagickTrue);
    MagickSetImageCompressionQuality(pic.get(), 75);
    const std::string original = test::encode(pic.get(), "JPEG");

    // What a colour-managed viewer shows for the original.
    MagickWandPtr shown = newMagickWand();
    MagickReadImageBlob(shown.get(), original.data(), original.size());
    MagickProfileImage(shown.get(), "ICC", srgb->data(), srgb->size());
    const test::Pixels expected = test::decodePixels(test::encode(shown.get(), "PNG"));
    // An untagged copy of the Adobe RGB numbers would be far off.
    ASSERT_GT(std::abs(expected.at(60, 40)[0] - test::decodePixels(original).at(60, 40)[0]), 40);

    test::TempFolder dir;
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
    const std::string source = dir.file("adobe.jpg");
    test::writeTestFile(source, original);
    ProcessingSetup setup;
    setup.settings = readerPresets();
    setup.settings.bBorder = 1;
    setup.settings.border_size = 2;
    const PipelineContext context = pipelineContextFor(setup);
    const std::string output = dir.file("out.jpg");
    ASSERT_EQ(processPicture(context, source, output, 0, 0).outcome, ProcessOutcome::Written);

    const std::string written = test::readTestFile(output);
    MagickWandPtr result = newMagickWand();
    MagickReadImageBlob(result.get(), written.data(), written.size());
    size_t length = 0;
    MagickBlobPtr profile(MagickGetImageProfile(result.get(), "ICC", &length));
    EXPECT_EQ(profile, nullptr) << "the rebase leaves the result untagged";
    const std::uint8_t* want = expected.at(60, 40);
    const test::Pixels decoded = test::decodePixels(written);
    const std::uint8_t* got = decoded.at(62, 42);
    EXPECT_TRUE(near(got, want[0], want[1], want[2], 6))
        << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << " instead of " << int(want[0])
        << "," << int(want[1]) << "," << int(want[2]);
}

}  // namespace
}  // namespace rz
