/*
 * Exercises PreferencesStore, which keeps named texts and 32-bit numbers in one plain-text file
 * per StoreKey inside a folder given at construction. Each test makes its own TempFolder. It then
 * either writes through the store and reads the values back, or writes a store file by hand and
 * checks what the store makes of it. Names match without regard to case but keep every other
 * character. The store rejects bad lines one at a time rather than rejecting the whole file.
 */
#include "services/preferences_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_folder.h"

namespace rz {
namespace {

TEST(PreferencesStore, KeepsTextsAndNumbersWithEveryCharacterOfTheirNames) {
    test::TempFolder dir;
    // The folder does not exist yet; the writes below create it. Each StoreKey gets its own file
    // there: Main at filePath(StoreKey::Main), Fonts as Fonts.store.
    PreferencesStore store(dir.file("VendaroRurero"));
    ASSERT_TRUE(store.writeNumber(StoreKey::Main, "skip_check_load_pic_count ", 1));
    // The text mixes non-ASCII characters, carriage return, backslash, tab and newline, so every
    // escape in the file format is used.
    ASSERT_TRUE(store.writeText(StoreKey::Main, "used_sy_text_record", "新\r旧 a\\b\tc\nd"));
    ASSERT_TRUE(store.writeNumber(StoreKey::Main, "png_zoom_value", -12345));
    ASSERT_TRUE(store.writeText(StoreKey::Fonts, "My Font", "/home/u/fonts/my.ttf"));

    std::int32_t number = 0;
    EXPECT_TRUE(store.readNumber(StoreKey::Main, "skip_check_load_pic_count ", number));
    EXPECT_EQ(number, 1);
    // The trailing space is part of the name.
    EXPECT_FALSE(store.readNumber(StoreKey::Main, "skip_check_load_pic_count", number));
    // The upper-case lookup still finds png_zoom_value, so names compare without regard to case,
    // while the trailing-space check above shows nothing is trimmed.
    EXPECT_TRUE(store.readNumber(StoreKey::Main, "PNG_ZOOM_VALUE", number));
    EXPECT_EQ(number, -12345);

    std::string text;
    EXPECT_TRUE(store.readText(StoreKey::Main, "used_sy_text_record", 8192, text));
    EXPECT_EQ(text, "新\r旧 a\\b\tc\nd");
    // Sub-keys are separate, and a text is not a number.
    EXPECT_FALSE(store.readText(StoreKey::Main, "My Font", 260, text));
    EXPECT_FALSE(store.readNumber(StoreKey::Main, "used_sy_text_record", number));

    // Each file opens with a header line, then one tab-separated line per value: kind letter (n or
    // t), name, value, in first-written order. In texts a backslash is doubled and CR, tab and LF
    // become \r, \t and \n, so a value stays on one line.
    EXPECT_EQ(test::readTestFile(store.filePath(StoreKey::Main)),
              "# rorazere preferences 1\n"
              "n\tskip_check_load_pic_count \t1\n"
              "t\tused_sy_text_record\t新\\r旧 a\\\\b\\tc\\nd\n"
              "n\tpng_zoom_value\t-12345\n");
    EXPECT_EQ(test::readTestFile(dir.file("VendaroRurero/Fonts.store")),
              "# rorazere preferences 1\nt\tMy Font\t/home/u/fonts/my.ttf\n");
}

TEST(PreferencesStore, OverwritingKeepsTheOrderAndDeletingRemoves) {
    test::TempFolder dir;
    PreferencesStore store(dir.path());
    store.writeText(StoreKey::Fonts, "B", "/b.ttf");
    store.writeText(StoreKey::Fonts, "A", "/a.ttf");
    store.writeText(StoreKey::Fonts, "b", "/b2.ttf");  // same name, other case
    // Writing b replaced B in place: the entry stays first but takes the new spelling of the name,
    // so two values remain, not three.
    auto values = store.values(StoreKey::Fonts);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, "b");
    EXPECT_EQ(values[0].text, "/b2.ttf");
    EXPECT_EQ(values[1].name, "A");

