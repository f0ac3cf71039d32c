#pragma once
// A connected TCP socket with one owner, and the byte stream the client reads
// and writes through it within the configured timeouts.

#include <chrono>
#include <string_view>

#include "net/response_reader.h"

namespace rz {

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }
    int release();
    void close();

    // True when the peer has closed or sent something unasked: an idle
    // connection in that state cannot carry a new exchange.
    bool peerHasSpoken() const;

private:
    int fd_ = -1;
};

// Sends and receives on a socket. Every receive waits at most the send/receive
// timeout, and the whole exchange at most its own deadline.
class SocketStream final : public ByteSource {
public:
    SocketStream(int fd, std::chrono::milliseconds waitEach,
                 std::chrono::steady_clock::time_point deadline);

    bool sendAll(std::string_view bytes);
    long receive(char* buffer, size_t capacity) override;
    int lastError() const override { return error_; }

private:
    bool waitFor(short events);

    int fd_;
    std::chrono::milliseconds waitEach_;
    std::chrono::steady_clock::time_point deadline_;
    int error_ = 0;
};

}  // namespace rz
