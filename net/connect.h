#pragma once
// Opening a TCP connection to a host and port: name resolution, a connect that
// waits at most the connect timeout, and the send/receive timeouts.

#include <string>

#include "net/socket.h"

namespace rz {

struct ConnectResult {
    Socket socket;          // valid on success
    std::string errorText;  // otherwise why not
};

ConnectResult connectToHost(const std::string& host, int port);

}  // namespace rz
