/*
 * Tests how ICC profiles are found and loaded: findIccProfile looks in the program's own icc
 * folder first and then searches each system folder, including subfolders, matching names without
 * regard to case. The sRGB and CMYK loaders report failures as error messages on a recording
 * channel. The fixture points the program folder, a preferences store and one system folder into a
 * temporary folder, so each test starts with no profiles and writes only the files it needs. The
 * CMYK loader reads its chosen name from the store under cmyk_default_icc and writes back the
 * fallback it settles on.
 */
#include "core/settings/icc_profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/prefs/cmyk_profile_choice.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

// The smallest bytes that pass as a profile: a 128-byte header with the signature.
std::string fakeProfile(char tag) {
    // Every byte is the tag, so two fakes made with different tags compare unequal and a test can
    // tell which file was loaded.
    std::string bytes(132, tag);
    // Offset 36 is where an ICC header holds its signature, and the loaders accept a file that has
    // it there.
    bytes.replace(36, 4, "acsp");
    return bytes;
}

class Icc : public ::testing::Test {
protected:
    // This is set before any lookup, so the program's own profiles come from program/icc under the
    // temporary folder.
    Icc() { setProgramFolderForTesting(dir.file("program")); }

    test::TempFolder dir;
    test::RecordingChannel channel;
    // Declared after dir, so the temporary folder already exists when the store is built on a path
    // inside it.
    PreferencesStore store{dir.file("store")};
    AppPreferences prefs;
    std::vector<std::string> systemFolders{dir.file("system")};

    std::optional<std::string> find(std::string_view name) {
        return findIccProfile(name, systemFolders);
    }
    std::shared_ptr<const std::string> loadSrgb() {
        return loadSrgbProfile(channel, systemFolders);
    }
    std::shared_ptr<const std::string> loadCmyk() {
        return loadCmykDefaultProfile(store, prefs, channel, systemFolders);
    }

    std::string own(const std::string& name) { return dir.file("program/icc/" + name); }
    std::string system(const std::string& name) { return dir.file("system/" + name); }

    // Each message event is formatted as "[caption] text", and its icon is checked to be Error, so
    // comparing the strings also checks the icon.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& e : channel.eventsOf(Kind::Message)) {
            out.push_back("[" + e.caption + "] " + e.text);
            EXPECT_EQ(e.messageIcon, MessageIcon::Error);
        }
        return out;
    }

    std::string storedCmykName() {
        std::string name;
        // An absent value leaves name empty, and that empty string is what the tests expect when
        // nothing is stored.
        store.readText(StoreKey::Main, "cmyk_default_icc", 260, name);
        return name;
    }
};

TEST_F(Icc, TheProgramsOwnFolderComesBeforeTheSystemFolders) {
    test::writeTestFile(system("sub/deeper/CoatedFOGRA39.icc"), fakeProfile('s'));
    test::writeTestFile(system("srgb.ICC"), fakeProfile('s'));
    // The profile is found two folders deep, so the search goes into subfolders.
    EXPECT_EQ(find("CoatedFOGRA39.icc"), system("sub/deeper/CoatedFOGRA39.icc"));
    // Case is ignored when matching: a request for sRGB.icc finds srgb.ICC.
    EXPECT_EQ(find("sRGB.icc"), system("srgb.ICC"));

    test::writeTestFile(own("sRGB.icc"), fakeProfile('o'));
    // Once the program folder holds the same name, its copy wins over the system one.
    EXPECT_EQ(find("sRGB.icc"), own("sRGB.icc"));
    EXPECT_EQ(find("missing.icc"), std::nullopt);
    // A name that steps up with ".." is refused even though it leads to an existing file.
    EXPECT_EQ(find("../program/icc/sRGB.icc"), std::nullopt);
}

