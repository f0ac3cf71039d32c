/*
 * Drives one HTTP request from URL to result. runRequest loops over redirect hops and calls
 * exchangeOnce for each; exchangeOnce takes a pooled or new socket, sends the head from
 * buildRequestHead plus any form body, and hands the reply to readResponse. The body goes to the
 * caller's sink: a memory sink for httpRequest, or a FileSink for httpDownload, whose temporary
 * file replaces the target only after the whole exchange succeeds. Set-Cookie values of every
 * reply go to the cookie store when it is ready. A socket returns to the pool only when the reader
 * judges the connection reusable.
 */
#include "net/http_client.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "net/connect.h"
#include "net/cookie_store.h"
#include "net/net_settings.h"
#include "net/response_reader.h"
#include "net/socket_pool.h"
#include "services/atomic_file.h"

namespace rz {
namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/72.0.3610.2";

// The result of one hop: an error class and text, or a redirect with its resolved target.
// redirectLimitReached stops the fresh-connection retry, because a second try would hit the same
// limit.
struct Attempt {
    int errorClass = kHttpNoError;
    std::string errorText;
    bool redirect = false;
    bool redirectLimitReached = false;
    std::string target;
};

Attempt failure(int errorClass, std::string text) {
    Attempt attempt;
    attempt.errorClass = errorClass;
    attempt.errorText = std::move(text);
    return attempt;
}

// Everything a hop needs besides the URL. Every hop shares it unchanged, except formBody, which
// runRequest clears after a redirect. The views and the sink reference point into the caller's
// arguments, so an Exchange lives only within the httpRequest or httpDownload call that built it.
struct Exchange {
    std::string_view cookie;
    std::string_view referer;
    std::optional<std::string_view> formBody;
    BodySink& sink;
    BodyTexts texts;
    long long bodyLimit;
};

Attempt exchangeOnce(const std::string& url, const UrlParts& parts, bool keepAlive,
                     int redirectCount, const Exchange& exchange) {
    // Empties the sink first, so a retry or a redirect hop never appends to the body of an earlier
    // attempt; for FileSink this truncates the temporary file.
    if (!exchange.sink.restart())
        return failure(kHttpExchangeFailed, "fwrite() fail");
    // Pool entries are keyed by host and port, so a kept connection is reused only for the same
    // server.
    std::string key = poolKey(parts.host, parts.port);
    Socket socket;
    if (keepAlive) {
        if (auto pooled = takePooledSocket(key))
            socket = std::move(*pooled);
    }
    // A new connection is made when keep-alive is off or the pool had nothing under this key.
    if (!socket) {
        ConnectResult connected = connectToHost(parts.host, parts.port);
        if (!connected.socket)
            return failure(kHttpRequestNotMade, connected.errorText);
        socket = std::move(connected.socket);
    }

    NetTimeouts timeouts = netTimeouts();
    // Two deadlines apply: each send or receive waits at most sendReceive, and the whole exchange
    // must end by now plus exchange.
    SocketStream stream(socket.fd(), timeouts.sendReceive,
                        std::chrono::steady_clock::now() + timeouts.exchange);
    std::string request =
        buildRequestHead(parts, keepAlive, exchange.cookie, exchange.referer, exchange.formBody);
    // The head already ends with its blank line, so the form body follows it directly in the same
    // send.
    if (exchange.formBody)
        request.append(*exchange.formBody);
    if (!stream.sendAll(request))
        return failure(kHttpExchangeFailed, "socket send() failed");

    ResponseRules rules;
    rules.requestUrl = url;
    rules.keepAlive = keepAlive;
    rules.redirectCount = redirectCount;
    rules.bodyLimit = exchange.bodyLimit;
    rules.texts = exchange.texts;
    ResponseOutcome outcome = readResponse(stream, rules, exchange.sink);

    // Cookies count whatever the status, a redirect's above all (log-in pages).
    if (cookieStoreReady()) {
        for (const std::string& value : outcome.head.setCookies)
            storeCookie(url, value);
    }
    // The socket goes back to the pool only when the reader found the connection clean; otherwise
    // it is not pooled.
    if (outcome.connectionReusable)
        putPooledSocket(key, std::move(socket));

    Attempt attempt;
    switch (outcome.kind) {
        case ResponseOutcome::Kind::Body:
            break;
        case ResponseOutcome::Kind::Redirect:
            attempt.redirect = true;
            attempt.target = std::move(outcome.redirectTarget);
            break;
        case ResponseOutcome::Kind::Failed:
            attempt = failure(kHttpExchangeFailed, std::move(outcome.errorText));
            attempt.redirectLimitReached = outcome.redirectLimitReached;
            break;
    }
    return attempt;
}

// Runs one hop per iteration until a body, an error or the redirect limit ends the loop.
// readResponse checks the count against kMaxRedirects, which is why redirectCount is passed down
// on every hop. finalUrl is set before each hop, so it names the last address tried even on
// failure.
HttpResponse runRequest(std::string_view url, bool keepAlive, int redirectCount,
                        Exchange exchange) {
    HttpResponse response;
    std::string current(url);
    for (;;) {
        response.finalUrl = current;
        auto parts = parseUrl(current);
        if (!parts) {
            response.errorClass = kHttpRequestNotMade;
            response.errorText = "网址不符合规范";
            return response;
        }
        parts->port = connectPort(*parts);
        Attempt attempt = exchangeOnce(current, *parts, keepAlive, redirectCount, exchange);
        if (attempt.errorClass != kHttpNoError && keepAlive && !attempt.redirectLimitReached) {
            // A kept connection may have gone stale on the server's side: once
            // more on a fresh one, asking for nothing to be kept.
            attempt = exchangeOnce(current, *parts, false, redirectCount, exchange);
        }
        // A redirect turns a POST into a GET by dropping the form body, and asks for keep-alive on
        // the next hop even when the first request did not.
        if (attempt.redirect) {
            current = std::move(attempt.target);
            keepAlive = true;
            exchange.formBody.reset();
            ++redirectCount;
            continue;
        }
        response.errorClass = attempt.errorClass;
        response.errorText = std::move(attempt.errorText);
        response.ok = response.errorClass == kHttpNoError;
        return response;
    }
}

// Writes the body into a temporary file beside the target; the target is
// replaced only by `commit`.
class FileSink final : public BodySink {
public:
    // O_EXCL makes the open fail when a file already exists at the temporary path; opened() then
    // reports false and httpDownload gives up before connecting.
    explicit FileSink(const std::string& target)
        : target_(target), temporary_(temporaryPathBeside(target)) {
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    // A sink that was never committed removes its temporary file, so a failed download leaves the
    // target as it was.
    ~FileSink() {
        if (fd_ >= 0) {
            ::close(fd_);
            discardTemporaryFile(temporary_);
        }
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool opened() const { return fd_ >= 0; }

    bool restart() override {
        return fd_ >= 0 && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
    }

    // Writes until every byte is out. A short write continues with the rest and EINTR retries; any
    // other error, or a write of zero bytes, returns false.
    bool append(std::string_view bytes) override {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Called once, after a successful exchange. fd_ is cleared before the results are checked, so
    // the destructor neither closes the descriptor again nor removes a temporary file that
    // commitTemporaryFile has taken over.
    bool commit() {
        bool flushed = ::fsync(fd_) == 0;
        bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!flushed || !closed) {
            discardTemporaryFile(temporary_);
            return false;
        }
        return commitTemporaryFile(temporary_, target_);
    }

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace

int connectPort(const UrlParts& url) {
    return url.port == 443 ? 80 : url.port;
}

// The Host line names the port only when it is neither 80 nor 443: port 8080 gives "Host:
// example.com:8080". A form body, even an empty one, makes the request a POST whose Content-Length
// is the body's byte count. Keep-alive selects HTTP/1.1 with Connection: keep-alive, otherwise
// HTTP/1.0 with Connection: close.
std::string buildRequestHead(const UrlParts& url, bool keepAlive, std::string_view cookie,
                             std::string_view referer, std::optional<std::string_view> formBody) {
    int port = connectPort(url);
    std::string hostLine = "\r\nHost: " + url.host;
    if (port != 80 && port != 443)
        hostLine += ":" + std::to_string(port);

    std::string head = formBody ? "POST " : "GET ";
    head += url.path;
    head += keepAlive ? " HTTP/1.1" : " HTTP/1.0";
    head += "\r\nAccept: */*";
    head += "\r\nAccept-Language: zh-cn";
    head += "\r\nUser-Agent: ";
    head += kUserAgent;
    head += hostLine;
    if (!referer.empty()) {
        head += "\r\nReferer: ";
        head += referer;
    }
    if (formBody) {
        head += "\r\nContent-Type: application/x-www-form-urlencoded";
        head += "\r\nContent-Length: " + std::to_string(formBody->size());
    }
    head += keepAlive ? "\r\nConnection: keep-alive" : "\r\nConnection: close";
    if (!cookie.empty()) {
        head += "\r\nCookie: ";
        head += cookie;
    }
    // The blank line closes the head; the caller appends any body after it.
    head += "\r\n\r\n";
    return head;
}

HttpResponse httpRequest(std::string_view url, std::string_view cookie, std::string_view referer,
                         bool keepAlive, int redirectCount,
                         std::optional<std::string_view> formBody) {
    MemorySink sink;
    HttpResponse response =
        runRequest(url, keepAlive, redirectCount,
                   Exchange{cookie, referer, formBody, sink, BodyTexts::Memory, kMaxBodyBytes});
    // The body is handed over only on success; a failed request returns an empty body even if
    // bytes had arrived.
    if (response.ok)
        response.body = std::move(sink.body);
    return response;
}

HttpResponse httpDownload(std::string_view url, const std::string& filePath,
                          std::string_view cookie, std::string_view referer, bool keepAlive,
                          int redirectCount, std::optional<std::string_view> formBody) {
    FileSink sink(filePath);
    if (!sink.opened()) {
        // Checked before any connection: without a file there is nothing to fetch into.
        HttpResponse response;
        response.finalUrl = std::string(url);
        response.errorClass = kHttpRequestNotMade;
        response.errorText = "fopen() failed";
        return response;
    }
    HttpResponse response =
        runRequest(url, keepAlive, redirectCount,
                   Exchange{cookie, referer, formBody, sink, BodyTexts::File, kMaxDownloadBytes});
    // A body that arrived whole but could not be flushed, closed or moved into place still fails
    // the download.
    if (response.ok && !sink.commit()) {
        response.ok = false;
        response.errorClass = kHttpExchangeFailed;
        response.errorText = "fwrite() fail";
    }
    return response;
}

}  // namespace rz
