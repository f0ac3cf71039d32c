// The effect preview's picture when collection leaves the text overlay to the
// preview's worker: the same bytes a run's collection gives, and an overlay
// drawn again only when something that shapes it changed.

#include "batch/preview_render.h"

#include <gtest/gtest.h>

#include "core/pipeline/processing_services.h"
#include "core/settings/collect_settings.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Each test gets a 900x600 solid JPEG as its source, a font catalogue read from the system,
// collect services built on that catalogue, and a channel that records messages.
class PreviewOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        source = dir.file("photo.jpg");
        test::writeTestFile(source, test::solidPictureBytes(900, 600, "#336699", "JPEG"));
    }

    // Chinese text where a Chinese font is installed.
    SettingsPanelState textPanel() const {
        // The panel ticks resizing to 400, a 24-point text watermark and a border, so both
        // collection paths have an overlay to draw.
        SettingsPanelState panel;
        panel.resizeTicked = true;
        panel.sizeText = "400";
        panel.textWatermarkTicked = true;
        // Chinese text is used only when the catalogue lists a Chinese family, and then with the
        // first such family, so the test also runs where none is installed.
        const bool chinese = !fonts->chineseFamilies().empty();
        panel.watermarkText = chinese ? "Preview 预览" : "Preview";
        panel.fontName = chinese ? fonts->chineseFamilies().front() : "DejaVu Sans";
        panel.fontSizeText = "24";
        panel.borderTicked = true;
        return panel;
    }

    // fonts is declared before services, which is built from it; declaration order makes sure it
    // is set by then.
    std::shared_ptr<const FontCatalogue> fonts =
        std::make_shared<const FontCatalogue>(FontCatalogue::fromSystem({}));
    LibraryCollectServices services{fonts, 96};
    test::TempFolder dir;
    test::RecordingChannel channel;
    std::string source;
};

TEST_F(PreviewOverlay, DrawnOnTheWorkerThePictureIsARunsPicture) {
    struct Row {
        const char* name;
        void (*change)(SettingsPanelState&);
    };
    // Each row changes a different aspect of the overlay's shape on top of textPanel; the first
    // row changes nothing.
    const Row rows[] = {
        {"plain", [](SettingsPanelState&) {}},
        {"framed, padded and turned",
         [](SettingsPanelState& p) {
             p.textBorderSizeText = "2";
             p.paddingLeftRightText = "6";
             p.textRotationText = "30";
         }},
        {"tiled, half opaque",
         [](SettingsPanelState& p) {
             p.textTiledTicked = true;
             p.textOpacitySlider = 50;
         }},
        {"sized by the picture",
         [](SettingsPanelState& p) {
             p.ratioTicked = true;
             p.ratioText = "10";
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SettingsPanelState panel = textPanel();
        row.change(panel);

        // Both collections start from fresh presets, so neither sees what the other wrote.
        ProcessingSettings forRun = readerPresets();
        // The run collects from a copy, so anything collectSettings writes back into a panel
        // cannot reach the preview's input.
        SettingsPanelState runPanel = panel;
        const std::optional<ProcessingSetup> run =
            collectSettings(forRun, runPanel, channel, services);
        ASSERT_TRUE(run);

        ProcessingSettings forPreview = readerPresets();
        // PreviewCollectServices wraps the same services. With it, collection leaves the overlay
        // for completeTextOverlay to draw later.
        PreviewCollectServices previewServices(services);
        const std::optional<ProcessingSetup> preview =
            collectSettings(forPreview, panel, channel, previewServices);
        ASSERT_TRUE(preview);
        // The window keeps the same record whoever draws.
        EXPECT_EQ(forPreview.sy_text_weight, forRun.sy_text_weight);

        // completeTextOverlay draws the missing overlay into the preview's pipeline context
        // through a fresh cache, as the worker would.
        TextOverlayCache cache;
        PipelineContext context = pipelineContextFor(*preview);
        completeTextOverlay(context, preview->fonts, cache);
        const PreviewPicture shown = renderPreview(context, source, 0, 0);
        // The run's context already holds its overlay, so rendering it without a completion step
        // gives the reference bytes.
        const PreviewPicture written = renderPreview(pipelineContextFor(*run), source, 0, 0);
        ASSERT_TRUE(shown.ok);
        ASSERT_TRUE(written.ok);
        // Comparing inside EXPECT_TRUE reports a mismatch without printing both JPEG encodings.
        EXPECT_TRUE(shown.jpeg == written.jpeg);
    }
    // Neither collection may report anything on the channel.
    EXPECT_TRUE(channel.events().empty());
}

TEST_F(PreviewOverlay, CacheRedrawsOnlyWhenTheOverlayWouldChange) {
    TextOverlayCache cache;
    ProcessingSettings settings = readerPresets();
    // Text watermarking is on with fixed text, font and size. The first overlayFor draws once and
    // sets the baseline for the rows.
    settings.bSYText = 1;
    settings.sy_text = "Mark";
    settings.sy_text_fontName = "DejaVu Sans";
    settings.sy_text_fontSize = 20;
    ASSERT_TRUE(cache.overlayFor(settings, fonts, 96));
    struct Row {
        const char* name;
        // Rows may replace the catalogue pointer, so it is passed as a reference to the
        // shared_ptr.
        void (*change)(ProcessingSettings&, std::shared_ptr<const FontCatalogue>&);
        bool redrawn;
    };
    // Changes accumulate: each row starts from the settings and catalogue the earlier rows left.
    // Only the draws added by that row's own change are checked, and a change to the output width
    // alone must not redraw.
    const Row rows[] = {
        {"nothing", [](ProcessingSettings&, std::shared_ptr<const FontCatalogue>&) {}, false},
        {"the picture's width",
         [](ProcessingSettings& s, std::shared_ptr<const FontCatalogue>&) { s.sizeValue += 10; },
         false},
        {"the text",
         [](ProcessingSettings& s, std::shared_ptr<const FontCatalogue>&) { s.sy_text += "!"; },
         true},
        {"the colour",
         [](ProcessingSettings& s, std::shared_ptr<const FontCatalogue>&) {
             s.sy_text_htmlColor = "#00ff00";
         },
         true},
        {"the size",
         [](ProcessingSettings& s, std::shared_ptr<const FontCatalogue>&) {
             s.sy_text_fontSize = 30;
         },
         true},
        {"the frame",
         [](ProcessingSettings& s, std::shared_ptr<const FontCatalogue>&) {
             s.sy_text_border_size = 3;
         },
         true},
        {"the catalogue (font mappings changed)",
         [](ProcessingSettings&, std::shared_ptr<const FontCatalogue>& f) {
             // The copy has the same contents but is a different object, and the row expects a
             // redraw; a new catalogue object alone causes one.
             f = std::make_shared<const FontCatalogue>(*f);
         },
         true},
    };
    // A local pointer the rows can swap, which leaves the fixture's fonts untouched.
    std::shared_ptr<const FontCatalogue> catalogue = fonts;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // drawn() counts the overlays the cache has actually drawn, so the difference shows
        // whether this row's change caused a redraw.
        const int before = cache.drawn();
        row.change(settings, catalogue);
        EXPECT_TRUE(cache.overlayFor(settings, catalogue, 96));
        EXPECT_EQ(cache.drawn(), before + (row.redrawn ? 1 : 0));
    }
    const int before = cache.drawn();
    // Only the third argument changes, from 96 to 120, and that alone must cause one more draw.
    cache.overlayFor(settings, catalogue, 120);
    EXPECT_EQ(cache.drawn(), before + 1) << "another screen resolution";
}

}  // namespace
}  // namespace rz
