/*
 * Checks how ICC profiles are found and loaded: the program's own icc folder is searched before
 * the system folders, and failures are reported as error messages on a recording channel. The
 * fixture points the program folder and a single system folder into a fresh temporary folder and
 * drops any profile held from an earlier test. A preferences store in the same folder holds the
 * chosen CMYK profile name, which the CMYK loader reads and may rewrite.
 */
#include "core/icc_profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/app_preferences.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

// The smallest bytes that pass as a profile: a 128-byte header with the signature.
std::string fakeProfile(char tag) {
    // The fill character tells the tests which file a loaded profile came from; offset 36 is where
    // the header's signature sits.
    std::string bytes(132, tag);
    bytes.replace(36, 4, "acsp");
    return bytes;
}

class Icc : public ::testing::Test {
protected:
    // Members are built before this body runs, so dir already exists when the folders are
    // redirected into it.
    Icc() {
        setProgramFolderForTesting(dir.file("program"));
        setSystemIccFoldersForTesting({dir.file("system")});
        clearIccProfilesForTesting();
    }

    test::TempFolder dir;
    test::RecordingChannel channel;
    // Declared after dir so that dir is initialised first and can supply the store's path.
    PreferencesStore store{dir.file("store")};

    std::string own(const std::string& name) { return dir.file("program/icc/" + name); }
    std::string system(const std::string& name) { return dir.file("system/" + name); }

    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& e : channel.eventsOf(Kind::Message)) {
            out.push_back("[" + e.caption + "] " + e.text);
            // Every message these tests expect must carry the error icon.
            EXPECT_EQ(e.messageIcon, MessageIcon::Error);
        }
        return out;
    }

    std::string storedCmykName() {
        std::string name;
        // 260 is the longest name the read accepts.
        store.readText(StoreKey::Main, "cmyk_default_icc", 260, name);
        return name;
    }
};

TEST_F(Icc, TheProgramsOwnFolderComesBeforeTheSystemFolders) {
    test::writeTestFile(system("sub/deeper/CoatedFOGRA39.icc"), fakeProfile('s'));
    test::writeTestFile(system("srgb.ICC"), fakeProfile('s'));
    // The search reaches nested subfolders, and a name matches a file whose letters differ only in
    // case.
    EXPECT_EQ(findIccProfile("CoatedFOGRA39.icc"), system("sub/deeper/CoatedFOGRA39.icc"));
    EXPECT_EQ(findIccProfile("sRGB.icc"), system("srgb.ICC"));

    test::writeTestFile(own("sRGB.icc"), fakeProfile('o'));
    EXPECT_EQ(findIccProfile("sRGB.icc"), own("sRGB.icc"));
    EXPECT_EQ(findIccProfile("missing.icc"), std::nullopt);
    // A name that climbs out of the folder is not resolved, even though that file exists.
    EXPECT_EQ(findIccProfile("../program/icc/sRGB.icc"), std::nullopt);
}

TEST_F(Icc, SrgbLoadsOrTellsWhyNot) {
    // With no file at all the message says the file cannot be accessed; a file with bad content
    // gives a load error instead.
    EXPECT_FALSE(loadSrgbProfile(channel));
    test::writeTestFile(own("sRGB.icc"), "not a profile");
    EXPECT_FALSE(loadSrgbProfile(channel));
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "[错误] 无法启用 sRGB.icc\n\nsRGB.icc 文件无法访问。",
                              "[错误] 无法启用 sRGB.icc\n\n加载 sRGB.icc 文件出错。",
                          }));
    EXPECT_EQ(srgbProfile(), nullptr);

    test::writeTestFile(own("sRGB.icc"), fakeProfile('o'));
    // Cleared so that only events from the successful load are checked.
    channel.clear();
    ASSERT_TRUE(loadSrgbProfile(channel));
    EXPECT_TRUE(channel.events().empty());
    ASSERT_NE(srgbProfile(), nullptr);
    EXPECT_EQ(*srgbProfile(), fakeProfile('o'));
}

TEST_F(Icc, TheChosenCmykProfileLoadsSilently) {
    test::writeTestFile(own("USWebCoatedSWOP.icc"), fakeProfile('u'));
    store.writeText(StoreKey::Main, "cmyk_default_icc", "USWebCoatedSWOP.icc");
    ASSERT_TRUE(loadCmykDefaultProfile(store, channel));
    EXPECT_TRUE(channel.events().empty());
    EXPECT_EQ(*cmykDefaultProfile(), fakeProfile('u'));
    EXPECT_EQ(storedCmykName(), "USWebCoatedSWOP.icc");
}

TEST_F(Icc, AFailingCmykProfileIsReportedOnceAndTheFirstFallbackThatLoadsIsKept) {
    test::writeTestFile(own("JapanColor2001Coated.icc"), "broken");
    test::writeTestFile(system("CoatedFOGRA39.icc"), fakeProfile('f'));
    test::writeTestFile(system("JapanColor2002Newspaper.icc"), fakeProfile('n'));
    store.writeText(StoreKey::Main, "cmyk_default_icc", "Mine.icc");

    // Only the missing chosen file is reported, under its own-folder path; the broken fallback
    // fails silently. The fallback that loads is written back to the store and to the preferences.
    ASSERT_TRUE(loadCmykDefaultProfile(store, channel));
    EXPECT_EQ(messages(), std::vector<std::string>{"[错误] 加载ICC色彩特性文件 '" +
                                                   own("Mine.icc") + "' 出错。"});
    EXPECT_EQ(*cmykDefaultProfile(), fakeProfile('f'));
    EXPECT_EQ(storedCmykName(), "CoatedFOGRA39.icc");
    EXPECT_EQ(appPreferences().cmyk_default_icc, "CoatedFOGRA39.icc");
}

TEST_F(Icc, WithNoCmykProfileAnywhereNoneIsHeld) {
    test::writeTestFile(own("USWebCoatedSWOP.icc"), fakeProfile('u'));
    store.writeText(StoreKey::Main, "cmyk_default_icc", "USWebCoatedSWOP.icc");
    ASSERT_TRUE(loadCmykDefaultProfile(store, channel));
    // Removing the file leaves no CMYK profile anywhere for the second load.
    std::filesystem::remove(own("USWebCoatedSWOP.icc"));

    // The absent value means the default name, which is found nowhere either; the
    // user never chose it, so nothing is said.
    store.deleteValue(StoreKey::Main, "cmyk_default_icc");
    EXPECT_FALSE(loadCmykDefaultProfile(store, channel));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(cmykDefaultProfile(), nullptr);
    // The deleted value is not written back when nothing loads.
    EXPECT_EQ(storedCmykName(), "");
}

TEST(IccSystem, DebiansSrgbProfileServesWhenTheProgramHasNone) {
    if (!std::filesystem::exists("/usr/share/color/icc/sRGB.icc")) {
        GTEST_SKIP() << "icc-profiles-free is not installed";
    }
    test::TempFolder dir;
    // An empty program folder forces the profile to come from the system folders.
    setProgramFolderForTesting(dir.path());
    test::RecordingChannel channel;
    ASSERT_TRUE(loadSrgbProfile(channel));
    EXPECT_GT(srgbProfile()->size(), 128u);
}

}  // namespace
}  // namespace rz
