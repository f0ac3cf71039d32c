/*
 * Tests profile handling: naming profile files with the .sz suffix, saving and loading them,
 * reporting errors through a RecordingChannel, creating the profiles folder, listing recently used
 * profiles, and restoring the default profile. The Profiles fixture points the program folder at a
 * fresh temp folder before each test, so profilesFolder() and defaultProfilePath() resolve inside
 * it. Recency follows file access times, which the tests set and read with utimensat and stat.
 * Saving over a profile or loading one from the folder must update that time itself.
 */
#include "core/settings/settings_profiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "services/program_folders.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

// Sets only the access time, in whole seconds; UTIME_OMIT keeps the modification time.
void setAccessTime(const std::string& path, time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Reads the access time back in whole seconds. A failed stat leaves the zeroed struct, which gives
// 0.
time_t accessTime(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_atim.tv_sec;
}

class Profiles : public ::testing::Test {
protected:
    // Runs before each test body, so every path derived from the program folder lands in this
    // test's own temp folder.
    Profiles() { setProgramFolderForTesting(dir.path()); }

    test::TempFolder dir;
    test::RecordingChannel channel;

    // Flattens message events to "[caption] text" strings so that a whole list can be compared at
    // once.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& e : channel.eventsOf(Kind::Message)) {
            out.push_back("[" + e.caption + "] " + e.text);
        }
        return out;
    }
};

