/*
 * Tests the application preferences kept in a PreferencesStore under a temporary folder: the
 * defaults and read rules of readAppPreferences, range checks on the output-mode values, history
 * counts, the recent text and picture histories, font mappings and the pruning of missing
 * pictures. Each history is stored as one string with '\r' between entries, newest first.
 * storedList reads that raw string from the store, so the tests see exactly what the push, clear
 * and prune functions wrote.
 */
#include "core/prefs/app_preferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace rz {
namespace {

using Entries = std::vector<std::string>;

class Preferences : public ::testing::Test {
protected:
    test::TempFolder dir;
    PreferencesStore store{dir.file("store")};

    // The list starts empty, so an absent key reads as an empty string.
    std::string storedList(History h) {
        std::string list;
        store.readText(StoreKey::Main,
                       h == History::Text ? "used_sy_text_record" : "used_sy_image_record", 8192,
                       list);
        return list;
    }
};

TEST_F(Preferences, AnEmptyStoreGivesTheDefaultsAndRecordsTheSkipValue) {
    // The second argument is the folder the dialog folders fall back to.
    AppPreferences p = readAppPreferences(store, "/home/u/Desktop");
    EXPECT_EQ(p.file_dlg_choose_image, "/home/u/Desktop");
    EXPECT_EQ(p.file_dlg_choose_logo, "/home/u/Desktop");
    EXPECT_EQ(p.file_dlg_choose_font, "/home/u/Desktop");
    EXPECT_EQ(p.skip_check_load_pic_count, 0);
    EXPECT_EQ(p.is_show_thumbnail, 1);
    EXPECT_EQ(p.is_read_file_parse_file_format, 1);
    EXPECT_EQ(p.is_record_save_to_path, 0);
    EXPECT_EQ(p.cmyk_default_icc, "JapanColor2001Coated.icc");
    EXPECT_EQ(p.pic_save_mode, 0);
    EXPECT_EQ(p.pic_save_default_select_overwrite, 0);
    EXPECT_EQ(p.pic_save_select_overwrite_no_alert, 0);
    EXPECT_EQ(readSaveToPath(store), "");

    // Reading an empty store writes exactly one value, the skip count; the trailing space is part
    // of that key's name as stored.
    auto values = store.values(StoreKey::Main);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "skip_check_load_pic_count ");
    EXPECT_EQ(values[0].number, 0);
}

TEST_F(Preferences, StoredValuesAreReadWithTheirRules) {
    const std::string pictures = dir.file("pictures");
    // Writing a file inside creates the pictures folder, so it exists when read; the logo folder
    // is never created and falls back.
    test::writeTestFile(pictures + "/a.jpg", "x");
    store.writeText(StoreKey::Main, "file_dlg_choose_image", pictures);
    store.writeText(StoreKey::Main, "file_dlg_choose_logo", dir.file("gone"));
    store.writeNumber(StoreKey::Main, "skip_check_load_pic_count ", 1);
    store.writeNumber(StoreKey::Main, "is_show_thumbnail", 0);
    store.writeText(StoreKey::Main, "cmyk_default_icc", "USWebCoatedSWOP.icc");
    store.writeText(StoreKey::Main, "save_to_path", "/out");

    AppPreferences p = readAppPreferences(store, "/desk");
    EXPECT_EQ(p.file_dlg_choose_image, pictures);
    EXPECT_EQ(p.file_dlg_choose_logo, "/desk");  // no longer exists
    EXPECT_EQ(p.file_dlg_choose_font, "/desk");
    EXPECT_EQ(p.skip_check_load_pic_count, 1);
    EXPECT_EQ(p.is_show_thumbnail, 0);
    EXPECT_EQ(p.cmyk_default_icc, "USWebCoatedSWOP.icc");
    EXPECT_EQ(readSaveToPath(store), "/out");

    p.file_dlg_choose_font = "/fonts";
    // After storing the folders, the logo folder still reads as the fallback and the font folder
    // reads back raw.
    ASSERT_TRUE(storeDialogFolders(store, p));
    EXPECT_EQ(readAppPreferences(store, "/desk").file_dlg_choose_logo, "/desk");
    std::string font;
    store.readText(StoreKey::Main, "file_dlg_choose_font", 260, font);
    EXPECT_EQ(font, "/fonts");
}

