/*
 * Owns a socket descriptor, checks an idle connection without blocking, and sends and receives
 * with every wait bounded by both a per-call limit and one overall deadline. Each send and receive
 * first passes through waitFor, which stores why a wait failed in the field lastError reports.
 */
#include "net/socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace rz {

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this check close() would shut the descriptor that is about to be taken back.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int Socket::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void Socket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool Socket::peerHasSpoken() const {
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, 0);
    // The zero timeout makes this return at once; a peer that closed also shows as readable, and a
    // poll failure (-1) counts as spoken, so such a socket is not reused.
    return ready != 0;  // readable, hung up, or the poll itself failed
}

SocketStream::SocketStream(int fd, std::chrono::milliseconds waitEach,
                           std::chrono::steady_clock::time_point deadline)
    : fd_(fd), waitEach_(waitEach), deadline_(deadline) {}

bool SocketStream::waitFor(short events) {
    using namespace std::chrono;
    for (;;) {
        auto left = duration_cast<milliseconds>(deadline_ - steady_clock::now());
        // With 5000 ms each and 1200 ms left this polls for 1200 ms; once the deadline has passed
        // it polls for 0 ms.
        auto wait = std::max(milliseconds(0), std::min(waitEach_, left));
        pollfd p{fd_, events, 0};
        int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (ready > 0)
            return true;
        // An interrupted poll goes round again, so the time left is measured anew.
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout is reported as EAGAIN.
        error_ = ready == 0 ? EAGAIN : errno;
        return false;
    }
}

bool SocketStream::sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!waitFor(POLLOUT))
            return false;
        // MSG_NOSIGNAL: a peer that went away must give an error, not SIGPIPE.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            // Retrying goes back through waitFor, so the deadline still bounds the loop.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            error_ = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

long SocketStream::receive(char* buffer, size_t capacity) {
    for (;;) {
        if (!waitFor(POLLIN))
            return -1;
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        // 0 passes through as the peer having closed, per the ByteSource contract.
        return static_cast<long>(n);
    }
}

}  // namespace rz
