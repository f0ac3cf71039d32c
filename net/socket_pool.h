#pragma once
// Idle keep-alive connections, by "host:port", created once at start-up by
// `socket_pool_init` and guarded by one lock of its own. The lock is held only
// while the map changes, never while a socket is used.

#include <optional>
#include <string>

#include "net/socket.h"

namespace rz {

// Creates the pool; later calls do nothing.
void socket_pool_init();
bool socketPoolReady();

std::string poolKey(const std::string& host, int port);

// The connection put back last for `key` that is still quiet; nullopt when none.
std::optional<Socket> takePooledSocket(const std::string& key);
// Keeps `socket` for a later exchange with the same host and port.
void putPooledSocket(const std::string& key, Socket socket);

size_t pooledSocketCount(const std::string& key);

}  // namespace rz
