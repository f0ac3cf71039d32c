/*
 * Tests the text watermark from settings collection to stamped pixels. The fixture fills a
 * SettingsPanelState with Chinese text, a Chinese font and a red colour. collect() runs
 * collectSettings, which either refuses with hints and messages on the recording channel or yields
 * a ProcessingSetup. stamp() applies the last accepted setup through a pipeline context, and
 * redBox finds the strongly red pixels so the text's place and size can be measured on white
 * pictures.
 */
#include <gtest/gtest.h>

#include "core/pipeline/process_picture.h"
#include "core/pipeline/processing_services.h"
#include "core/pipeline/text_watermark.h"
#include "core/settings/collect_settings.h"
#include "core/text/text_overlay.h"
#include "core/text/text_ratio.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

// Rows and columns that hold strongly red pixels; empty (top > bottom) when none.
struct Box {
    // The large start values are replaced by the first red pixel found; right staying -1 marks no
    // red at all.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

Box redBox(const test::Pixels& p) {
    Box box;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.at(x, y);
            // Only clearly red pixels count, so pale anti-aliased edges may fall outside the box.
            if (px[0] > 160 && px[1] < 90 && px[2] < 90) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

Box redBox(MagickWand* picture) {
    // Encoding to PNG and decoding reads the wand's pixels losslessly.
    return redBox(test::decodePixels(test::encode(picture, "PNG")));
}

class TextWatermark : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        s = readerPresets();
        panel.textWatermarkTicked = true;
        panel.watermarkText = "水印 Watermark";
        panel.fontName = "文泉驿正黑";
        panel.fontSizeText = "26";
        s.sy_text_htmlColor = "#ff0000";
    }
    bool collect() {
        setup = collectSettings(s, panel, channel, services);
        return setup.has_value();
    }
    // Stamps the watermark of the last accepted collection.
    bool stamp(MagickWand* picture) {
        // setup is dereferenced, so call this only after collect() has succeeded at least once.
        return applyTextWatermark(picture, pipelineContextFor(*setup));
    }
    std::shared_ptr<MagickWand> fixedOverlay() const {
        // Null when nothing was collected or the collected setup has no overlay, as with an empty
        // text.
        return setup ? setup->text.overlay : nullptr;
    }

    static std::shared_ptr<const FontCatalogue> fonts() {
        // A function-local static builds the system catalogue once and shares it across every
        // test.
        static const auto catalogue =
            std::make_shared<const FontCatalogue>(FontCatalogue::fromSystem({}));
        return catalogue;
    }

    ProcessingSettings s;
    SettingsPanelState panel;
    test::RecordingChannel channel;
    LibraryCollectServices services{fonts(), 96};
    std::optional<ProcessingSetup> setup;
};

TEST_F(TextWatermark, ChineseTextWithALatinOnlyFontIsRefusedBeforeAnyPicture) {
    panel.fontName = "DejaVu Sans";
    EXPECT_FALSE(collect());
    const std::vector<test::ChannelEvent> hints = channel.eventsOf(Kind::Hint);
    // A refused font gives two hints, on the text field and then on the font list, plus one
    // message.
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].control, controlId(SettingsControl::WatermarkText));
    EXPECT_EQ(hints[0].caption, "看这里");
    EXPECT_EQ(hints[0].text, "含有中文，请选择一个中文字体");
    EXPECT_EQ(hints[1].control, controlId(SettingsControl::FontList));
    EXPECT_EQ(hints[1].caption, "看这里");
    EXPECT_EQ(hints[1].text, "请选择一个中文字体");
    const std::vector<test::ChannelEvent> messages = channel.eventsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "提示");
    EXPECT_EQ(messages[0].text,
              "当前选择的字体: 'DejaVu Sans' 不支持显示中文。\n\n"
              "请选择一个中文字体，例如：宋体, 楷体, 黑体。");

    // The same font is fine for a Latin text; a Chinese font for the Chinese one,
    // and so is the Windows name a profile from there carries.
    for (const char* accepted : {"DejaVu Sans", "文泉驿正黑", "宋体"}) {
        // Cleared each round so an accepted collection must add no event at all.
        channel.clear();
        panel.fontName = accepted;
        panel.watermarkText = std::string(accepted) == "DejaVu Sans" ? "Watermark" : "水印";
        EXPECT_TRUE(collect()) << accepted;
        EXPECT_TRUE(channel.events().empty()) << accepted;
        EXPECT_NE(fixedOverlay(), nullptr) << accepted;
    }
}

TEST_F(TextWatermark, UnknownFontIsRefusedAndAnEmptyTextLeavesNoOverlay) {
    panel.watermarkText = "Watermark";
    panel.fontName = "No Such Font";
    EXPECT_FALSE(collect());
    const std::vector<test::ChannelEvent> messages = channel.eventsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "当前选择的字体: 'No Such Font' 不受支持，请重新选择一个字体。");

    // An empty text is accepted but makes no overlay, and stamping it reports that nothing
    // changed.
    panel.watermarkText = "";
    ASSERT_TRUE(collect());
    EXPECT_EQ(fixedOverlay(), nullptr);
    MagickWandPtr picture = test::solidPicture(200, 100, "white");
    EXPECT_FALSE(stamp(picture.get()));
}

