/*
 * Checks two things. First, that panelStateFor turns a ProcessingSettings record into the values
 * the settings panel's widgets show. Second, that the settingsOptions table, which the reader, the
 * writer and the panel all walk, is consistent. The first test starts each case from readerPresets
 * and applies the case's change. It builds the expected panel state by patching either a
 * default-constructed SettingsPanelState or the state the presets show, then compares a fixed list
 * of fields. The second test walks every table row, checking field and widget pointers, key
 * uniqueness, lookup by key and the numbering of default-file lines.
 */
#include "core/settings/panel_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/settings/settings_options.h"

namespace rz {
namespace {

// What the panel shows for a record read from a file: lists and sliders land on
// the nearest value they can show, numbers go into their boxes.
TEST(PanelState, ShowsARecordTheWayThePanelCan) {
    // Change and expectation are separate callbacks, so each case touches only the fields it is
    // about and inherits everything else from its base state.
    struct Case {
        const char* name;
        std::function<void(ProcessingSettings&)> change;
        std::function<void(SettingsPanelState&)> expect;
    };
    const Case cases[] = {
        {"presets: pixels, no DPI, sliders at their lowest", [](ProcessingSettings&) {},
         [](SettingsPanelState& p) {
             // Among the compared fields, this list is exactly where the presets' panel state
             // differs from a default-constructed SettingsPanelState.
             p.sizeText = "0";
             p.keepRatioTicked = true;
             // The presets hold a quality of 0, below the slider's range, so it sits at its
             // lowest, 10. In the same way, the presets' zero opacities and border size show as 1
             // on their sliders.
             p.qualitySlider = 10;
             p.maxFileSizeText = "";
             // Follows the preset font size of 26.
             p.fontSizeText = "26";
             p.textHorizontalAnchor = 0;
             p.textHorizontalOffset = "0";
             p.textVerticalAnchor = 0;
             p.textVerticalOffset = "0";
             p.textRotationText = "0";
             p.textOpacitySlider = 1;
             p.ratioText = "6";
             p.pictureHorizontalAnchor = 0;
             p.pictureHorizontalOffset = "0";
             p.pictureVerticalAnchor = 0;
             p.pictureVerticalOffset = "0";
             p.pictureRotationText = "0";
             p.pictureOpacitySlider = 1;
             p.borderSizeSlider = 1;
             // A preset dpi of -1 shows as an empty box, as does the preset maxFileSize of 0
             // above.
             p.dpiText = "";
         }},
        {"out of range lands on the nearest shown value",
         [](ProcessingSettings& s) {
             // zoomType 7 lands on the last resize mode, index 2. A text border size of 50 shows
             // as 9, and a negative corner radius shows as 0.
             s.zoomType = 7;
             s.sy_text_border_size = 50;
             s.sy_text_border_corner_radius = -5;
             // Brightness -300 clamps to -100, spacing 900 to 500, colour space -1 to index 0 and
             // quality 101 to 100.
             s.lightValue = -300;
             s.nTiledSpacing = 900;
             s.fromColorspace = -1;
             s.quanlity = 101;
         },
         [](SettingsPanelState& p) {
             p.resizeModeIndex = 2;
             p.textBorderSizeText = "9";
             p.cornerRadiusText = "0";
             p.brightnessSlider = -100;
             p.textSpacingSlider = 500;
             p.fromColorspaceIndex = 0;
             p.qualitySlider = 100;
         }},
        {"percent size and a set resolution",
         [](ProcessingSettings& s) {
             // With zoomUnit 1 the box shows fSizeValue with two decimals, so 12.5 becomes
             // "12.50". The pixel sizeValue of 640 does not appear.
             s.zoomUnit = 1;
             s.fSizeValue = 12.5f;
             s.sizeValue = 640;
             s.dpi = 300;
             s.bDpi = 1;
             s.bDpiResample = 1;
             s.sy_text = "水印";
             s.sy_image = "/logo.png";
         },
         [](SettingsPanelState& p) {
             p.sizeText = "12.50";
             p.dpiText = "300";
             p.dpiTicked = true;
             p.resampleTicked = true;
             p.watermarkText = "水印";
             p.picturePath = "/logo.png";
         }},
    };
    // Computed once; every case except the first patches a copy of it.
    const SettingsPanelState presetsShown = panelStateFor(readerPresets());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessingSettings s = readerPresets();
        c.change(s);
        // The first case spells out what the presets show against the panel's
        // built-in state; the others change that.
        SettingsPanelState expected = &c == &cases[0] ? SettingsPanelState{} : presetsShown;
        c.expect(expected);
        const SettingsPanelState shown = panelStateFor(s);
        // Only the fields listed here are compared. For example, textVerticalAnchor and
        // pictureHorizontalAnchor are set in the expectations above but not checked.
        EXPECT_EQ(shown.sizeText, expected.sizeText);
        EXPECT_EQ(shown.keepRatioTicked, expected.keepRatioTicked);
        EXPECT_EQ(shown.resizeModeIndex, expected.resizeModeIndex);
        EXPECT_EQ(shown.qualitySlider, expected.qualitySlider);
        EXPECT_EQ(shown.maxFileSizeText, expected.maxFileSizeText);
        EXPECT_EQ(shown.watermarkText, expected.watermarkText);
        EXPECT_EQ(shown.fontSizeText, expected.fontSizeText);
        EXPECT_EQ(shown.textHorizontalAnchor, expected.textHorizontalAnchor);
        EXPECT_EQ(shown.textHorizontalOffset, expected.textHorizontalOffset);
        EXPECT_EQ(shown.textBorderSizeText, expected.textBorderSizeText);
        EXPECT_EQ(shown.cornerRadiusText, expected.cornerRadiusText);
        EXPECT_EQ(shown.textRotationText, expected.textRotationText);
        EXPECT_EQ(shown.textOpacitySlider, expected.textOpacitySlider);
        EXPECT_EQ(shown.textSpacingSlider, expected.textSpacingSlider);
        EXPECT_EQ(shown.ratioText, expected.ratioText);
        EXPECT_EQ(shown.picturePath, expected.picturePath);
        EXPECT_EQ(shown.pictureOpacitySlider, expected.pictureOpacitySlider);
        EXPECT_EQ(shown.pictureVerticalOffset, expected.pictureVerticalOffset);
        EXPECT_EQ(shown.borderSizeSlider, expected.borderSizeSlider);
        EXPECT_EQ(shown.brightnessSlider, expected.brightnessSlider);
        EXPECT_EQ(shown.fromColorspaceIndex, expected.fromColorspaceIndex);
        EXPECT_EQ(shown.toColorspaceIndex, expected.toColorspaceIndex);
        EXPECT_EQ(shown.dpiTicked, expected.dpiTicked);
        EXPECT_EQ(shown.dpiText, expected.dpiText);
        EXPECT_EQ(shown.resampleTicked, expected.resampleTicked);
    }
}

// The table is what the reader, the writer and the panel walk: each key once,
// each row storing into exactly one field, the default file's lines numbered
// without a gap.
TEST(SettingsOptions, EveryRowIsWellFormed) {
    // A failed insert into either set marks a duplicate key or a reused default line.
    std::set<std::string> keys;
    std::set<int> defaultLines;
    for (const SettingsOption& o : settingsOptions()) {
        SCOPED_TRACE(o.key);
        EXPECT_TRUE(keys.insert(o.key).second);
        // Exactly one storage pointer is set per row, choosing an int, float or text field. Only
        // text rows are of kind Text and have a positive capacity.
        EXPECT_EQ((o.number != nullptr) + (o.real != nullptr) + (o.text != nullptr), 1);
        EXPECT_EQ(o.text != nullptr, o.kind == OptionKind::Text);
        EXPECT_EQ(o.text != nullptr, o.capacity > 0);
        // Only rows with a default value appear in the default file, each on a line number of its
        // own.
        if (o.defaultValue) {
            EXPECT_TRUE(defaultLines.insert(o.defaultLine).second);
        }
        // A row the panel shows binds exactly one widget member (a tick, a choice or a box);
        // PanelShows::Nothing rows bind none.
        const int panelMembers = (o.tick != nullptr) + (o.choice != nullptr) + (o.box != nullptr);
        EXPECT_EQ(panelMembers, o.shows == PanelShows::Nothing ? 0 : 1);
        // Lookup must return the row itself, so the addresses are compared.
        EXPECT_EQ(findSettingsOption(o.key), &o);
    }
    // 42 distinct lines whose smallest is 1 and largest is 42 can only be 1 through 42 with no
    // gap.
    EXPECT_EQ(keys.size(), 69u);
    ASSERT_EQ(defaultLines.size(), 42u);
    EXPECT_EQ(*defaultLines.begin(), 1);
    EXPECT_EQ(*defaultLines.rbegin(), 42);
    // Keys are case-sensitive: the row is spelled sizeValue, so the lower-case form finds nothing.
    EXPECT_EQ(findSettingsOption("sizevalue"), nullptr);
}

}  // namespace
}  // namespace rz
