/*
 * Tests URL parsing, Location resolution, form URL encoding and decoding, and request-head
 * building. Table-driven cases and exact string comparisons pin each behaviour down. Each table
 * row runs under SCOPED_TRACE, so a failure names the input that caused it.
 */
#include <gtest/gtest.h>

#include "net/http_client.h"
#include "net/url.h"
#include "net/url_encoding.h"

namespace rz {
namespace {

struct UrlCase {
    const char* url;
    const char* host;
    const char* path;
    int port;
};

TEST(ParseUrl, ReadsHostPathAndPort) {
    // The rows expect the following: a missing path becomes "/", and a query with no path gets "/"
    // in front. A fragment is dropped, and an empty port after the colon falls back to the scheme
    // default. The scheme matches in any case while host and path keep theirs, a bracketed IPv6
    // host keeps its brackets, and an empty host is accepted.
    const UrlCase cases[] = {
        {"http://example.com", "example.com", "/", 80},
        {"http://example.com/", "example.com", "/", 80},
        {"https://example.com", "example.com", "/", 443},
        {"http://example.com:8080/a/c?x=1&y=/z", "example.com", "/a/c?x=1&y=/z", 8080},
        {"//example.com/p", "example.com", "/p", 80},
        {"http://example.com?q=1", "example.com", "/?q=1", 80},
        {"http://example.com/p#part", "example.com", "/p", 80},
        {"http://example.com:/p", "example.com", "/p", 80},
        {"HTTP://Example.com/P", "Example.com", "/P", 80},
        {"http://[::1]:81/", "[::1]", "/", 81},
        {"http:///p", "", "/p", 80},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        auto parts = parseUrl(c.url);
        // ASSERT returns from the whole test, so one failed parse ends the remaining rows too;
        // without it the field checks would dereference an empty result.
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->path, c.path);
        EXPECT_EQ(parts->port, c.port);
    }
}

TEST(ParseUrl, RefusesWhatCannotBeRequested) {
    // Each is expected to fail: another scheme, a missing "//", port 0 or above 65535, a non-digit
    // port, user info, a space, CR/LF in the path, and the empty string.
    for (const char* url :
         {"ftp://example.com/", "example.com/", "http:example.com", "http://example.com:0/",
          "http://example.com:65536/", "http://example.com:8o/", "http://user@example.com/",
          "http://example.com/a b", "http://example.com/\r\nX: y", ""}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(parseUrl(url));
    }
}

TEST(ResolveLocation, FollowsTheLocationRules) {
    struct Case {
        const char* request;
        const char* location;
        const char* target;
    } cases[] = {
        {"http://example.com:8080/a/c", "/b", "http://example.com:8080/b"},
        {"http://example.com:8080/a/c", "d", "http://example.com:8080/a/d"},
        {"http://example.com:8080/a/c", "http://other.org/x", "http://other.org/x"},
        {"http://example.com:8080/a/c", "https://other.org/x", "https://other.org/x"},
        {"http://example.com:8080/a/c", "//other.org/x", "http://other.org/x"},
        {"http://example.com", "d", "http://example.com/d"},
        {"http://example.com/a/c?next=/e/f", "d", "http://example.com/a/d"},
        {"http://example.com/a/c?x", "/b?y", "http://example.com/b?y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " + " + c.location);
        EXPECT_EQ(resolveLocation(c.request, c.location), c.target);
    }
}

TEST(UrlEncoding, EncodesFormValues) {
    // Space becomes '+', and '~' and '*' are escaped while '-', '.' and '_' stay; multibyte UTF-8
    // and raw bytes are escaped byte by byte with uppercase hex.
    EXPECT_EQ(urlEncode("a b/c"), "a+b%2Fc");
    EXPECT_EQ(urlEncode("Az09-._~*"), "Az09-._%7E%2A");
    EXPECT_EQ(urlEncode("图"), "%E5%9B%BE");
    EXPECT_EQ(urlEncode(std::string_view("\0\xff", 2)), "%00%FF");
}

TEST(UrlEncoding, DecodesInPlace) {
    struct Case {
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"a+b%2Fc", "a b/c"}, {"%e5%9B%bE", "图"}, {"100%", "100%"},
        {"%zz%4", "%zz%4"},   {"%%41", "%A"},      {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.encoded;
        urlDecode(text);
        EXPECT_EQ(text, c.decoded) << c.encoded;
    }
    // Round trip over all 256 byte values, NUL included, so encoding and decoding must be exact
    // inverses for arbitrary bytes.
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += static_cast<char>(b);
    std::string roundTrip = urlEncode(everyByte);
    urlDecode(roundTrip);
    EXPECT_EQ(roundTrip, everyByte);
}

TEST(RequestHead, GetWithKeepAliveInItsExactOrder) {
    auto url = parseUrl("http://example.com:8080/a?b=1");
    ASSERT_TRUE(url);
    // The whole head is compared, so header order and spelling are pinned; keep-alive true selects
    // HTTP/1.1 and Connection: keep-alive, and the cookie and referer arguments become Cookie and
    // Referer lines.
    EXPECT_EQ(buildRequestHead(*url, true, "s=1; t=2", "http://example.com/", std::nullopt),
              "GET /a?b=1 HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Accept-Language: zh-cn\r\n"
              "User-Agent: Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/72.0.3610.2\r\n"
              "Host: example.com:8080\r\n"
              "Referer: http://example.com/\r\n"
              "Connection: keep-alive\r\n"
              "Cookie: s=1; t=2\r\n"
              "\r\n");
}

TEST(RequestHead, HttpsWithoutPortGoesToPort80WithTheBareHost) {
    auto url = parseUrl("https://example.com");
    ASSERT_TRUE(url);
    // The expected connect port for an https URL without an explicit port is 80, and the Host line
    // carries the bare host with no port.
    EXPECT_EQ(connectPort(*url), 80);
    // With keep-alive false and a body, the head is a POST over HTTP/1.0 with a form Content-Type,
    // the body's length (3 for "k=v") and Connection: close; the body itself is not part of the
    // head.
    EXPECT_EQ(buildRequestHead(*url, false, {}, {}, std::string_view("k=v")),
              "POST / HTTP/1.0\r\n"
              "Accept: */*\r\n"
              "Accept-Language: zh-cn\r\n"
              "User-Agent: Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/72.0.3610.2\r\n"
              "Host: example.com\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 3\r\n"
              "Connection: close\r\n"
              "\r\n");
}

}  // namespace
}  // namespace rz