TEST_F(Preferences, OutputModeValuesOutsideTheirRangeReadAsZero) {
    struct Case {
        int mode, overwrite, noAlert;
        int expectedMode, expectedOverwrite, expectedNoAlert;
        bool startsOverwriting;
    };
    // Out-of-range mode, overwrite or no-alert values read as 0; in these rows only mode 2 with
    // overwrite 1 starts in overwrite mode.
    const Case cases[] = {
        {7, 1, 1, 0, 1, 1, false}, {-1, 0, 0, 0, 0, 0, false}, {2, 1, 0, 2, 1, 0, true},
        {2, 2, 5, 2, 0, 0, false}, {1, 1, 1, 1, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        store.writeNumber(StoreKey::Main, "pic_save_mode", c.mode);
        store.writeNumber(StoreKey::Main, "pic_save_default_select_overwrite", c.overwrite);
        store.writeNumber(StoreKey::Main, "pic_save_select_overwrite_no_alert", c.noAlert);
        AppPreferences p = readAppPreferences(store, "/desk");
        EXPECT_EQ(p.pic_save_mode, c.expectedMode) << c.mode;
        EXPECT_EQ(p.pic_save_default_select_overwrite, c.expectedOverwrite);
        EXPECT_EQ(p.pic_save_select_overwrite_no_alert, c.expectedNoAlert);
        EXPECT_EQ(startsInOverwriteMode(p), c.startsOverwriting);
    }
}

TEST_F(Preferences, HistoryCountsAboveTwentyReadAsTen) {
    // Nothing stored reads as 10; the rows show 0 to 20 kept and 25 or -3 read as 10.
    EXPECT_EQ(historyCount(store, History::Text), 10);
    struct Case {
        int stored, expected;
    };
    for (const Case& c : {Case{25, 10}, Case{-3, 10}, Case{20, 20}, Case{0, 0}, Case{3, 3}}) {
        store.writeNumber(StoreKey::Main, "show_sy_text_max_count", c.stored);
        store.writeNumber(StoreKey::Main, "show_sy_image_max_count", c.stored);
        EXPECT_EQ(historyCount(store, History::Text), c.expected) << c.stored;
        EXPECT_EQ(historyCount(store, History::Picture), c.expected) << c.stored;
    }
}

TEST_F(Preferences, PushingPutsTheEntryFirstOnceAndKeepsThirty) {
    pushHistoryEntry(store, History::Text, "one");
    pushHistoryEntry(store, History::Text, "two");
    pushHistoryEntry(store, History::Text, "three");
    // Newest first, joined by '\r'.
    EXPECT_EQ(storedList(History::Text), "three\rtwo\rone");

    // Already first, in any case: the store is not touched at all.
    const std::string before = test::readTestFile(store.filePath(StoreKey::Main));
    // A text matching the first entry in another case, or an empty text, leaves the store file
    // byte for byte as it was.
    pushHistoryEntry(store, History::Text, "THREE");
    pushHistoryEntry(store, History::Text, "");
    EXPECT_EQ(test::readTestFile(store.filePath(StoreKey::Main)), before);

    // A later entry moves to the front.
    pushHistoryEntry(store, History::Text, "one");
    EXPECT_EQ(storedList(History::Text), "one\rthree\rtwo");

    // 30 stored plus a new one: the new one and the 29 newest others.
    Entries thirty;
    // e30 down to e1 fills the list; pushing "new" drops the oldest, e1.
    for (int i = 30; i >= 1; --i)
        thirty.push_back("e" + std::to_string(i));
    std::string list;
    for (const auto& e : thirty)
        list += (list.empty() ? "" : "\r") + e;
    store.writeText(StoreKey::Main, "used_sy_text_record", list);
    pushHistoryEntry(store, History::Text, "new");
    std::string expected = "new";
    for (int i = 30; i >= 2; --i)
        expected += "\re" + std::to_string(i);
    EXPECT_EQ(storedList(History::Text), expected);
}

TEST_F(Preferences, PicturePathsThatDifferInCaseAreDifferentFiles) {
    pushHistoryEntry(store, History::Picture, "/logos/Logo.png");
    pushHistoryEntry(store, History::Picture, "/logos/logo.png");
    pushHistoryEntry(store, History::Picture, "/logos/Logo.png");
    // Picture paths match case-sensitively: Logo.png and logo.png are both kept, and pushing
    // Logo.png again only moves it first.
    EXPECT_EQ(storedList(History::Picture), "/logos/Logo.png\r/logos/logo.png");
}

TEST_F(Preferences, ACountOfZeroNeitherRecordsNorOffers) {
    store.writeText(StoreKey::Main, "used_sy_text_record", "kept");
    store.writeNumber(StoreKey::Main, "show_sy_text_max_count", 0);
    pushHistoryEntry(store, History::Text, "new");
    // With a count of 0 the stored list stays as it was and nothing is offered.
    EXPECT_EQ(storedList(History::Text), "kept");
    EXPECT_TRUE(historyEntries(store, History::Text).empty());
}

TEST_F(Preferences, OfferedEntriesSkipEmptyOnesAndPicturesThatAreGone) {
    store.writeText(StoreKey::Main, "used_sy_text_record", "a\r\rb\rc\rd");
    store.writeNumber(StoreKey::Main, "show_sy_text_max_count", 3);
    // The empty entry is skipped and the count of 3 limits the result to a, b, c.
    EXPECT_EQ(historyEntries(store, History::Text), (Entries{"a", "b", "c"}));

    const std::string logo = dir.file("logo.png");
    const std::string mark = dir.file("水印.png");
    test::writeTestFile(logo, "x");
    test::writeTestFile(mark, "x");
    store.writeText(
        StoreKey::Main, "used_sy_image_record",
        dir.file("gone1.png") + "\r" + logo + "\r" + dir.file("gone2.png") + "\r" + mark);
    store.writeNumber(StoreKey::Main, "show_sy_image_max_count", 2);
    // Hidden by default; the gone ones do not count towards the two.
    EXPECT_EQ(historyEntries(store, History::Picture), (Entries{logo, mark}));
    store.writeNumber(StoreKey::Main, "hide_no_exists_sy_image_record", 0);
    // With hiding off, missing pictures are offered again and count towards the two.
    EXPECT_EQ(historyEntries(store, History::Picture), (Entries{dir.file("gone1.png"), logo}));
}

TEST_F(Preferences, FontMappingsComeInStoreOrder) {
    store.writeText(StoreKey::Fonts, "思源黑体", "/fonts/SourceHanSans.otf");
    store.writeNumber(StoreKey::Fonts, "not a mapping", 3);
    store.writeText(StoreKey::Fonts, std::string(128, 'n'), "/fonts/long-name.ttf");
    store.writeText(StoreKey::Fonts, "Long Path", "/" + std::string(259, 'p'));
    store.writeText(StoreKey::Fonts, "Logo Font", "/fonts/logo.ttf");
    auto mappings = fontMappings(store);
    // The number value, the 128-character name and the 260-character path are left out; the two
    // others come in store order.
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].name, "思源黑体");
    EXPECT_EQ(mappings[0].file, "/fonts/SourceHanSans.otf");
    EXPECT_EQ(mappings[1].name, "Logo Font");
}

