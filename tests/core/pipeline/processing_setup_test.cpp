/*
 * Runs one setup in a worker thread while a second setup, with other text, colour and a picture
 * watermark, is collected and previewed on the main thread. collect builds a ProcessingSetup from
 * the presets and a panel state. pipelineContextFor turns that setup into a context, and
 * workerCopy gives the thread its own copy. processed writes a JPEG and returns its bytes, so runs
 * are compared byte for byte.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/pipeline/process_picture.h"
#include "core/pipeline/processing_services.h"
#include "core/settings/collect_settings.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Each setup is a value of its own: a second collection (a preview, a tool, the
// next run) made while a run is going changes nothing the run works with.
class ProcessingSetups : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        source = dir.file("photo.png");
        test::writeTestFile(source, test::solidPictureBytes(320, 200, "white", "PNG"));
        logo = dir.file("logo.png");
        test::writeTestFile(logo, test::solidPictureBytes(20, 20, "blue", "PNG"));
    }

    ProcessingSetup collect(SettingsPanelState panel, const std::string& colour) {
        ProcessingSettings s = readerPresets();
        s.sy_text_htmlColor = colour;
        std::optional<ProcessingSetup> setup = collectSettings(s, panel, channel, services);
        EXPECT_TRUE(setup.has_value());
        // If collection is refused the expectation fails, and an empty setup keeps the test going.
        return setup ? std::move(*setup) : ProcessingSetup{};
    }

    std::string processed(const PipelineContext& context, const std::string& name) {
        const std::string output = dir.file(name);
        EXPECT_EQ(processPicture(context, source, output, 0, 0).outcome, ProcessOutcome::Written);
        return test::readTestFile(output);
    }

    static SettingsPanelState fixedText(const std::string& text) {
        SettingsPanelState panel;
        panel.textWatermarkTicked = true;
        panel.watermarkText = text;
        panel.fontName = "DejaVu Sans";
        panel.fontSizeText = "20";
        return panel;
    }

    test::TempFolder dir;
    test::RecordingChannel channel;
    LibraryCollectServices services{
        std::make_shared<const FontCatalogue>(FontCatalogue::fromSystem({})), 96};
    std::string source, logo;
};

TEST_F(ProcessingSetups, ASecondCollectionDuringARunLeavesTheRunAsItWas) {
    const ProcessingSetup run = collect(fixedText("Run"), "#ff0000");
    const PipelineContext runContext = pipelineContextFor(run);
    const std::string alone = processed(runContext, "alone.jpg");

    std::vector<std::string> during;
    // Only the worker touches during until join, and the main thread reads it only after join.
    std::thread worker([&] {
        const PipelineContext own = workerCopy(runContext);
        for (int i = 0; i < 4; ++i)
            during.push_back(processed(own, "run" + std::to_string(i) + ".jpg"));
    });

    // Meanwhile a preview with another text, colour and a picture watermark.
    SettingsPanelState other = fixedText("Preview");
    other.pictureWatermarkTicked = true;
    other.picturePath = logo;
    const ProcessingSetup preview = collect(other, "#00ff00");
    ProcessedPicture shown =
        processPicture(pipelineContextFor(preview), source, kPreviewOutputPath, 0, 0);
    worker.join();

    ASSERT_EQ(shown.outcome, ProcessOutcome::HandedBack);
    ASSERT_NE(preview.pictureOverlay, nullptr);
    ASSERT_NE(preview.text.overlay, nullptr);
    // The run never had a picture overlay, and the two setups hold distinct text overlays.
    EXPECT_EQ(run.pictureOverlay, nullptr);
    EXPECT_NE(run.text.overlay, preview.text.overlay);
    ASSERT_EQ(during.size(), 4u);
    // Four runs made during the preview must match the lone run byte for byte.
    for (const std::string& bytes : during)
        EXPECT_EQ(bytes, alone);
    // And after it, too.
    EXPECT_EQ(processed(runContext, "after.jpg"), alone);
    // The preview's setup draws something else, so the equalities above are not trivial.
    EXPECT_NE(processed(pipelineContextFor(preview), "preview.jpg"), alone);
    EXPECT_TRUE(channel.events().empty());
}

}  // namespace
}  // namespace rz
