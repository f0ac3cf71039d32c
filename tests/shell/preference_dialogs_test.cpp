/*
 * Tests the preference dialogs and their helpers against a temporary store: the dialog position
 * rule, the save-mode dialog's confirmation before overwrite mode, and the history dialog's
 * clearing, pruning and stored counts. It also covers the font-mapping check that hints at the
 * first bad field, and the font-map dialog that updates the store, the shared catalogue and the
 * font list through its ports. Dialogs are driven through their methods. The recording channel
 * answers questions from a queue and records the messages and hints shown, which the tests read
 * back.
 */
#include "shell/preference_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>

#include "core/prefs/app_preferences.h"
#include "core/text/font_catalogue.h"
#include "services/preferences_store.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

// Each test gets its own folder, store, default preferences and recording channel.
struct DialogFixture {
    test::TempFolder folder;
    PreferencesStore store{folder.file("prefs")};
    AppPreferences prefs;
    test::RecordingChannel channel;
};

// Collects the texts of recorded messages in order, leaving hints and other events out.
std::vector<std::string> messageTexts(const test::RecordingChannel& channel) {
    std::vector<std::string> out;
    for (const test::ChannelEvent& e : channel.eventsOf(Kind::Message))
        out.push_back(e.text);
    return out;
}

TEST(PreferenceDialogPattern, CentredAndALittleAboveTheMiddle) {
    // x is (1920 - 536) / 2 = 692. y is 339, above the even split of (1040 - 310) / 2 = 365.
    EXPECT_EQ(preferenceDialogPosition(QRect(0, 0, 1920, 1040), QSize(536, 310)), QPoint(692, 339));
    // The 310-high dialog is taller than the 300-high area, so y is held at the area's top, 30. x
    // is 100 + (800 - 536) / 2 = 232.
    EXPECT_EQ(preferenceDialogPosition(QRect(100, 30, 800, 300), QSize(536, 310)),
              QPoint(232, 30));  // never above the available area
}

