/*
 * Installs a handler for fatal signals that writes one hex line (signal number, then fault
 * address) to a fixed path and then re-raises the signal. At the next start, takeCrashRecord reads
 * and deletes that line, and the two text builders turn it into a message and a crash-page query.
 */
#include "services/crash_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "services/product_site.h"

namespace rz {
namespace {

// This is a fixed buffer filled at install time, so the handler needs no allocation; paths longer
// than 4095 bytes are truncated.
char gRecordPath[4096];

// Lower-case hex without leading zeros, async-signal-safe.
size_t formatHex(std::uintptr_t value, char* out) {
    char tmp[2 * sizeof value];
    size_t n = 0;
    // The do-while gives "0" for zero; 0x1b is produced as "b1" and then reversed to "1b".
    do {
        tmp[n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
    int fd = open(gRecordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char line[64];
        size_t n = formatHex(static_cast<std::uintptr_t>(sig), line);
        line[n++] = ' ';
        n += formatHex(reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), line + n);
        line[n++] = '\n';
        ssize_t ignored = write(fd, line, n);
        (void)ignored;
        close(fd);
    }
    // Restoring the default action and raising again ends the process as the signal would have
    // without this handler.
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void installCrashHandler(const std::string& recordPath) {
    std::snprintf(gRecordPath, sizeof gRecordPath, "%s", recordPath.c_str());
    struct sigaction sa {};
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(sig, &sa, nullptr);
}

std::optional<CrashRecord> takeCrashRecord(const std::string& recordPath) {
    FILE* f = std::fopen(recordPath.c_str(), "r");
    if (!f)
        return std::nullopt;
    unsigned long code = 0;
    unsigned long long address = 0;
    int got = std::fscanf(f, "%lx %llx", &code, &address);
    std::fclose(f);
    // The file is removed even when it cannot be parsed, so a crash record is never read twice.
    std::remove(recordPath.c_str());
    // A line holding only the signal number still gives a record, with address 0.
    if (got < 1)
        return std::nullopt;
    return CrashRecord{code, static_cast<std::uintptr_t>(address)};
}

std::string crashReportText(const CrashRecord& record) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "exceptionCode:0x%lx, EIP=0x%lx", record.code,
                  static_cast<unsigned long>(record.address));
    return buf;
}

std::string crashPagePath(const CrashRecord& record) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "app_crash.asp?v=%0.1f&ecode=0x%lx&eip=0x%lx&bit=%d&",
                  kProductVersion, record.code, static_cast<unsigned long>(record.address),
                  static_cast<int>(sizeof(void*) * 8));
    return buf;
}

}  // namespace rz