TEST_F(TextWatermark, RatioModeSizesTheTextToEachPicture) {
    panel.ratioTicked = true;
    panel.ratioText = "6";
    panel.ratioTypeIndex = 0;  // picture height
    ASSERT_TRUE(collect());
    ASSERT_EQ(s.bTextSizeScale, 1);

    // Anchored 16 pixels from the right and bottom edges by default.
    MagickWandPtr tall = test::solidPicture(500, 1000, "white");
    ASSERT_TRUE(stamp(tall.get()));
    const Box box = redBox(tall.get());
    ASSERT_FALSE(box.empty());
    EXPECT_LE(box.right, 500 - 16);
    EXPECT_LE(box.bottom, 1000 - 16);
    // 6 percent of 1000 is a 60-pixel line, so the ink may reach at most 62 pixels above the
    // bottom margin.
    EXPECT_GE(box.top, 1000 - 16 - 62);
    EXPECT_GT(box.bottom - box.top, 30);  // the ink of a 60-pixel line

    // A picture twice as high gets text twice as large.
    MagickWandPtr taller = test::solidPicture(1000, 2000, "white");
    ASSERT_TRUE(stamp(taller.get()));
    const Box large = redBox(taller.get());
    // Twice the height gives twice the text width, within 12 pixels.
    EXPECT_NEAR(large.right - large.left, 2 * (box.right - box.left), 12);

    // 6 percent of 10 pixels is no pixel at all: the picture stays as it was.
    MagickWandPtr flat = test::solidPicture(300, 10, "white");
    // 6 percent of 10 is 0.6, which ratioTarget turns into 0.
    EXPECT_EQ(ratioTarget(300, 10, s), 0);
    EXPECT_FALSE(stamp(flat.get()));
    EXPECT_TRUE(redBox(flat.get()).empty());
}

TEST_F(TextWatermark, FixedOverlayIsPlacedOnceOrTiledAcrossThePicture) {
    panel.textHorizontalAnchor = 1;  // from the left
    panel.textVerticalAnchor = 1;    // from the top
    panel.textHorizontalOffset = "100";
    panel.textVerticalOffset = "100";
    ASSERT_TRUE(collect());
    std::shared_ptr<MagickWand> overlay = fixedOverlay();
    ASSERT_NE(overlay, nullptr);
    const int w = static_cast<int>(MagickGetImageWidth(overlay.get()));
    const int h = static_cast<int>(MagickGetImageHeight(overlay.get()));

    MagickWandPtr once = test::solidPicture(800, 600, "white");
    ASSERT_TRUE(stamp(once.get()));
    const Box box = redBox(once.get());
    // Anchored from the left and top at offset 100, the ink lies inside the overlay's w by h box
    // placed at (100, 100).
    EXPECT_GE(box.left, 100);
    EXPECT_GE(box.top, 100);
    EXPECT_LT(box.right, 100 + w);
    EXPECT_LT(box.bottom, 100 + h);

    // Tiles step by the overlay plus 16 pixels each way from the anchored one,
    // reaching every edge.
    panel.textTiledTicked = true;
    panel.textSpacingSlider = 16;
    ASSERT_TRUE(collect());
    MagickWandPtr tiled = test::solidPicture(800, 600, "white");
    ASSERT_TRUE(stamp(tiled.get()));
    const Box all = redBox(tiled.get());
    // Tiles also reach back past the anchored copy, beyond the 16-pixel gap, and past the right
    // and bottom edges less one overlay.
    EXPECT_LT(all.left, 100 - 16);
    EXPECT_LT(all.top, 100 - 16);
    EXPECT_GT(all.right, 800 - w);
    EXPECT_GT(all.bottom, 600 - h);
    // The anchored copy is where the single one was.
    MagickWandPtr tile = test::solidPicture(w, h, "white");
    // Copying at -100,-100 crops the w by h area starting at (100, 100); equal PNG bytes mean the
    // tiled and single pictures match there.
    MagickCompositeImage(tile.get(), tiled.get(), CopyCompositeOp, -100, -100);
    MagickWandPtr single = test::solidPicture(w, h, "white");
    MagickCompositeImage(single.get(), once.get(), CopyCompositeOp, -100, -100);
    EXPECT_EQ(test::encode(tile.get(), "PNG"), test::encode(single.get(), "PNG"));
}

TEST_F(TextWatermark, GreyPicturesKeepTheTextColourThroughThePipeline) {
    ASSERT_TRUE(collect());
    test::TempFolder dir;
    MagickWandPtr grey = test::solidPicture(400, 200, "gray50");
    // A picture in the grey colour space must still come out with red text after the whole
    // pipeline.
    MagickTransformImageColorspace(grey.get(), GRAYColorspace);
    const std::string source = dir.file("grey.png");
    test::writeTestFile(source, test::encode(grey.get(), "PNG"));

    PipelineContext context = pipelineContextFor(*setup);
    const std::string output = dir.file("grey.jpg");
    ASSERT_EQ(processPicture(context, source, output, 0, 0).outcome, ProcessOutcome::Written);
    const Box box = redBox(test::decodePixels(test::readTestFile(output)));
    ASSERT_FALSE(box.empty());
    // Bottom right by default.
    EXPECT_GT(box.right, 400 - 16 - 10);
    EXPECT_GT(box.bottom, 200 - 16 - 10);
}

}  // namespace
}  // namespace rz