TEST_F(Preferences, PruningKeepsTheOrderOfThePicturesThatStillExist) {
    const std::string a = dir.file("a.png"), c = dir.file("c.png");
    test::writeTestFile(a, "x");
    test::writeTestFile(c, "x");
    const std::string gone = dir.file("gone.png");
    struct Row {
        const char* name;
        std::string stored;
        int removed;
        std::string left;
        const char* message;
    };
    // Both -1 for an empty history and 0 for nothing missing give the same message; the survivors
    // keep their order, and gone.png2 is missing as well.
    const Row rows[] = {
        {"empty history", "", -1, "", "没有找到需要删除的图片记录"},
        {"every file there", a + "\r" + c, 0, a + "\r" + c, "没有找到需要删除的图片记录"},
        {"two gone", gone + "\r" + c + "\r" + gone + "2\r" + a, 2, c + "\r" + a, "共删除 2 条记录"},
        {"all gone", gone, 1, "", "共删除 1 条记录"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        store.writeText(StoreKey::Main, "used_sy_image_record", r.stored);
        const int removed = pruneMissingPictures(store);
        EXPECT_EQ(removed, r.removed);
        EXPECT_EQ(pruneMessage(removed), r.message);
        EXPECT_EQ(storedList(History::Picture), r.left);
    }
}

TEST_F(Preferences, DialogValuesAreStoredUnderTheirNames) {
    AppPreferences p;
    // Writes mode 2, overwrite 1 and no-alert 0, and updates p so that it starts in overwrite
    // mode.
    storeSaveMode(store, p, 2, true, false);
    std::int32_t v = -1;
    ASSERT_TRUE(store.readNumber(StoreKey::Main, "pic_save_mode", v));
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(store.readNumber(StoreKey::Main, "pic_save_default_select_overwrite", v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(store.readNumber(StoreKey::Main, "pic_save_select_overwrite_no_alert", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(startsInOverwriteMode(p));

    store.writeText(StoreKey::Main, "used_sy_text_record", "a\rb");
    pushHistoryEntry(store, History::Picture, dir.file("x.png"));
    // Clearing the text history leaves the picture history alone.
    clearHistory(store, History::Text);
    EXPECT_EQ(storedList(History::Text), "");
    EXPECT_FALSE(storedList(History::Picture).empty());

    // Text count 0, picture count 20, missing pictures shown.
    storeHistorySettings(store, 0, 20, false);
    EXPECT_EQ(historyCount(store, History::Text), 0);
    EXPECT_EQ(historyCount(store, History::Picture), 20);
    EXPECT_FALSE(hideMissingPictures(store));
    // A count of 0 neither offers nor records.
    pushHistoryEntry(store, History::Text, "新的");
    EXPECT_EQ(storedList(History::Text), "");
    EXPECT_TRUE(historyEntries(store, History::Text).empty());
}

}  // namespace
}  // namespace rz