TEST(SaveModeDialogTest, ModeTwoAsksAndCancelPutsTheEarlierModeBack) {
    DialogFixture f;
    f.prefs.pic_save_mode = 1;
    SaveModeDialog d(f.channel, f.store, f.prefs, nullptr);
    EXPECT_EQ(d.size(), QSize(536, 310));
    // load sets the controls from prefs; with mode 1, the overwrite boxes stay disabled.
    d.load();
    EXPECT_TRUE(d.modeButton(1)->isChecked());
    EXPECT_FALSE(d.startOverwriteBox()->isEnabled());

    // The queued Cancel answers the confirmation question that clicking mode 2 asks.
    f.channel.queueAnswer(MessageAnswer::Cancel);
    d.modeButton(2)->click();
    ASSERT_EQ(messageTexts(f.channel).size(), 1u);
    const test::ChannelEvent asked = f.channel.eventsOf(Kind::Message).front();
    EXPECT_EQ(asked.text,
              "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要选择该选项吗？");
    EXPECT_EQ(asked.caption, "注意");
    EXPECT_EQ(asked.buttons, MessageButtons::OkCancel);
    // Cancelling puts mode 1 back and leaves both overwrite boxes disabled.
    EXPECT_TRUE(d.modeButton(1)->isChecked());
    EXPECT_FALSE(d.modeButton(2)->isChecked());
    EXPECT_FALSE(d.startOverwriteBox()->isEnabled());
    EXPECT_FALSE(d.noQuestionBox()->isEnabled());

    f.channel.queueAnswer(MessageAnswer::Ok);
    d.modeButton(2)->click();
    EXPECT_TRUE(d.modeButton(2)->isChecked());
    EXPECT_TRUE(d.startOverwriteBox()->isEnabled());
    d.startOverwriteBox()->setChecked(true);
    // Choosing mode 2 again asks nothing; mode 0 disables the boxes.
    d.modeButton(2)->click();
    EXPECT_EQ(messageTexts(f.channel).size(), 2u);
    d.modeButton(0)->click();
    EXPECT_FALSE(d.startOverwriteBox()->isEnabled());
    // Going from mode 0 to mode 2 asks again, and the queued OK keeps mode 2.
    f.channel.queueAnswer(MessageAnswer::Ok);
    d.modeButton(2)->click();
    // saveAndClose writes pic_save_mode 2 to the store. The checked start-overwrite box is left as
    // 1 in prefs, and the never-checked no-question box is 0.
    d.saveAndClose();
    std::int32_t v = -1;
    ASSERT_TRUE(f.store.readNumber(StoreKey::Main, "pic_save_mode", v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(f.prefs.pic_save_default_select_overwrite, 1);
    EXPECT_EQ(f.prefs.pic_save_select_overwrite_no_alert, 0);
}

TEST(HistoryDialogTest, ClearingAsksFirstAndTheCountsAreStoredOnlyByOk) {
    DialogFixture f;
    // Two text entries are separated by "\r".
    f.store.writeText(StoreKey::Main, "used_sy_text_record", "甲\r乙");
    f.store.writeNumber(StoreKey::Main, "show_sy_text_max_count", 25);  // out of range: 10
    HistoryDialog d(f.channel, f.store, nullptr);
    EXPECT_EQ(d.size(), QSize(346, 286));
    d.load();
    EXPECT_EQ(d.textCount()->currentText(), QStringLiteral("10"));
    // There are 21 picture-count entries; index 20 is stored as 20 below.
    EXPECT_EQ(d.pictureCount()->count(), 21);
    EXPECT_TRUE(d.hideMissingBox()->isChecked());

    f.channel.queueAnswer(MessageAnswer::Cancel);
    // Each clear asks first. Cancel keeps both entries; OK empties them and then says "已清空"
    // (cleared).
    d.clearTexts();
    EXPECT_EQ(historyEntries(f.store, History::Text).size(), 2u);
    f.channel.queueAnswer(MessageAnswer::Ok);
    d.clearTexts();
    EXPECT_TRUE(historyEntries(f.store, History::Text).empty());
    EXPECT_EQ(messageTexts(f.channel),
              (std::vector<std::string>{"确定清空【文字水印】中使用过的文字记录？",
                                        "确定清空【文字水印】中使用过的文字记录？", "已清空"}));

    f.channel.clear();
    // With no picture history, prune only reports that there is nothing to delete.
    d.prune();
    EXPECT_EQ(messageTexts(f.channel), std::vector<std::string>{"没有找到需要删除的图片记录"});

    d.textCount()->setCurrentIndex(0);
    d.hideMissingBox()->setChecked(false);
    // reject discards the changed controls, so the stored text count stays 10.
    d.reject();
    EXPECT_EQ(historyCount(f.store, History::Text), 10);
    d.textCount()->setCurrentIndex(0);
    d.pictureCount()->setCurrentIndex(20);
    d.hideMissingBox()->setChecked(false);
    // saveAndClose stores text count 0 from index 0, picture count 20, and hide-missing off.
    d.saveAndClose();
    EXPECT_EQ(historyCount(f.store, History::Text), 0);
    EXPECT_EQ(historyCount(f.store, History::Picture), 20);
    EXPECT_FALSE(hideMissingPictures(f.store));
}

std::shared_ptr<const FontCatalogue> smallCatalogue() {
    auto c = std::make_shared<FontCatalogue>();
    // The catalogue holds a single face, family "宋体", which the installed-family row and the
    // font-map test rely on.
    c->addFace({"宋体", "/fonts/simsun.ttc", 400, false, false});
    c->finish();
    return c;
}

TEST(FontMappingChecks, TheFirstFailingFieldGetsItsHint) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder.file("字体"));
    // The file only has to exist; its bytes are not a font.
    const std::string font = folder.file("字体/my font.ttf");  // any path that opens will do
    test::writeTestFile(font, "not really a font");
    const auto fonts = smallCatalogue();
    struct Row {
        const char* name;
        FontMappingForm form;
        std::string hint;  // empty: accepted
        int field;
    };
    // Each row gives a form, the expected hint and the field id the hint points at: 1 for name, 2
    // for path, 0 when accepted. Whitespace-only values count as empty, a folder counts as a
    // missing path, an existing family is refused, and accepted values are trimmed.
    const Row rows[] = {
        {"empty name", {" \t", font}, "字体名称不能为空", 1},
        {"empty path", {"Mine", "\r\n "}, "字体路径不能为空", 2},
        {"missing file", {"Mine", folder.file("gone.ttf")}, "字体路径不存在，请重新选择。", 2},
        {"a folder", {"Mine", folder.path()}, "字体路径不存在，请重新选择。", 2},
        {"installed family", {"宋体", font}, "字体名称已存在，请重新输入", 1},
        {"accepted, trimmed", {"  Mine\t", " " + font + "\n"}, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        test::RecordingChannel channel;
        // checkFontMapping returns the trimmed mapping, or nothing along with exactly one hint.
        const auto checked = checkFontMapping(r.form, *fonts, channel);
        const auto hints = channel.eventsOf(Kind::Hint);
        if (r.hint.empty()) {
            ASSERT_TRUE(checked.has_value());
            EXPECT_EQ(checked->name, "Mine");
            EXPECT_EQ(checked->path, font);
            EXPECT_TRUE(hints.empty());
            continue;
        }
        EXPECT_FALSE(checked.has_value());
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].text, r.hint);
        EXPECT_EQ(hints[0].caption, "提示");
        EXPECT_EQ(hints[0].control, r.field);
    }
}

