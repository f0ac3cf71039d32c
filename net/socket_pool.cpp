#include "net/socket_pool.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "services/user_channel.h"

namespace rz {
namespace {

// More idle connections than this to one server serve nobody.
constexpr size_t kMaxIdlePerKey = 8;

struct SocketPool {
    std::mutex lock;
    std::map<std::string, std::vector<Socket>> idle;
};

// Never destroyed: report threads may still be running while the process exits.
std::atomic<SocketPool*> thePool{nullptr};

SocketPool* readyPool() {
    SocketPool* pool = thePool.load(std::memory_order_acquire);
    if (!pool)
        logInfo("map == null, 因没有调用 socket_pool_init()");
    return pool;
}

}  // namespace

void socket_pool_init() {
    SocketPool* expected = nullptr;
    auto* fresh = new SocketPool;
    if (!thePool.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        delete fresh;
    }
}

bool socketPoolReady() {
    return thePool.load(std::memory_order_acquire) != nullptr;
}

std::string poolKey(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

std::optional<Socket> takePooledSocket(const std::string& key) {
    SocketPool* pool = readyPool();
    if (!pool)
        return std::nullopt;
    for (;;) {
        Socket socket;
        {
            std::lock_guard<std::mutex> guard(pool->lock);
            auto found = pool->idle.find(key);
            if (found == pool->idle.end() || found->second.empty())
                return std::nullopt;
            socket = std::move(found->second.back());
            found->second.pop_back();
        }
        // A server closes idle connections when it likes; one that has done so
        // is dropped here rather than failing the next exchange.
        if (!socket.peerHasSpoken())
            return socket;
    }
}

void putPooledSocket(const std::string& key, Socket socket) {
    SocketPool* pool = readyPool();
    if (!pool)
        return;  // the socket closes as it goes out of scope
    Socket surplus;
    {
        std::lock_guard<std::mutex> guard(pool->lock);
        std::vector<Socket>& list = pool->idle[key];
        if (list.size() >= kMaxIdlePerKey) {
            surplus = std::move(list.front());
            list.erase(list.begin());
        }
        list.push_back(std::move(socket));
    }
}

size_t pooledSocketCount(const std::string& key) {
    SocketPool* pool = thePool.load(std::memory_order_acquire);
    if (!pool)
        return 0;
    std::lock_guard<std::mutex> guard(pool->lock);
    auto found = pool->idle.find(key);
    return found == pool->idle.end() ? 0 : found->second.size();
}

}  // namespace rz