TEST_F(Icc, SrgbLoadsOrTellsWhyNot) {
    EXPECT_EQ(loadSrgb(), nullptr);
    test::writeTestFile(own("sRGB.icc"), "not a profile");
    EXPECT_EQ(loadSrgb(), nullptr);
    // The first load finds no file at all. The second finds a file without the signature. Each
    // failure gives its own message.
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "[错误] 无法启用 sRGB.icc\n\nsRGB.icc 文件无法访问。",
                              "[错误] 无法启用 sRGB.icc\n\n加载 sRGB.icc 文件出错。",
                          }));

    test::writeTestFile(own("sRGB.icc"), fakeProfile('o'));
    channel.clear();
    auto srgb = loadSrgb();
    ASSERT_NE(srgb, nullptr);
    // A successful load reports nothing.
    EXPECT_TRUE(channel.events().empty());
    EXPECT_EQ(*srgb, fakeProfile('o'));
}

TEST_F(Icc, TheChosenCmykProfileLoadsSilently) {
    test::writeTestFile(own("USWebCoatedSWOP.icc"), fakeProfile('u'));
    store.writeText(StoreKey::Main, "cmyk_default_icc", "USWebCoatedSWOP.icc");
    auto cmyk = loadCmyk();
    ASSERT_NE(cmyk, nullptr);
    EXPECT_TRUE(channel.events().empty());
    EXPECT_EQ(*cmyk, fakeProfile('u'));
    EXPECT_EQ(storedCmykName(), "USWebCoatedSWOP.icc");
}

TEST_F(Icc, AFailingCmykProfileIsReportedOnceAndTheFirstFallbackThatLoadsIsKept) {
    test::writeTestFile(own("JapanColor2001Coated.icc"), "broken");
    test::writeTestFile(system("CoatedFOGRA39.icc"), fakeProfile('f'));
    test::writeTestFile(system("JapanColor2002Newspaper.icc"), fakeProfile('n'));
    // Mine.icc exists nowhere. Only the failure of this chosen name is reported, and the loader
    // settles on CoatedFOGRA39 rather than the broken or newspaper profiles.
    store.writeText(StoreKey::Main, "cmyk_default_icc", "Mine.icc");

    auto cmyk = loadCmyk();
    ASSERT_NE(cmyk, nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"[错误] 加载ICC色彩特性文件 '" +
                                                   own("Mine.icc") + "' 出错。"});
    EXPECT_EQ(*cmyk, fakeProfile('f'));
    // The fallback that loaded replaces the choice both in the store and in prefs.
    EXPECT_EQ(storedCmykName(), "CoatedFOGRA39.icc");
    EXPECT_EQ(prefs.cmyk_default_icc, "CoatedFOGRA39.icc");
}

TEST_F(Icc, WithNoCmykProfileAnywhereNoneIsHeld) {
    test::writeTestFile(own("USWebCoatedSWOP.icc"), fakeProfile('u'));
    store.writeText(StoreKey::Main, "cmyk_default_icc", "USWebCoatedSWOP.icc");
    ASSERT_NE(loadCmyk(), nullptr);
    // After the first successful load the file is removed, so no CMYK profile is left anywhere.
    std::filesystem::remove(own("USWebCoatedSWOP.icc"));

    // The absent value means the default name, which is found nowhere either; the
    // user never chose it, so nothing is said.
    store.deleteValue(StoreKey::Main, "cmyk_default_icc");
    EXPECT_EQ(loadCmyk(), nullptr);
    EXPECT_TRUE(messages().empty());
    // Nothing is written back when no profile loads.
    EXPECT_EQ(storedCmykName(), "");
}

TEST(IccSystem, DebiansSrgbProfileServesWhenTheProgramHasNone) {
    if (!std::filesystem::exists("/usr/share/color/icc/sRGB.icc")) {
        GTEST_SKIP() << "icc-profiles-free is not installed";
    }
    test::TempFolder dir;
    // With an empty program folder, the profile must come from the overload's default system
    // folders.
    setProgramFolderForTesting(dir.path());
    test::RecordingChannel channel;
    auto srgb = loadSrgbProfile(channel);
    ASSERT_NE(srgb, nullptr);
    // A size past the 128-byte header shows that real profile data was read.
    EXPECT_GT(srgb->size(), 128u);
}

}  // namespace
}  // namespace rz
