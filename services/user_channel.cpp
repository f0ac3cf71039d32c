/*
 * Delivers each log entry to the first of three places: the calling thread's newest capture, the
 * installed process channel, or stderr, where the mutex keeps lines from different threads apart.
 */
#include "services/user_channel.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace rz {
namespace {

std::atomic<UserChannel*> gChannel{nullptr};
std::mutex gStderrLock;
thread_local ScopedLogCapture* tCapture = nullptr;

}  // namespace

void setProcessChannel(UserChannel* channel) {
    gChannel.store(channel);
}

UserChannel* processChannel() {
    return gChannel.load();
}

// Captures nest per thread: the newest one collects, and its end hands collecting back to the one
// it hid.
ScopedLogCapture::ScopedLogCapture() : previous_(tCapture) {
    tCapture = this;
}

ScopedLogCapture::~ScopedLogCapture() {
    tCapture = previous_;
}

std::vector<std::string> ScopedLogCapture::take() {
    return std::exchange(entries_, {});
}

void logInfo(std::string_view text) {
    if (tCapture) {
        tCapture->entries_.emplace_back(text);
        return;
    }
    if (UserChannel* c = gChannel.load()) {
        c->logInfo(text);
        return;
    }
    std::lock_guard lock(gStderrLock);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputs("\n", stderr);
}

}  // namespace rz
