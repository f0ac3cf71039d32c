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

}  // namespace
}  // namespace rz