TEST(FontMapDialogTest, AddingAndDeletingActOnTheStoreTheCatalogueAndTheFontList) {
    DialogFixture f;
    const std::string font = f.folder.file("mine.ttf");
    test::writeTestFile(font, "font bytes");
    std::shared_ptr<const FontCatalogue> fonts = smallCatalogue();
    QStringList fontList{QStringLiteral("宋体")};
    FontMapDialog::Ports ports;
    // catalogue returns the current shared catalogue, publish replaces it, and added and removed
    // edit the font list. The checks below therefore see what the dialog sent through each port.
    ports.catalogue = [&] { return fonts; };
    ports.publish = [&](std::shared_ptr<const FontCatalogue> c) { fonts = std::move(c); };
    ports.added = [&](const QString& n) { fontList.prepend(n); };
    ports.removed = [&](const QString& n) { fontList.removeAll(n); };
    FontMapDialog d(&f.channel, f.store, f.prefs, ports, nullptr);
    EXPECT_EQ(d.size(), QSize(768, 356));
    d.load();
    EXPECT_EQ(d.mappings()->topLevelItemCount(), 0);
    EXPECT_FALSE(d.deleteButton()->isEnabled());

    // Adding writes the mapping to the store and publishes a catalogue whose "Mine" face points at
    // the file. It also puts "Mine" at the front of the font list.
    d.addMapping({"Mine", font});
    ASSERT_EQ(fontMappings(f.store).size(), 1u);
    EXPECT_EQ(fontMappings(f.store)[0].file, font);
    ASSERT_NE(fonts->faces("Mine"), nullptr);
    EXPECT_EQ(fonts->faces("Mine")->front().fontReference, font);
    EXPECT_EQ(fontList, (QStringList{QStringLiteral("Mine"), QStringLiteral("宋体")}));
    ASSERT_EQ(d.mappings()->topLevelItemCount(), 1);

    d.load();  // opening again reads the store
    ASSERT_EQ(d.mappings()->topLevelItemCount(), 1);
    d.mappings()->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(d.deleteButton()->isEnabled());
    // Deleting the selected row removes it from the store, from the catalogue (leaving 宋体) and
    // from the font list.
    d.deleteSelected();
    EXPECT_TRUE(fontMappings(f.store).empty());
    EXPECT_EQ(fonts->faces("Mine"), nullptr);
    EXPECT_NE(fonts->faces("宋体"), nullptr);
    EXPECT_EQ(fontList, QStringList{QStringLiteral("宋体")});
    EXPECT_EQ(d.mappings()->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace rz