TEST_F(Profiles, TheSuffixIsAppendedUnlessTheNameEndsInItInAnyCase) {
    struct Case {
        const char* typed;
        const char* saved;
    };
    // The suffix check ignores case and looks only at the end of the name. "abcsz" lacks the dot
    // and "a.sz.bak" ends otherwise, so both get ".sz" appended.
    const Case cases[] = {
        {"abc", "abc.sz"},           {"abc.SZ", "abc.SZ"},  {"abc.sz", "abc.sz"},
        {"abc.Sz", "abc.Sz"},        {"abcsz", "abcsz.sz"}, {"水印设置", "水印设置.sz"},
        {"a.sz.bak", "a.sz.bak.sz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        EXPECT_EQ(profileFileName(c.typed), c.saved);
    }
}

TEST_F(Profiles, SavingWritesTheFileAndMarksAnOverwrittenProfileAsJustUsed) {
    ASSERT_TRUE(ensureProfilesFolder(channel));
    ProcessingSettings s = parseSettingsText(defaultSettingsText());
    s.sizeValue = 1024;

    // The typed name has no suffix; ".sz" is added and the full saved path is returned.
    const std::string saved = saveProfile(s, profilesFolder() + "/abc", channel);
    EXPECT_EQ(saved, profilesFolder() + "/abc.sz");
    ProcessingSettings back;
    ASSERT_TRUE(loadSettings(back, saved));
    EXPECT_EQ(back.sizeValue, 1024);

    // Starts from an old access time; overwriting must move it to within a minute of now, without
    // sending any message.
    setAccessTime(saved, 1000000000);
    ASSERT_EQ(saveProfile(s, saved, channel), saved);
    EXPECT_GT(accessTime(saved), std::time(nullptr) - 60);
    EXPECT_TRUE(channel.events().empty());

    // A missing folder makes the save return an empty string and show one error naming the path
    // with its suffix added.
    EXPECT_EQ(saveProfile(s, dir.file("no/such/folder/x"), channel), "");
    EXPECT_EQ(messages(), std::vector<std::string>{"[错误] 保存图片处理设置文件出错：\n\n" +
                                                   dir.file("no/such/folder/x.sz")});
}

TEST_F(Profiles, TheFolderThatCannotBeMadeIsReported) {
    // A plain file named sz takes the place of the profiles folder, so the folder cannot be
    // created.
    test::writeTestFile(dir.file("sz"), "a file where the folder should be");
    EXPECT_FALSE(ensureProfilesFolder(channel));
    EXPECT_EQ(messages(), std::vector<std::string>{"[错误] 无法创建[设置]文件夹"});
    auto shown = channel.eventsOf(Kind::Message);
    EXPECT_EQ(shown[0].messageIcon, MessageIcon::Error);
}

TEST_F(Profiles, TheRecentListShowsTheTenLastUsedNewestFirst) {
    ASSERT_TRUE(ensureProfilesFolder(channel));
    const ProcessingSettings s = parseSettingsText(defaultSettingsText());
    // Twelve profiles, used in an order unrelated to their names.
    const int order[] = {7, 2, 11, 0, 5, 9, 1, 3, 10, 8, 4, 6};
    for (int i = 0; i < 12; ++i) {
        // p3 gets an upper-case suffix, so the listing must match ".sz" in any case.
        std::string name = profilesFolder() + "/p" + std::to_string(i) + (i == 3 ? ".SZ" : ".sz");
        ASSERT_TRUE(saveSettings(s, name));
        setAccessTime(name, 1600000000 + order[i] * 100);
    }
    // Neither a non-profile file nor a directory named like a profile may appear in the list.
    test::writeTestFile(profilesFolder() + "/notes.txt", "not a profile");
    std::filesystem::create_directories(profilesFolder() + "/folder.sz");

    // Newest use first: order 11 (p2), 10 (p8), 9 (p5), ... down to order 2 (p1).
    const std::vector<std::string> expected = {"p2.sz",  "p8.sz", "p5.sz",  "p9.sz", "p0.sz",
                                               "p11.sz", "p4.sz", "p10.sz", "p7.sz", "p1.sz"};
    // Twelve files but only ten entries: p3 (rank 0) and p6 (rank 1) are the oldest and are left
    // off.
    EXPECT_EQ(recentProfiles(), expected);
    EXPECT_EQ(recentProfileLabel("p2.sz"), "加载 - p2.sz");

    // Loading one from the folder makes it the newest.
    ProcessingSettings loaded;
    // Loading p3, previously left off the list, puts it at the front with its suffix as stored.
    ASSERT_TRUE(loadProfile(loaded, profilesFolder() + "/p3.SZ", channel));
    EXPECT_EQ(recentProfiles().front(), "p3.SZ");
}

TEST_F(Profiles, LoadingFromTheFolderSetsTheAccessTimeItself) {
    ASSERT_TRUE(ensureProfilesFolder(channel));
    const std::string path = profilesFolder() + "/mine.sz";
    test::writeTestFile(path, "dpi=72");
    // Ahead of the clock, so the file system's own relatime rule would leave it.
    setAccessTime(path, std::time(nullptr) + 3600);
    ProcessingSettings s;
    ASSERT_TRUE(loadProfile(s, path, channel));
    // Although the time started an hour ahead, it must land within a minute of now, because
    // loadProfile sets the time itself.
    EXPECT_LE(std::abs(accessTime(path) - std::time(nullptr)), 60);
}

TEST_F(Profiles, AVanishedProfileIsReportedAndTheRecordKept) {
    ProcessingSettings s;
    s.sizeValue = 333;
    const std::string path = profilesFolder() + "/gone.sz";
    // Nothing was created in the profiles folder, so the file is absent; the failed load leaves
    // the record unchanged.
    EXPECT_FALSE(loadProfile(s, path, channel));
    EXPECT_EQ(messages(), std::vector<std::string>{"[错误] 图片处理设置文件:[" + path + "]不存在"});
    EXPECT_EQ(s.sizeValue, 333);
}

TEST_F(Profiles, LoadingReplacesTheWholeRecord) {
    const std::string path = dir.file("elsewhere/mine.sz");
    test::writeTestFile(path, "sizeValue=800\r\nsy_text=hello");
    // bBorder is set beforehand to show that loading starts again from readerPresets instead of
    // merging into the record.
    ProcessingSettings s = parseSettingsText(defaultSettingsText());
    s.bBorder = 1;
    ASSERT_TRUE(loadProfile(s, path, channel));
    ProcessingSettings expected = readerPresets();
    expected.sizeValue = 800;
    expected.sy_text = "hello";
    EXPECT_EQ(s, expected);
}

TEST_F(Profiles, RestoringDefaultsRewritesTheDefaultProfileAndLoadsIt) {
    // A stale default profile must be replaced by the default text, which is then loaded, so
    // sy_text "old" becomes empty.
    test::writeTestFile(defaultProfilePath(), "sizeValue=1");
    ProcessingSettings s;
    s.sy_text = "old";
    ASSERT_TRUE(restoreDefaultProfile(s, channel));
    EXPECT_EQ(test::readTestFile(dir.file("default_photo_process.sz")), defaultSettingsText());
    EXPECT_EQ(s, parseSettingsText(defaultSettingsText()));
    EXPECT_EQ(s.sizeValue, 750);
    EXPECT_EQ(s.sy_text, "");
}

}  // namespace
}  // namespace rz