    // Deleting also matches without regard to case, and returns false once nothing is left to
    // delete.
    EXPECT_TRUE(store.deleteValue(StoreKey::Fonts, "B"));
    EXPECT_FALSE(store.deleteValue(StoreKey::Fonts, "B"));
    ASSERT_EQ(store.values(StoreKey::Fonts).size(), 1u);
    // Main was never written, so the Fonts file should be the only entry in the folder.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);  // no temporaries left beside the store
}

TEST(PreferencesStore, ATextMustFitTheCallersBufferCountedInGbkBytes) {
    test::TempFolder dir;
    PreferencesStore store(dir.path());
    // readText fails when the buffer cannot hold the text plus one byte. The 259 ASCII characters
    // need 260, and the four Chinese characters need 8 GBK bytes plus one, so 9, even though their
    // stored UTF-8 form is 12 bytes.
    store.writeText(StoreKey::Main, "ascii", std::string(259, 'x'));
    store.writeText(StoreKey::Main, "chinese", "中文路径");  // 8 GBK bytes, 12 UTF-8 bytes
    std::string text;
    EXPECT_TRUE(store.readText(StoreKey::Main, "ascii", 260, text));
    EXPECT_FALSE(store.readText(StoreKey::Main, "ascii", 259, text));
    EXPECT_TRUE(store.readText(StoreKey::Main, "chinese", 9, text));
    EXPECT_FALSE(store.readText(StoreKey::Main, "chinese", 8, text));
}

TEST(PreferencesStore, ADamagedFileReadsAsTheValuesItStillHolds) {
    test::TempFolder dir;
    PreferencesStore store(dir.path());
    // The explicit length 118 takes in every line up to and including the one that starts with a
    // zero byte, which a plain C string would end at; the valid lines are appended after it.
    test::writeTestFile(store.filePath(StoreKey::Main),
                        std::string("garbage without tabs\n"
                                    "n\tbad_number\t12x\n"
                                    "n\ttoo_big\t99999999999\n"
                                    "t\tbad_escape\tab\\q\n"
                                    "x\tunknown_kind\t1\n"
                                    "t\textra\tfield\there\n"
                                    "\x00\xff\xfe\n",
                                    118) +
                            "n\tis_show_thumbnail\t0\n"
                            "t\tsave_to_path\t/out\n"
                            "n\tpic_save_mode\t2");  // cut short: no line end
    std::int32_t number = -1;
    std::string text;
    // A number must be all digits and fit in 32 bits, a text may use only known escapes, and a
    // line must have exactly three fields. Each failing line reads as absent without spoiling the
    // rest.
    EXPECT_FALSE(store.readNumber(StoreKey::Main, "bad_number", number));
    EXPECT_FALSE(store.readNumber(StoreKey::Main, "too_big", number));
    EXPECT_FALSE(store.readText(StoreKey::Main, "bad_escape", 260, text));
    EXPECT_FALSE(store.readText(StoreKey::Main, "extra", 260, text));
    // Lines after the damage still read, including the last one, which has no line end.
    EXPECT_TRUE(store.readNumber(StoreKey::Main, "is_show_thumbnail", number));
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(store.readText(StoreKey::Main, "save_to_path", 260, text));
    EXPECT_EQ(text, "/out");
    EXPECT_TRUE(store.readNumber(StoreKey::Main, "pic_save_mode", number));
    EXPECT_EQ(number, 2);

    // A write keeps what could be read.
    ASSERT_TRUE(store.writeNumber(StoreKey::Main, "is_show_thumbnail", 1));
    EXPECT_EQ(store.values(StoreKey::Main).size(), 3u);
}

TEST(PreferencesStore, AStoreThatCannotBeUsedMissesAndRefusesWithoutHarm) {
    test::TempFolder dir;
    // The store file's place is taken by a folder.
    PreferencesStore blocked(dir.path());
    // A directory sitting at the store file's path makes reads miss and writes fail, and the
    // failed write leaves the directory and its contents in place.
    std::filesystem::create_directories(blocked.filePath(StoreKey::Main) + "/x");
    std::int32_t number = 0;
    EXPECT_FALSE(blocked.readNumber(StoreKey::Main, "a", number));
    EXPECT_FALSE(blocked.writeNumber(StoreKey::Main, "a", 1));
    EXPECT_TRUE(std::filesystem::is_directory(blocked.filePath(StoreKey::Main) + "/x"));

    // No usable folder at all.
    PreferencesStore nowhere("");
    EXPECT_FALSE(nowhere.writeText(StoreKey::Main, "a", "b"));
    EXPECT_TRUE(nowhere.values(StoreKey::Main).empty());

    // A folder that does not exist yet is made by the first write.
    PreferencesStore fresh(dir.file("new/VendaroRurero"));
    EXPECT_TRUE(fresh.writeNumber(StoreKey::Main, "a", 1));
}

TEST(PreferencesStore, LivesInTheUsersConfigFolder) {
    // defaultFolder uses XDG_CONFIG_HOME only when it is an absolute path, otherwise falls back to
    // HOME/.config, and returns empty when HOME is unset too. In both non-empty cases the program
    // folder name is appended.
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(PreferencesStore::defaultFolder(), "/cfg/VendaroRurero");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(PreferencesStore::defaultFolder(), "/home/someone/.config/VendaroRurero");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(PreferencesStore::defaultFolder(), "/home/someone/.config/VendaroRurero");
    unsetenv("HOME");
    EXPECT_EQ(PreferencesStore::defaultFolder(), "");
}

}  // namespace
}  // namespace rz
