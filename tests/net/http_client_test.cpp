/*
 * Drives httpRequest against ScriptServer instances that script raw replies piece by piece. The
 * tests check the request lines and headers sent, body framing, keep-alive pooling and the retry
 * of a failed pooled exchange. They also cover redirect following and its limit, size and timeout
 * limits, connection errors, the product-domain address fallback and the cookie store. Every
 * fixture test first initialises the socket pool and cookie store and sets roomy timeouts, which
 * some tests shrink. Pool contents are checked through pooledSocketCount with the key keyOf
 * builds; the last test skips the fixture to see the client run with no pool.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/cookie_store.h"
#include "net/http_client.h"
#include "net/net_settings.h"
#include "net/script_server.h"
#include "net/socket_pool.h"
#include "support/recording_channel.h"

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::okReply;
using test::ScriptReply;
using test::ScriptServer;
using test::ServedRequest;
using test::statusReply;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        socket_pool_init();
        http_cookie_init();
        setNetTimeouts({2000ms, 2000ms, 30000ms});
    }
};

// Builds the pool key for the loopback host and this server's port, the key under which its
// connections are pooled.
std::string keyOf(const ScriptServer& server) {
    return poolKey("127.0.0.1", server.port());
}

TEST_F(HttpClientTest, NothingAfterTheHostRequestsTheRootPath) {
    ScriptServer server([](const ServedRequest&) { return okReply("hello"); });
    // An empty path after the host must be requested as "/", and the Host header carries the port.
    HttpResponse response = httpRequest(server.url(""));
    ASSERT_TRUE(response.ok) << response.errorText;
    EXPECT_EQ(response.body, "hello");
    EXPECT_EQ(response.errorClass, kHttpNoError);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine(), "GET / HTTP/1.1");
    EXPECT_EQ(requests[0].header("Host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(HttpClientTest, FormPostWithoutKeepAlive) {
    ScriptServer server([](const ServedRequest&) { return okReply("done"); });
    // Passes a cookie, a referer, keep-alive off and a form body. The body turns the request into
    // a POST, and keep-alive off makes it HTTP/1.0 with Connection: close.
    HttpResponse response = httpRequest(server.url("/report?v=1"), "sid=7", "http://ref.example/",
                                        false, 0, std::string_view("k=a+b%2Fc"));
    ASSERT_TRUE(response.ok) << response.errorText;
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine(), "POST /report?v=1 HTTP/1.0");
    EXPECT_EQ(requests[0].header("Connection"), "close");
    EXPECT_EQ(requests[0].header("Cookie"), "sid=7");
    EXPECT_EQ(requests[0].header("Referer"), "http://ref.example/");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "k=a+b%2Fc");
    // Without keep-alive the client closes its side at once.
    EXPECT_TRUE(server.waitForClientCloses(1, 5s));
}

TEST_F(HttpClientTest, ChunkedBodyAcrossPacketBoundaries) {
    ScriptServer server([](const ServedRequest&) {
        ScriptReply reply;
        // The pieces split a header name, the chunk data and the size line itself. "1" then "0"
        // make the size 0x10, the 16 bytes 0123456789abcdef, and the final CR LF arrives alone.
        reply.pieces = {"HTTP/1.1 200 OK\r\nTransfer-",
                        "Encoding: chunked\r\n\r\n5\r\nhel",
                        "lo\r\n1",
                        "0\r\n0123456789abcdef\r",
                        "\n0\r\n",
                        "\r\n"};
        return reply;
    });
    HttpResponse first = httpRequest(server.url("/a"));
    ASSERT_TRUE(first.ok) << first.errorText;
    EXPECT_EQ(first.body, "hello0123456789abcdef");
    // The same reply on the same single connection shows the chunked read left the socket
    // positioned for reuse.
    HttpResponse second = httpRequest(server.url("/b"));
    EXPECT_EQ(second.body, "hello0123456789abcdef");
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(HttpClientTest, InterimContinueIsSkipped) {
    ScriptServer server([](const ServedRequest&) {
        ScriptReply reply;
        // The interim answer and the real one arrive as separate pieces, and only the 200's body
        // counts.
        reply.pieces = {"HTTP/1.1 100 Continue\r\n\r\n",
                        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"};
        return reply;
    });
    EXPECT_EQ(httpRequest(server.url("/")).body, "ok");
}

TEST_F(HttpClientTest, KeepAliveReusesOneConnection) {
    // Echoing the request line lets each reply show which request it answers.
    ScriptServer server([](const ServedRequest& r) { return okReply(r.requestLine()); });
    for (const char* path : {"/1", "/2", "/3"}) {
        HttpResponse response = httpRequest(server.url(path));
        EXPECT_EQ(response.body, std::string("GET ") + path + " HTTP/1.1");
    }
    EXPECT_EQ(server.connectionCount(), 1);
    for (const ServedRequest& r : server.requests()) {
        EXPECT_EQ(r.connection, 1);
        EXPECT_EQ(r.header("Connection"), "keep-alive");
    }
    // After the last exchange, the one socket is back in the pool.
    EXPECT_EQ(pooledSocketCount(keyOf(server)), 1u);
}

TEST_F(HttpClientTest, ConnectionCloseFromTheServerClosesIt) {
    ScriptServer server([](const ServedRequest&) { return okReply("x", "Connection: close\r\n"); });
    EXPECT_TRUE(httpRequest(server.url("/1")).ok);
    // The server's Connection: close makes the client close its end and pool nothing, so the next
    // request needs connection 2.
    EXPECT_TRUE(server.waitForClientCloses(1, 5s));
    EXPECT_EQ(pooledSocketCount(keyOf(server)), 0u);
    EXPECT_TRUE(httpRequest(server.url("/2")).ok);
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(HttpClientTest, FailedKeepAliveExchangeIsRetriedOnAFreshConnection) {
    ScriptServer server([](const ServedRequest& r) {
        // Only the second request on the first connection is dropped, so a pooled connection fails
        // in the middle of an exchange.
        if (r.connection == 1 && r.requestLine() == "GET /2 HTTP/1.1") {
            ScriptReply dropped;  // reads the request, then hangs up without a word
            dropped.after = ScriptReply::After::Close;
            return dropped;
        }
        return okReply("fine");
    });
    ASSERT_TRUE(httpRequest(server.url("/1")).ok);
    HttpResponse response = httpRequest(server.url("/2"));
    ASSERT_TRUE(response.ok) << response.errorText;
    EXPECT_EQ(response.body, "fine");
    auto requests = server.requests();
    // Three requests are recorded: /1, the dropped /2, and its retry. The retry went out on a new
    // connection as HTTP/1.0 with Connection: close.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].connection, 2);
    EXPECT_EQ(requests[2].requestLine(), "GET /2 HTTP/1.0");
    EXPECT_EQ(requests[2].header("Connection"), "close");
}

TEST_F(HttpClientTest, IdleConnectionClosedByTheServerIsNotReused) {
    ScriptServer server([](const ServedRequest& r) {
        ScriptReply reply = okReply("x");
        if (r.connection == 1)
            reply.after = ScriptReply::After::Close;
        return reply;
    });
    ASSERT_TRUE(httpRequest(server.url("/1")).ok);
    // Right after the reply, the connection the server is closing still counts as pooled.
    EXPECT_EQ(pooledSocketCount(keyOf(server)), 1u);
    std::this_thread::sleep_for(100ms);  // the server's close reaches the client
    ASSERT_TRUE(httpRequest(server.url("/2")).ok);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);  // no failed attempt on the dead connection
    // HTTP/1.1 shows this was a normal keep-alive request, not the HTTP/1.0 form a retry uses.
    EXPECT_EQ(requests[1].requestLine(), "GET /2 HTTP/1.1");
}

TEST_F(HttpClientTest, RedirectsFollowTheLocationRules) {
    ScriptServer server([](const ServedRequest& r) {
        std::string line = r.requestLine();
        // A POST to /a/c is sent to the relative "d", which resolves against /a/ to /a/d, and that
        // moves on to the absolute /b.
        if (line.rfind("POST /a/c ", 0) == 0)
            return statusReply("HTTP/1.1 302 Found", "Location: d\r\n");
        if (line.rfind("GET /a/d ", 0) == 0) {
            return statusReply("HTTP/1.0 301 Moved Permanently", "Location: /b\r\n");
        }
        return okReply("landed");
    });
    // Sent as a POST without keep-alive, carrying a cookie, a referer and a form body.
    HttpResponse response = httpRequest(server.url("/a/c"), "sid=1", "http://ref.example/", false,
                                        0, std::string_view("form=1"));
    ASSERT_TRUE(response.ok) << response.errorText;
    EXPECT_EQ(response.body, "landed");
    EXPECT_EQ(response.finalUrl, server.url("/b"));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Followed as keep-alive GETs without the form, cookie and referer kept.
    EXPECT_EQ(requests[1].requestLine(), "GET /a/d HTTP/1.1");
    EXPECT_EQ(requests[2].requestLine(), "GET /b HTTP/1.1");
    EXPECT_EQ(requests[2].body, "");
    EXPECT_EQ(requests[2].header("Cookie"), "sid=1");
    EXPECT_EQ(requests[2].header("Referer"), "http://ref.example/");
}

TEST_F(HttpClientTest, EightRedirectsAreFollowedAndTheNinthEndsTheRequest) {
    ScriptServer server([](const ServedRequest& r) {
        // "/r/N" leads to "/r/N+1"; "/r/8" answers only on the first server.
        std::string line = r.requestLine();
        // stoi stops at the space before HTTP/1.1, so this reads only the number after "/r/".
        int n = std::stoi(line.substr(line.find("/r/") + 3));
        return statusReply("HTTP/1.1 302 Found", "Location: /r/" + std::to_string(n + 1) + "\r\n");
    });
    // Requests /r/0 to /r/8 make nine. The redirect /r/8 answers with would be the ninth, and the
    // limit refuses it, so at most eight redirects are followed.
    HttpResponse endless = httpRequest(server.url("/r/0"));
    EXPECT_FALSE(endless.ok);
    EXPECT_EQ(endless.errorClass, kHttpExchangeFailed);
    EXPECT_EQ(endless.errorText, "HTTP连继跳转已超过允许的次数。");
    EXPECT_EQ(server.requests().size(), 9u);  // and no retry after the limit

    ScriptServer landing([](const ServedRequest& r) {
        std::string line = r.requestLine();
        int n = std::stoi(line.substr(line.find("/r/") + 3));
        if (n == 8)
            return okReply("eight");
        return statusReply("HTTP/1.1 302 Found", "Location: /r/" + std::to_string(n + 1) + "\r\n");
    });
    HttpResponse eight = httpRequest(landing.url("/r/0"));
    EXPECT_TRUE(eight.ok) << eight.errorText;
    EXPECT_EQ(eight.body, "eight");
    // Landing at /r/8 after exactly eight redirects succeeds, which pins the limit at eight.
    EXPECT_EQ(eight.finalUrl, landing.url("/r/8"));
}

TEST_F(HttpClientTest, AnnouncedBodyOverTenMebibytesIsRefusedBeforeReading) {
    ScriptServer server([](const ServedRequest&) {
        ScriptReply reply;
        // 10485761 is one byte over 10 MiB (10485760).
        reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 10485761\r\n\r\n"};
        reply.after = ScriptReply::After::Hang;  // the body never comes
        return reply;
    });
    // The refusal text shows the client gave up on the head alone. It did not wait out the 2 s
    // receive timeout for a body that never comes.
    HttpResponse response = httpRequest(server.url("/big"), {}, {}, false);
    EXPECT_EQ(response.errorClass, kHttpExchangeFailed);
    EXPECT_EQ(response.errorText, "header.contentLength: 10485761, 大于10M");
}

TEST_F(HttpClientTest, BodyLongerThanAnnouncedFailsOrIsNotKept) {
    ScriptServer server([](const ServedRequest& r) {
        ScriptReply reply;
        if (r.requestLine().rfind("GET /together", 0) == 0) {
            // The surplus arrives in the same piece as the body, so it is seen during the read and
            // the exchange fails.
            reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"};
        } else if (r.requestLine().rfind("GET /later", 0) == 0) {
            reply.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", "def"};
        } else {
            reply = okReply("clean");
        }
        return reply;
    });
    HttpResponse together = httpRequest(server.url("/together"), {}, {}, false);
    EXPECT_EQ(together.errorText, "读取的数据大小:6, http header 返回的 Content-Length:3");

    // The surplus arrives after the body was complete: the answer stands, but
    // the connection it polluted is not used again.
    EXPECT_EQ(httpRequest(server.url("/later")).body, "abc");
    // Gives the late surplus time to reach the client before the next request takes a pooled
    // connection.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(httpRequest(server.url("/next")).body, "clean");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Three requests in all mean /together, sent without keep-alive, was not retried. The
    // differing connection numbers show /next did not reuse the polluted socket.
    EXPECT_NE(requests[2].connection, requests[1].connection);
}

TEST_F(HttpClientTest, SilentServerCostsTheReceiveTimeoutPerAttempt) {
    // Only the receive timeout is short here, at 200 ms.
    setNetTimeouts({2000ms, 200ms, 30000ms});
    ScriptServer server([](const ServedRequest&) {
        ScriptReply silent;
        silent.after = ScriptReply::After::Hang;
        return silent;
    });
    HttpResponse response = httpRequest(server.url("/"));
    EXPECT_EQ(response.errorClass, kHttpExchangeFailed);
    // errno 11 is EAGAIN on Linux, the value a receive that timed out leaves.
    EXPECT_EQ(response.errorText, "读取 HTTP Head 时出错: 已读取:0, ret:-1, errno:11");
    EXPECT_EQ(server.requests().size(), 2u);  // the keep-alive attempt and its retry
}

TEST_F(HttpClientTest, TricklingServerIsCutOffAtTheExchangeDeadline) {
    // The exchange deadline is 300 ms, while the gaps of about 30 ms stay far under the 2 s
    // receive timeout. Only the overall deadline can end this reply, whose 20 bytes would take
    // about 600 ms.
    setNetTimeouts({2000ms, 2000ms, 300ms});
    ScriptServer server([](const ServedRequest&) {
        ScriptReply reply;
        reply.pieces.push_back("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
        for (int i = 0; i < 20; ++i)
            reply.pieces.push_back("x");  // 30 ms apart
        return reply;
    });
    HttpResponse response = httpRequest(server.url("/"), {}, {}, false);
    EXPECT_EQ(response.errorClass, kHttpExchangeFailed);
    // Only the prefix is compared, because how many bytes arrive before the deadline varies.
    EXPECT_EQ(response.errorText.rfind("读取失败3: body大小:100, ", 0), 0u) << response.errorText;
}

TEST_F(HttpClientTest, RequestsThatCannotBeMade) {
    // Binding to port 0 lets the system pick a free port, and closing it without listening leaves
    // a port that refuses connections.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);  // nobody listens there now
    std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    // Each URL fails before any request is sent. The cases are an unsupported scheme, an empty
    // host, a name under the reserved .invalid domain that cannot resolve, and a refused connect,
    // whose 111 is ECONNREFUSED on Linux.
    struct Case {
        std::string url;
        std::string text;
    } cases[] = {
        {"ftp://example.com/", "网址不符合规范"},
        {"http:///nohost", "域名 = null"},
        {"http://no-such-host.invalid/", "无法解析域名: no-such-host.invalid"},
        {refused, "使用非阻塞方式连接发生错误，错误码:111"},
    };
    for (const Case& c : cases) {
        HttpResponse response = httpRequest(c.url);
        EXPECT_FALSE(response.ok);
        EXPECT_EQ(response.errorClass, kHttpRequestNotMade) << c.url;
        EXPECT_EQ(response.errorText, c.text);
    }
}

TEST_F(HttpClientTest, ConnectThatNeverCompletesTimesOut) {
    // Only the connect timeout is short, at 200 ms.
    setNetTimeouts({200ms, 2000ms, 30000ms});
    // A listener whose queue is full drops further connection attempts unanswered.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    // Four pending connects that are never accepted fill the backlog of 0.
    for (int i = 0; i < 4; ++i) {
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    // Lets the filler handshakes settle before the real attempt, which then has to wait out the
    // connect timeout.
    std::this_thread::sleep_for(50ms);
    HttpResponse response =
        httpRequest("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    EXPECT_EQ(response.errorClass, kHttpRequestNotMade);
    EXPECT_EQ(response.errorText, "使用非阻塞方式连接超时。");
    for (int filler : fillers)
        ::close(filler);
    ::close(listener);
}

TEST_F(HttpClientTest, ProductDomainFallsBackToItsFixedAddress) {
    ScriptServer server([](const ServedRequest&) { return okReply("via fallback"); });
    std::string url = "http://www.product.invalid:" + std::to_string(server.port()) + "/";
    // Without a fallback the name does not resolve, like any .invalid host.
    EXPECT_EQ(httpRequest(url).errorText, "无法解析域名: www.product.invalid");

    setProductDomainFallback({"product.invalid", "127.0.0.1"});
    HttpResponse response = httpRequest(url);
    EXPECT_EQ(response.body, "via fallback");
    EXPECT_EQ(server.requests().at(0).header("Host"),
              "www.product.invalid:" + std::to_string(server.port()));
    // A host outside that domain still gets no fallback.
    EXPECT_EQ(httpRequest("http://www.other.invalid/").errorText,
              "无法解析域名: www.other.invalid");
}

TEST_F(HttpClientTest, CookiesFromResponsesAreStoredAndSentBack) {
    ScriptServer server([](const ServedRequest& r) {
        if (r.requestLine().rfind("GET /login", 0) == 0) {
            // Sets two cookies: sid with Path=/ and pref with no path. By the cookie rules pref
            // takes /login as its default path from /login/form, so it matches /login/x but not
            // /home.
            return statusReply("HTTP/1.1 302 Found",
                               "Set-Cookie: sid=42; Path=/\r\nSet-Cookie: pref=gbk\r\n"
                               "Location: /home\r\n");
        }
        return okReply("home");
    });
    ASSERT_TRUE(httpRequest(server.url("/login/form")).ok);
    // pref comes first, as the cookie with the longer path.
    EXPECT_EQ(cookieHeader(server.url("/login/x")), "pref=gbk; sid=42");
    std::string cookie = cookieHeader(server.url("/home"));
    EXPECT_EQ(cookie, "sid=42");
    // The caller reads the header from the store and passes it in; the server sees exactly that
    // value.
    ASSERT_TRUE(httpRequest(server.url("/home"), cookie).ok);
    EXPECT_EQ(server.requests().back().header("Cookie"), "sid=42");
}

TEST_F(HttpClientTest, CallersOnSeveralThreadsShareThePoolAndTheCookies) {
    ScriptServer server([](const ServedRequest& r) {
        // Every reply sets a cookie, so the threads write to the shared cookie store while also
        // reading it for their next request.
        return okReply(r.requestLine(),
                       "Set-Cookie: last=" + std::to_string(r.connection) + "\r\n");
    });
    constexpr int kThreads = 4;
    constexpr int kEach = 6;
    std::atomic<int> right{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string path = "/" + std::to_string(t) + "/" + std::to_string(i);
                HttpResponse response =
                    httpRequest(server.url(path), cookieHeader(server.url("/")));
                if (response.body == "GET " + path + " HTTP/1.1")
                    ++right;
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(right, kThreads * kEach);
    // Connections were handed from one exchange to the next, never shared.
    EXPECT_LE(server.connectionCount(), kThreads);
    // No more sockets are pooled than there were threads that could each hold one at a time.
    EXPECT_LE(pooledSocketCount(keyOf(server)), static_cast<size_t>(kThreads));
}

// Skips the fixture, so this test makes no socket_pool_init call of its own.
TEST(HttpClientWithoutPool, SaysSoAndStillWorks) {
    ScriptServer server([](const ServedRequest&) { return okReply("ok"); });
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
    HttpResponse response = httpRequest(server.url("/"));
    EXPECT_EQ(response.body, "ok");
    // One request logs the missing-pool line twice, yet the body still arrives.
    EXPECT_EQ(channel.logs(),
              (std::vector<std::string>{"map == null, 因没有调用 socket_pool_init()",
                                        "map == null, 因没有调用 socket_pool_init()"}));
}

}  // namespace
}  // namespace rz
