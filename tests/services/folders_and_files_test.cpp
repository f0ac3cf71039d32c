/*
 * Tests folder selection, path helpers, atomic file replacement and temporary-folder cleanup. The
 * choice functions get plain inputs, or a lambda standing in for the file system. The file tests
 * work inside a TempFolder and check both the resulting contents and that no extra entries remain.
 * Failures are driven by permissions, a lowered file-size limit, forked children killed mid-write,
 * and files changed between taking an identity and replacing them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "services/atomic_file.h"
#include "services/file_system.h"
#include "services/program_folders.h"
#include "services/temporary_folder.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

TEST(ProgramFolders, ExecutableFolderWhenWritableElseTheUserDataFolder) {
    struct Case {
        ProgramFolderInputs in;
        const char* expected;
    };
    // Rows fill ProgramFolderInputs by position. A writable executable folder is used directly.
    // Otherwise the third field gives the data folder when absolute, then the home field's
    // .local/share, and with neither, the last field.
    const Case cases[] = {
        {{"/opt/rorazere", true, "/x/data", "/home/u", "/"}, "/opt/rorazere"},
        {{"/usr/bin", false, "/x/data", "/home/u", "/"}, "/x/data/VendaroRurero"},
        {{"/usr/bin", false, "", "/home/u", "/"}, "/home/u/.local/share/VendaroRurero"},
        // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
        {{"/usr/bin", false, "rel", "/home/u", "/"}, "/home/u/.local/share/VendaroRurero"},
        {{"", false, "", "", "/work"}, "/work"},
    };
    for (const auto& c : cases) {
        // The row index comes from pointer difference, since the rows carry no names.
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        EXPECT_EQ(chooseProgramFolder(c.in), c.expected);
    }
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
    // Static so that the captureless lambda below can read it.
    static std::string present;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executableFolder);
        // withPolicy is a space-separated list of folders that hold the policy file; padding with
        // spaces makes has() match whole entries only.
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
    // An empty base is joined like the root.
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
    // 0600 differs from a typical default creation mode, so a replacement that lost the mode would
    // show.
    chmod(target.c_str(), 0600);

    ASSERT_TRUE(writeFileAtomically(target, "new contents"));
    EXPECT_EQ(test::readTestFile(target), "new contents");
    struct stat st {};
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Exactly one entry means no temporary from the write remains beside the target.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// Ways a replacement can fail, each with what the old file must look like after.
// All but the read-only folder also fail for root.
enum class WriteFailure { ReadOnlyFolder, TargetIsAFolder, FileSizeLimit };

class AtomicFileFailure : public ::testing::TestWithParam<WriteFailure> {};

// Lowers the soft file-size limit while it lives; writing past it fails with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The previous limit and SIGXFSZ handler are saved first so the destructor can put both
        // back for later tests.
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous_;
        // Only the soft limit is lowered; the hard limit is untouched, which lets the destructor
        // raise the soft limit back.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_P(AtomicFileFailure, LeavesTheOldFileWholeAndNoTemporaryBehind) {
    test::TempFolder dir;
    std::string target = dir.file("keep.txt");
    const std::string old = "precious";
    // 64 KiB, well past the 4096-byte limit used in the FileSizeLimit case.
    const std::string replacement(64 * 1024, 'n');
    std::string error;
    bool written = true;
    switch (GetParam()) {
        case WriteFailure::ReadOnlyFolder:
            if (geteuid() == 0)
                GTEST_SKIP() << "root writes into read-only folders";
            test::writeTestFile(target, old);
            // 0500 leaves the folder readable but not writable, so nothing new can be created
            // beside the target; the mode is restored right after so the checks and cleanup can
            // run.
            chmod(dir.path().c_str(), 0500);
            written = writeFileAtomically(target, replacement, &error);
            chmod(dir.path().c_str(), 0700);
            break;
        case WriteFailure::TargetIsAFolder:
            // The target name is a folder with a file inside; after the attempt, that inner file
            // is what must be intact.
            target = dir.file("folder");
            test::writeTestFile(target + "/inside.txt", old);
            written = writeFileAtomically(target, replacement, &error);
            target += "/inside.txt";
            break;
        case WriteFailure::FileSizeLimit: {
            test::writeTestFile(target, old);
            // The limit lives only inside this case's block, so it is lifted before the checks
            // below read and list files.
            FileSizeLimit limit(4096);
            written = writeFileAtomically(target, replacement, &error);
            break;
        }
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::readTestFile(target), old);
    std::vector<std::string> leftovers;
    // Any name containing ".part-" at any depth counts as a leftover temporary.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".part-") != std::string::npos)
            leftovers.push_back(entry.path().string());
    EXPECT_TRUE(leftovers.empty()) << leftovers.front();
}

INSTANTIATE_TEST_SUITE_P(Ways, AtomicFileFailure,
                         ::testing::Values(WriteFailure::ReadOnlyFolder,
                                           WriteFailure::TargetIsAFolder,
                                           WriteFailure::FileSizeLimit),
                         [](const ::testing::TestParamInfo<WriteFailure>& row) {
                             // Names shown in the test output; FileSizeLimit breaks out to the
                             // return after the switch, which also gives the lambda a return on
                             // every path.
                             switch (row.param) {
                                 case WriteFailure::ReadOnlyFolder:
                                     return "ReadOnlyFolder";
                                 case WriteFailure::TargetIsAFolder:
                                     return "TargetIsAFolder";
                                 case WriteFailure::FileSizeLimit:
                                     break;
                             }
                             return "FileSizeLimit";
                         });

TEST(AtomicFile, MissingFolderIsAnErrorNotACrash) {
    test::TempFolder dir;
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder/x"), "data", &error));
    EXPECT_FALSE(error.empty());
}

// Collects bare entry names rather than full paths, so results compare against literal sets.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST(AtomicFile, ANewFileNeverTakesAHeldName) {
    test::TempFolder dir;
    test::writeTestFile(dir.file("a.jpg"), "someone else's");
    PendingFile file;
    int err = 0;
    // Opening under an existing name succeeds; the written data goes to a pending file, not into
    // a.jpg.
    ASSERT_TRUE(file.open(dir.file("a.jpg"), err));
    ASSERT_TRUE(file.write("result", err));
    // createAs refuses an existing name with EEXIST instead of overwriting it, and the same
    // pending file can then be created under another name.
    EXPECT_FALSE(file.createAs(dir.file("a.jpg"), err));
    EXPECT_EQ(err, EEXIST);
    ASSERT_TRUE(file.createAs(dir.file("a(2).jpg"), err)) << std::strerror(err);
    EXPECT_EQ(test::readTestFile(dir.file("a.jpg")), "someone else's");
    EXPECT_EQ(test::readTestFile(dir.file("a(2).jpg")), "result");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a.jpg", "a(2).jpg"}));
}

TEST(AtomicFile, AWriterKilledBeforeItsFileIsInPlaceLeavesNothing) {
    test::TempFolder dir;
    test::writeTestFile(dir.file("photo.jpg"), "original");
    for (bool replacing : {true, false}) {
        SCOPED_TRACE(replacing ? "replacing" : "new file");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // SIGKILL after a 1 MiB write gives no cleanup code a chance to run; the child exits with
        // 1 only if open or write failed, which then fails the WIFSIGNALED check.
        if (child == 0) {
            PendingFile file;
            int err = 0;
            if (file.open(dir.file("photo.jpg"), err) && file.write(std::string(1 << 20, 'x'), err))
                raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // After each round only the original file remains, with its original contents.
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"photo.jpg"}));
        EXPECT_EQ(test::readTestFile(dir.file("photo.jpg")), "original");
    }
}

TEST(AtomicFile, ReplacingRespectsTheFilesOwnState) {
    test::TempFolder dir;
    const std::string real = dir.file("real.jpg");
    const std::string link = dir.file("link.jpg");
    struct Case {
        const char* name;
        std::function<void()> between;  // after the identity is taken
        mode_t mode;
        int expectedError;  // 0: replaced
    };
    // The file is left alone, rewritten in place, replaced by rename, or made read-only; all but
    // the first expect replace to refuse with the listed errno.
    const Case cases[] = {
        {"unchanged", [] {}, 0644, 0},
        {"rewritten in place", [&] { test::writeTestFile(real, "edited by another program"); },
         0644, ESTALE},
        {"put in place by another program",
         [&] {
             test::writeTestFile(dir.file("other"), "old ");
             std::filesystem::rename(dir.file("other"), real);
         },
         0644, ESTALE},
        // Root may write anything; the file's own mode bits still say "keep me".
        {"read-only", [] {}, 0444, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh real file and a fresh relative symlink to it.
        std::filesystem::remove(real);
        test::writeTestFile(real, "old ");
        chmod(real.c_str(), c.mode);
        std::filesystem::remove(link);
        std::filesystem::create_symlink("real.jpg", link);
        // The identity is taken through the link before between() runs, so changes made there make
        // it out of date.
        const auto read = identityOf(link);
        ASSERT_TRUE(read);
        c.between();
        const std::string before = test::readTestFile(real);
        PendingFile file;
        int err = 0;
        ASSERT_TRUE(file.open(link, err));
        ASSERT_TRUE(file.write("new", err));
        const bool replaced = file.replace(link, err, read, true);
        EXPECT_EQ(replaced, c.expectedError == 0);
        if (!replaced) {
            EXPECT_EQ(err, c.expectedError);
        }
        EXPECT_EQ(test::readTestFile(real), replaced ? "new" : before);
        // Replacing through the link writes to the link's target and leaves the link itself in
        // place.
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
        struct stat st {};
        stat(real.c_str(), &st);
        // The target keeps its mode in every row, including after a successful replace.
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"link.jpg", "real.jpg"}));
    }
}

TEST(AtomicFile, WriteProtectionIsReadFromTheModeBits) {
    test::TempFolder dir;
    const std::string path = dir.file("f");
    test::writeTestFile(path, "x");
    // Modes without the owner-write bit count as protected and modes with it do not, even 0200,
    // which has no read bit.
    for (mode_t mode : {0444, 0400, 0555}) {
        chmod(path.c_str(), mode);
        EXPECT_TRUE(isWriteProtected(path)) << std::oct << mode;
    }
    for (mode_t mode : {0644, 0600, 0200}) {
        chmod(path.c_str(), mode);
        EXPECT_FALSE(isWriteProtected(path)) << std::oct << mode;
    }
}

TEST(TemporaryFolder, FoldersOfEndedProcessesAreRemovedOthersKept) {
    test::TempFolder dir;
    // A process that was killed: its folder and its lock file, nobody holding it.
    test::writeTestFile(dir.file("run-999999-dead00/lock"), "");
    test::writeTestFile(dir.file("run-999999-dead00/magick-cache"), std::string(4096, 'c'));
    // A running process: the lock is held (here through a descriptor of its own,
    // which locks out the sweep's as another process's would).
    test::writeTestFile(dir.file("run-1-alive0/lock"), "");
    // flock locks belong to the open file description, so a separate open of this file, even in
    // the same process, conflicts with this lock.
    int held = open(dir.file("run-1-alive0/lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    // Files that are not scratch folders: the viewer copy, a user's file.
    test::writeTestFile(dir.file("browser.jpg"), "keep");

    // Only the unlocked run folder is removed; the user's file and the locked folder stay.
    EXPECT_EQ(removeStaleTemporaryFolders(dir.path()), 1);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"run-1-alive0", "browser.jpg"}));
    close(held);

    // Claiming twice in one process gives the same folder.
    const std::string own = claimProcessTemporaryFolder(dir.path());
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(claimProcessTemporaryFolder(dir.path()), own);
    // With held closed, the earlier run folder is no longer locked and gets removed, while the
    // folder just claimed survives the sweep.
    EXPECT_EQ(removeStaleTemporaryFolders(dir.path()), 1) << "only the released one";
    EXPECT_TRUE(std::filesystem::is_directory(own));
}

}  // namespace
}  // namespace rz
