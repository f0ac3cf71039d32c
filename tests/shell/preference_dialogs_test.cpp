#include "shell/preference_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/prefs/app_preferences.h"
#include "services/preferences_store.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

struct DialogFixture {
    test::TempFolder folder;
    PreferencesStore store{folder.file("prefs")};
    AppPreferences prefs;
    test::RecordingChannel channel;
};

std::vector<std::string> messageTexts(const test::RecordingChannel& channel) {
    std::vector<std::string> out;
    for (const test::ChannelEvent& e : channel.eventsOf(Kind::Message))
        out.push_back(e.text);
    return out;
}

TEST(PreferenceDialogPattern, CentredAndALittleAboveTheMiddle) {
    EXPECT_EQ(preferenceDialogPosition(QRect(0, 0, 1920, 1040), QSize(536, 310)), QPoint(692, 339));
    EXPECT_EQ(preferenceDialogPosition(QRect(100, 30, 800, 300), QSize(536, 310)),
              QPoint(232, 30));  // never above the available area
}

TEST(SaveModeDialogTest, ModeTwoAsksAndCancelPutsTheEarlierModeBack) {
    DialogFixture f;
    f.prefs.pic_save_mode = 1;
    SaveModeDialog d(f.channel, f.store, f.prefs, nullptr);
    EXPECT_EQ(d.size(), QSize(536, 310));
    d.load();
    EXPECT_TRUE(d.modeButton(1)->isChecked());
    EXPECT_FALSE(d.startOverwriteBox()->isEnabled());

    f.channel.queueAnswer(MessageAnswer::Cancel);
    d.modeButton(2)->click();
    ASSERT_EQ(messageTexts(f.channel).size(), 1u);
    const test::ChannelEvent asked = f.channel.eventsOf(Kind::Message).front();
    EXPECT_EQ(asked.text,
              "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要选择该选项吗？");
    EXPECT_EQ(asked.caption, "注意");
    EXPECT_EQ(asked.buttons, MessageButtons::OkCancel);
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
    f.channel.queueAnswer(MessageAnswer::Ok);
    d.modeButton(2)->click();
    d.saveAndClose();
    std::int32_t v = -1;
    ASSERT_TRUE(f.store.readNumber(StoreKey::Main, "pic_save_mode", v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(f.prefs.pic_save_default_select_overwrite, 1);
    EXPECT_EQ(f.prefs.pic_save_select_overwrite_no_alert, 0);
}

TEST(HistoryDialogTest, ClearingAsksFirstAndTheCountsAreStoredOnlyByOk) {
    DialogFixture f;
    f.store.writeText(StoreKey::Main, "used_sy_text_record", "甲\r乙");
    f.store.writeNumber(StoreKey::Main, "show_sy_text_max_count", 25);  // out of range: 10
    HistoryDialog d(f.channel, f.store, nullptr);
    EXPECT_EQ(d.size(), QSize(346, 286));
    d.load();
    EXPECT_EQ(d.textCount()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(d.pictureCount()->count(), 21);
    EXPECT_TRUE(d.hideMissingBox()->isChecked());

    f.channel.queueAnswer(MessageAnswer::Cancel);
    d.clearTexts();
    EXPECT_EQ(historyEntries(f.store, History::Text).size(), 2u);
    f.channel.queueAnswer(MessageAnswer::Ok);
    d.clearTexts();
    EXPECT_TRUE(historyEntries(f.store, History::Text).empty());
    EXPECT_EQ(messageTexts(f.channel),
              (std::vector<std::string>{"确定清空【文字水印】中使用过的文字记录？",
                                        "确定清空【文字水印】中使用过的文字记录？", "已清空"}));

    f.channel.clear();
    d.prune();
    EXPECT_EQ(messageTexts(f.channel), std::vector<std::string>{"没有找到需要删除的图片记录"});

    d.textCount()->setCurrentIndex(0);
    d.hideMissingBox()->setChecked(false);
    d.reject();
    EXPECT_EQ(historyCount(f.store, History::Text), 10);
    d.textCount()->setCurrentIndex(0);
    d.pictureCount()->setCurrentIndex(20);
    d.hideMissingBox()->setChecked(false);
    d.saveAndClose();
    EXPECT_EQ(historyCount(f.store, History::Text), 0);
    EXPECT_EQ(historyCount(f.store, History::Picture), 20);
    EXPECT_FALSE(hideMissingPictures(f.store));
}

}  // namespace
}  // namespace rz
