#pragma once
// A small HTTP server on 127.0.0.1 for the client's tests: it accepts on an
// ephemeral port, reads each request, and answers what the test's script says,
// piece by piece, so that replies can be split across packets, cut short, or
// never come at all.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rz::test {

struct ServedRequest {
    int connection = 0;  // 1 for the first connection accepted
    std::string head;    // request line and header lines, up to the blank line
    std::string body;

    std::string requestLine() const;
    // The value of a header, "" when absent.
    std::string header(std::string_view name) const;
};

struct ScriptReply {
    enum class After { KeepOpen, Close, Hang };
    // Sent in order, with a pause between pieces so each travels on its own.
    std::vector<std::string> pieces;
    After after = After::KeepOpen;
};

// "HTTP/1.1 200 OK" with a Content-Length, the given extra header lines
// ("Name: value\r\n" each) and the body, as one piece.
ScriptReply okReply(std::string_view body, std::string_view extraHeaders = {});
ScriptReply statusReply(std::string_view statusLine, std::string_view extraHeaders = {});

class ScriptServer {
public:
    using Script = std::function<ScriptReply(const ServedRequest&)>;

    explicit ScriptServer(Script script);
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path) const;

    int connectionCount() const;
    // Connections the client closed (end of stream seen by the server).
    int closedByClientCount() const;
    std::vector<ServedRequest> requests() const;

    bool waitForRequests(size_t count, std::chrono::milliseconds limit);
    bool waitForClientCloses(int count, std::chrono::milliseconds limit);

private:
    void acceptLoop();
    void serve(int fd, int connection);
    bool stopping() const { return stop_.load(); }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::condition_variable changed_;
    int connections_ = 0;
    int closedByClient_ = 0;
    std::vector<ServedRequest> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace rz::test
