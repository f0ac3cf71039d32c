#include "services/user_channel.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace rz {
namespace {

std::atomic<UserChannel*> gChannel{nullptr};
std::mutex gStderrLock;

}  // namespace

void setProcessChannel(UserChannel* channel) { gChannel.store(channel); }

UserChannel* processChannel() { return gChannel.load(); }

void logInfo(std::string_view text) {
    if (UserChannel* c = gChannel.load()) {
        c->logInfo(text);
        return;
    }
    std::lock_guard lock(gStderrLock);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputs("\n", stderr);
}

}  // namespace rz
