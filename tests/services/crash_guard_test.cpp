/*
 * Checks that the crash handler leaves a record file when a fatal signal arrives, that a record
 * can be taken only once, and how a record is formatted as report text and page path.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/crash_guard.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

TEST(CrashGuard, ACrashLeavesARecordForTheNextStart) {
    test::TempFolder dir;
    const std::string record = dir.file("crash-record");
    // The signal is raised in a forked child so that the handler and the crash end only that
    // process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        installCrashHandler(record);
        raise(SIGSEGV);
        // Reached only if raising the signal did not end the process; exit status 0 then fails the
        // WIFSIGNALED check.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));  // the default action still ends the process
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    auto found = takeCrashRecord(record);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, static_cast<unsigned long>(SIGSEGV));
    EXPECT_FALSE(takeCrashRecord(record));  // taken once
}

TEST(CrashGuard, ReportAndPageTexts) {
    CrashRecord r{0xb, 0x1234abcd};
    EXPECT_EQ(crashReportText(r), "exceptionCode:0xb, EIP=0x1234abcd");
    EXPECT_EQ(crashPagePath(r), "app_crash.asp?v=13.0&ecode=0xb&eip=0x1234abcd&bit=64&");
}

}  // namespace
}  // namespace rz
