/*
 * Runs a loopback HTTP server for tests. The constructor binds an ephemeral port and starts an
 * accepting thread, which starts one worker thread per connection. Each worker splits the byte
 * stream into requests using the blank line and Content-Length. It records each request under
 * lock_, wakes waiters on changed_, then asks the script for a reply and sends the reply's pieces
 * with pauses between them. Workers and test threads share the counters and the request list
 * through lock_. Every loop polls stop_ at most kPollMs apart, so the destructor can join every
 * thread.
 */
#include "net/script_server.h"
#include "services/ascii_text.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace rz::test {
namespace {

// Timeout for every poll and idle sleep; it bounds how long a thread takes to notice stop_ after
// the destructor sets it.
constexpr int kPollMs = 20;
// Pause before each reply piece after the first, so the client does not receive separate pieces in
// a single read.
constexpr auto kPieceGap = std::chrono::milliseconds(30);

}  // namespace

std::string ServedRequest::requestLine() const {
    // With no CRLF in head, find gives npos and the whole head is returned.
    return head.substr(0, head.find("\r\n"));
}

std::string ServedRequest::header(std::string_view name) const {
    // Scanning starts after the first CRLF, so the request line is skipped; for head "GET /
    // HTTP/1.1\r\nHost: a" the first line examined is "Host: a".
    size_t at = head.find("\r\n");
    while (at != std::string::npos) {
        size_t start = at + 2;
        at = head.find("\r\n", start);
        // For the last line at is npos; substr clamps the count, so the line runs to the end of
        // head and the loop then ends.
        std::string_view line = std::string_view(head).substr(start, at - start);
        size_t colon = line.find(':');
        // The first line whose name matches, ignoring ASCII case, wins, so a duplicated header
        // yields its first value.
        if (colon != std::string_view::npos &&
            equalsIgnoringAsciiCase(line.substr(0, colon), name)) {
            std::string_view value = line.substr(colon + 1);
            // Only leading spaces are stripped; tabs and trailing whitespace stay in the value.
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            return std::string(value);
        }
    }
    return {};
}

ScriptReply okReply(std::string_view body, std::string_view extraHeaders) {
    ScriptReply reply;
    // extraHeaders must end each of its lines with CRLF, and the CRLF added after them closes the
    // head; for body "hi" the piece ends "Content-Length: 2\r\n" + extra + "\r\nhi".
    reply.pieces.push_back("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n" + std::string(extraHeaders) + "\r\n" + std::string(body));
    return reply;
}

ScriptReply statusReply(std::string_view statusLine, std::string_view extraHeaders) {
    ScriptReply reply;
    // statusLine comes without its CRLF; the reply always has an empty body.
    reply.pieces.push_back(std::string(statusLine) + "\r\n" + std::string(extraHeaders) +
                           "Content-Length: 0\r\n\r\n");
    return reply;
}

ScriptServer::ScriptServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, read back through getsockname below.
    address.sin_port = 0;
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
        // Any setup failure ends the test process rather than leaving a server without a usable
        // port.
        std::abort();
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, once port_ and listener_ are set, because the accept loop reads them.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptServer::~ScriptServer() {
    // Workers are joined only after the acceptor, the only thread that appends to workers_, has
    // stopped.
    stop_ = true;
    acceptor_.join();
    for (std::thread& worker : workers_)
        worker.join();
    ::close(listener_);
}

std::string ScriptServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int ScriptServer::connectionCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

int ScriptServer::closedByClientCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return closedByClient_;
}

std::vector<ServedRequest> ScriptServer::requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

bool ScriptServer::waitForRequests(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate is checked under lock_ before waiting, so requests recorded before the call
    // count too; returns false when the limit passes first.
    return changed_.wait_for(guard, limit, [&] { return requests_.size() >= count; });
}

bool ScriptServer::waitForClientCloses(int count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, limit, [&] { return closedByClient_ >= count; });
}

void ScriptServer::acceptLoop() {
    while (!stopping()) {
        pollfd p{listener_, POLLIN, 0};
        // Timeouts and poll errors loop back to the stop check.
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int connection;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Connections are numbered from 1 in accept order; the number is captured by value for
            // the worker.
            connection = ++connections_;
        }
        changed_.notify_all();
        workers_.emplace_back([this, fd, connection] { serve(fd, connection); });
    }
}

void ScriptServer::serve(int fd, int connection) {
    std::string buffer;
    char chunk[4096];
    // Receives more bytes; false when the client closed or the server stops.
    auto receiveMore = [&]() -> bool {
        // Returns false without counting a close when stop_ is set, so server shutdowns never show
        // up as client closes.
        while (!stopping()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0)
                continue;
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            // Zero (orderly end of stream) and receive errors are both counted as closed by the
            // client.
            if (n <= 0) {
                {
                    std::lock_guard<std::mutex> guard(lock_);
                    ++closedByClient_;
                }
                changed_.notify_all();
                return false;
            }
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        return false;
    };

    for (;;) {
        size_t end;
        // Bytes past one request stay in buffer, so pipelined requests are served in order on
        // later passes.
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!receiveMore()) {
                ::close(fd);
                return;
            }
        }
        ServedRequest request;
        request.connection = connection;
        request.head = buffer.substr(0, end);
        buffer.erase(0, end + 4);
        // A missing or non-numeric Content-Length makes strtoul return 0, giving the request an
        // empty body.
        size_t length = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
        while (buffer.size() < length) {
            if (!receiveMore()) {
                ::close(fd);
                return;
            }
        }
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);

        {
            std::lock_guard<std::mutex> guard(lock_);
            // Recorded before the script runs, so a test waiting for this request wakes even if
            // the reply then hangs.
            requests_.push_back(request);
        }
        changed_.notify_all();
        // The script runs on this worker thread, and can run concurrently for several connections.
        ScriptReply reply = script_(request);

        for (size_t i = 0; i < reply.pieces.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(kPieceGap);
            std::string_view piece = reply.pieces[i];
            while (!piece.empty()) {
                ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                // A failed send abandons the rest of this piece, but later pieces are still tried.
                if (n <= 0)
                    break;
                piece.remove_prefix(static_cast<size_t>(n));
            }
        }
        // KeepOpen falls through and loops back to read the next request on the same connection.
        if (reply.after == ScriptReply::After::Close) {
            ::close(fd);
            return;
        }
        if (reply.after == ScriptReply::After::Hang) {
            // Hang keeps the connection open and unanswered until the server stops.
            while (!stopping())
                std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            ::close(fd);
            return;
        }
    }
}

}  // namespace rz::test
