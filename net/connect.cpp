/*
 * Opens a TCP connection to a host and port. connectToHost strips the brackets from an IPv6
 * literal and resolves the name. If that fails and the host lies inside the configured fallback
 * domain, it resolves the fallback numeric address instead. It then tries the addresses in order
 * with connectOne under one shared deadline. connectOne connects without blocking, waits with
 * poll, returns the socket to blocking mode and sets the send and receive timeouts. Every failure
 * comes back as text in ConnectResult.
 */
#include "net/connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <memory>

#include "net/net_settings.h"
#include "services/ascii_text.h"

namespace rz {
namespace {

using Clock = std::chrono::steady_clock;

// freeaddrinfo runs on every return path once the list is owned.
struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// The port goes to getaddrinfo as a decimal service string. numericOnly forbids a name lookup, so
// the fallback address must be literal. Any error gives null.
AddressList resolve(const std::string& host, int port, bool numericOnly) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0)
        return nullptr;
    return AddressList(list);
}

// The comparison ignores case. A host matches the domain itself or ends in "." followed by it:
// "img.example.com" is inside "example.com", but "badexample.com" is not, because the byte before
// the suffix is not a dot. An empty domain matches nothing.
bool insideDomain(const std::string& host, const std::string& domain) {
    if (domain.empty())
        return false;
    std::string h = lowerAscii(host);
    std::string d = lowerAscii(domain);
    if (h == d)
        return true;
    return h.size() > d.size() && h.compare(h.size() - d.size(), d.size(), d) == 0 &&
           h[h.size() - d.size() - 1] == '.';
}

bool setBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    // Only the O_NONBLOCK bit changes; the other file status flags are kept.
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Splits milliseconds into seconds and microseconds: 2500 ms becomes 2 s and 500000 µs. Failures
// of setsockopt are not reported.
void setTimeouts(int fd, std::chrono::milliseconds each) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(each.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((each.count() % 1000) * 1000);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// One address; the deadline is shared by every address of the host.
ConnectResult connectOne(const addrinfo& address, Clock::time_point deadline,
                         std::chrono::milliseconds sendReceive) {
    ConnectResult result;
    Socket socket(
        ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
    if (!socket) {
        result.errorText = "INVALID_SOCKET";
        return result;
    }
    // If non-blocking mode cannot be set, a plain blocking connect is made and the deadline does
    // not bound it.
    if (!setBlocking(socket.fd(), false)) {
        if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) != 0) {
            result.errorText = "socket bio connect() failed";
            return result;
        }
    } else if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS means the non-blocking connect has started; any other error ends this
        // address at once.
        if (errno != EINPROGRESS) {
            result.errorText = formatText("使用非阻塞方式连接发生错误，错误码:%d", errno);
            return result;
        }
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Time already spent is clamped to 0, because a negative timeout would make poll wait
            // without end.
            if (left.count() < 0)
                left = std::chrono::milliseconds(0);
            pollfd p{socket.fd(), POLLOUT, 0};
            int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            // An interrupted poll is retried with the time recomputed from the deadline.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                result.errorText = "使用非阻塞方式连接超时。";
                return result;
            }
            // When poll fails, errno is the cause. Otherwise SO_ERROR gives the result of the
            // connect itself.
            int code = ready < 0 ? errno : 0;
            if (code == 0) {
                socklen_t length = sizeof code;
                if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &code, &length) != 0) {
                    code = errno;
                }
            }
            if (code != 0) {
                result.errorText = formatText("使用非阻塞方式连接发生错误，错误码:%d", code);
                return result;
            }
            break;
        }
        // Blocking mode comes back before the timeouts are set, so later sends and receives wait
        // at most those timeouts.
        if (!setBlocking(socket.fd(), true)) {
            result.errorText = formatText("将socket重置为阻塞模式出错, 错误码:%d\n", errno);
            return result;
        }
    }
    setTimeouts(socket.fd(), sendReceive);
    result.socket = std::move(socket);
    return result;
}

}  // namespace

ConnectResult connectToHost(const std::string& host, int port) {
    ConnectResult result;
    if (host.empty()) {
        result.errorText = "域名 = null";
        return result;
    }
    std::string name = host;
    // "[::1]" becomes "::1", the form getaddrinfo takes.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    AddressList addresses = resolve(name, port, false);
    if (!addresses) {
        ProductDomainFallback fallback = productDomainFallback();
        if (!fallback.address.empty() && insideDomain(name, fallback.domain)) {
            addresses = resolve(fallback.address, port, true);
        }
    }
    if (!addresses) {
        result.errorText = "无法解析域名: " + host;
        return result;
    }
    NetTimeouts timeouts = netTimeouts();
    // The deadline is computed once, so all addresses together get one connect timeout.
    auto deadline = Clock::now() + timeouts.connect;
    // A name may stand for several addresses (IPv6 and IPv4); the first that
    // answers wins, and the last failure is the one reported.
    for (const addrinfo* a = addresses.get(); a; a = a->ai_next) {
        result = connectOne(*a, deadline, timeouts.sendReceive);
        // The loop stops at the first socket or once time is up; otherwise result keeps the last
        // failure.
        if (result.socket || Clock::now() >= deadline)
            break;
    }
    return result;
}

}  // namespace rz
