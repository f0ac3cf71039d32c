#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "services/atomic_file.h"
#include "services/file_system.h"
#include "services/program_folders.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

TEST(ProgramFolders, ExecutableFolderWhenWritableElseTheUserDataFolder) {
    struct Case {
        ProgramFolderInputs in;
        const char* expected;
    };
    const Case cases[] = {
        {{"/opt/rorazere", true, "/x/data", "/home/u", "/"}, "/opt/rorazere"},
        {{"/usr/bin", false, "/x/data", "/home/u", "/"}, "/x/data/VendaroRurero"},
        {{"/usr/bin", false, "", "/home/u", "/"}, "/home/u/.local/share/VendaroRurero"},
        // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
        {{"/usr/bin", false, "rel", "/home/u", "/"}, "/home/u/.local/share/VendaroRurero"},
        {{"", false, "", "", "/work"}, "/work"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseProgramFolder(c.in), c.expected);
}

// The build tree and a portable copy keep policy.xml beside the executable; an
// installed program finds it in ../share/rorazere, wherever the prefix was moved.
TEST(ProgramFolders, ShippedDataBesideTheExecutableElseInTheInstalledShareFolder) {
    struct Case {
        const char* executableFolder;
        const char* withPolicy;
        const char* folder;
        bool installed;
    };
    const Case cases[] = {
        {"/work/build", "/work/build", "/work/build", false},
        {"/usr/bin", "/usr/share/rorazere", "/usr/share/rorazere", true},
        {"/home/u/apps/rz/bin", "/home/u/apps/rz/share/rorazere", "/home/u/apps/rz/share/rorazere",
         true},
        // Both: the copy beside the executable wins (a portable copy in a bin/).
        {"/opt/x/bin", "/opt/x/bin /opt/x/share/rorazere", "/opt/x/bin", false},
        // Neither: the executable's folder, and the self-test tells the user.
        {"/usr/bin", "", "/usr/bin", false},
    };
    static std::string present;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executableFolder);
        present = std::string(" ") + c.withPolicy + " ";
        auto has = [](const std::string& folder) {
            return present.find(" " + folder + " ") != std::string::npos;
        };
        const DataFolderChoice choice = chooseDataFolder(c.executableFolder, has);
        EXPECT_EQ(choice.folder, c.folder);
        EXPECT_EQ(choice.installed, c.installed);
    }
}

TEST(ProgramFolders, TempFolderHasNoDoubledSlashAtTheRoot) {
    EXPECT_EQ(tempFolderFor("/"), "/temp");
    EXPECT_EQ(tempFolderFor("/opt/rorazere"), "/opt/rorazere/temp");
}

TEST(FileSystem, ExistenceByKindAndPathsInTheProgramFolder) {
    test::TempFolder dir;
    test::writeTestFile(dir.file("file"), "x");
    EXPECT_TRUE(pathExists(dir.file("file")));
    EXPECT_TRUE(pathExists(dir.path()));
    EXPECT_FALSE(pathExists(dir.file("missing")));
    EXPECT_FALSE(pathExists(""));
    EXPECT_TRUE(fileExists(dir.file("file")));
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_TRUE(folderExists(dir.path()));
    EXPECT_FALSE(folderExists(dir.file("file")));

    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(joinPath("/", "b"), "/b");
    EXPECT_EQ(joinPath("", "b"), "/b");
    setProgramFolderForTesting(dir.path());
    EXPECT_EQ(inProgramFolder("config.dat"), dir.path() + "/config.dat");
    setProgramFolderForTesting("/");
    EXPECT_EQ(inProgramFolder("icc"), "/icc");
}

TEST(AtomicFile, ReplacesTheTargetKeepingItsModeAndLeavesNoTemporary) {
    test::TempFolder dir;
    const std::string target = dir.file("config.dat");
    test::writeTestFile(target, "old");
    chmod(target.c_str(), 0600);

    ASSERT_TRUE(writeFileAtomically(target, "new contents"));
    EXPECT_EQ(test::readTestFile(target), "new contents");
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureLeavesTheOldFileWhole) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    test::TempFolder dir;
    const std::string target = dir.file("keep.txt");
    test::writeTestFile(target, "precious");
    chmod(dir.path().c_str(), 0500);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(target, "replacement", &error));
    EXPECT_FALSE(error.empty());
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(test::readTestFile(target), "precious");
}

TEST(AtomicFile, MissingFolderIsAnErrorNotACrash) {
    test::TempFolder dir;
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder/x"), "data", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace rz
