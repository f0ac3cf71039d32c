#pragma once
// What happens when the program crashes. Inside the signal handler only
// async-signal-safe work is done: one record is written to a file and the
// signal is raised again with its default action. The message to the user and
// the crash page come at the next start, when the record is found.

#include <cstdint>
#include <optional>
#include <string>

namespace rz {

void installCrashHandler(const std::string& recordPath);

struct CrashRecord {
    unsigned long code = 0;      // the signal number
    std::uintptr_t address = 0;  // faulting address, 0 when the signal has none
};

// Reads and removes the record of the previous run's crash.
std::optional<CrashRecord> takeCrashRecord(const std::string& recordPath);

// "exceptionCode:0x%lx, EIP=0x%p"
std::string crashReportText(const CrashRecord& record);
// "app_crash.asp?v=%0.1f&ecode=0x%lx&eip=0x%p&bit=%d&"
std::string crashPagePath(const CrashRecord& record);

inline constexpr const char* kCrashMessage =
    "Vendaro图片批量处理工具 "
    "已停止工作。\n\n出现了一个问题，导致软件停止工作。请进入软件官网联系客服。";

}  // namespace rz
