/*
 * Tests the cookie store. `storeCookie` files a Set-Cookie value under the domain and path taken
 * from the request address, and `cookieHeader` builds the Cookie header that an address would be
 * sent. Fixture tests call `http_cookie_init` in SetUp before using the store, while one test
 * checks the log messages written when it is not called. Messages go to a `RecordingChannel`,
 * installed for the scope of a test, so the exact log lines can be compared. `parseSetCookie` is
 * tested on its own for attribute parsing.
 */
#include <gtest/gtest.h>

#include "net/cookie_store.h"
#include "support/recording_channel.h"

namespace rz {
namespace {

class CookieStoreTest : public ::testing::Test {
protected:
    void SetUp() override { http_cookie_init(); }
};

TEST_F(CookieStoreTest, WithoutDomainOrPathTheRequestHostAndFolderApply) {
    // The default path is the folder of the address path, "/shop/cart". The "/a/b" in the query
    // string is ignored.
    storeCookie("http://www.example.com/shop/cart/view?x=/a/b", "sid=abc; HttpOnly");
    EXPECT_EQ(cookieHeader("http://www.example.com/shop/cart/other"), "sid=abc");
    EXPECT_EQ(cookieHeader("http://www.example.com/shop/cart"), "sid=abc");
    // Outside the folder, on another host of the domain, on a parent host.
    EXPECT_EQ(cookieHeader("http://www.example.com/shop/cartoon"), "");
    EXPECT_EQ(cookieHeader("http://www.example.com/"), "");
    // Without a Domain attribute, a sibling host or the parent domain does not get the cookie.
    EXPECT_EQ(cookieHeader("http://img.example.com/shop/cart/x"), "");
    EXPECT_EQ(cookieHeader("http://example.com/shop/cart/x"), "");
    // Subdomains of the host count as inside its domain.
    EXPECT_EQ(cookieHeader("http://a.www.example.com/shop/cart/x"), "sid=abc");
}

TEST_F(CookieStoreTest, DomainAndPathAttributesWidenTheCookie) {
    storeCookie("http://login.example.com/a/b/c", "user=li; Domain=.example.com; Path=/");
    storeCookie("http://login.example.com/a/b/c", "lang=zh; domain=example.com; path=/shop/");
    EXPECT_EQ(cookieHeader("http://www.example.com/index.html"), "user=li");
    // The expected order puts `lang=zh`, with the longer path, before `user=li`.
    EXPECT_EQ(cookieHeader("http://deep.img.example.com/shop"), "lang=zh; user=li");
    // Host names match without regard to case.
    EXPECT_EQ(cookieHeader("http://EXAMPLE.com/shop/x"), "lang=zh; user=li");
    EXPECT_EQ(cookieHeader("http://example.org/shop/x"), "");
}

TEST_F(CookieStoreTest, HostCookiesComeBeforeParentDomainCookies) {
    storeCookie("http://www.example.com/", "a=parent; Domain=example.com");
    storeCookie("http://www.example.com/", "a=host; Path=/");
    storeCookie("http://www.example.com/", "b=2");
    // Both `a` cookies are kept because their domains differ. The host cookies come first in the
    // order they were stored, then the parent-domain one.
    EXPECT_EQ(cookieHeader("http://www.example.com/x"), "a=host; b=2; a=parent");
}

TEST_F(CookieStoreTest, SameDomainPathAndNameReplaces) {
    storeCookie("http://example.com/", "n=1");
    storeCookie("http://example.com/", "n=2; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
    // Name, domain and path decide replacement, so the second value takes the slot even though its
    // Expires date is in the past.
    EXPECT_EQ(cookieHeader("http://example.com/"), "n=2");
}

TEST_F(CookieStoreTest, SecureCookiesGoToHttpsAddressesOnly) {
    storeCookie("https://example.com/", "t=1; Secure");
    EXPECT_EQ(cookieHeader("http://example.com/"), "");
    EXPECT_EQ(cookieHeader("https://example.com/"), "t=1");
}

TEST_F(CookieStoreTest, RefusesCookiesForOtherSitesAndMalformedValues) {
    // Refused: a domain the host is not inside, bare top-level domains, a value without "=", an
    // empty name and a control character.
    for (const char* value : {"x=1; Domain=evil.org", "x=1; Domain=com", "x=1; Domain=.com",
                              "noequals", "=1", "x=1\x01"}) {
        storeCookie("http://www.example.com/", value);
    }
    storeCookie("http://www.example.com/", "big=" + std::string(kMaxCookieValueBytes + 1, 'v'));
    EXPECT_EQ(cookieHeader("http://www.example.com/"), "");
    EXPECT_EQ(cookieHeader("http://evil.org/"), "");
    EXPECT_EQ(cookieHeader("http://x.com/"), "");

    storeCookie("http://www.example.com/", "ok=" + std::string(kMaxCookieValueBytes, 'v'));
    // "ok=" adds 3 bytes, so a value of exactly the limit is accepted whole.
    EXPECT_EQ(cookieHeader("http://www.example.com/").size(), 3 + kMaxCookieValueBytes);
}

TEST_F(CookieStoreTest, NumericHostsGetNoParentDomains) {
    storeCookie("http://127.0.0.1:8080/", "n=1");
    storeCookie("http://127.0.0.1:8080/", "m=1; Domain=0.0.1");
    // The port plays no part in matching. The Domain attribute on a numeric host is refused.
    EXPECT_EQ(cookieHeader("http://127.0.0.1/"), "n=1");
}

TEST_F(CookieStoreTest, UnreadableAddressesAreLogged) {
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
    storeCookie("example.com/a", "x=1");
    storeCookie("example.com/a", "x=1; Domain=example.com");
    EXPECT_EQ(cookieHeader("example.com/a"), "");
    // The three calls, all on addresses with no scheme, log exactly these three messages in this
    // order.
    EXPECT_EQ(channel.logs(),
              (std::vector<std::string>{"url 格式不正确@getDomain", "url 格式不正确@getPath",
                                        "url 格式不正确@getRootDomain-2"}));
}

TEST(CookieStoreNotStarted, SaysSoInTheLog) {
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
    storeCookie("http://example.com/", "x=1");
    EXPECT_EQ(cookieHeader("http://example.com/"), "");
    EXPECT_EQ(channel.logs(),
              (std::vector<std::string>{"没有调用 http_cookie_init()",
                                        "domainMap == null, 因没有调用: http_cookie_init()"}));
}

TEST(ParseSetCookie, ReadsTheAttributes) {
    // Spaces around the name and value are trimmed, and only the first "=" splits them. The
    // trailing slash is dropped from the path, the leading dots collapse to one, the domain is
    // lowercased, and attribute names match regardless of case.
    auto parts = parseSetCookie(" id = a=b ; PATH=/x/ ; Domain=..Example.COM; secure; Max-Age=5");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->name, "id");
    EXPECT_EQ(parts->value, "a=b");
    EXPECT_EQ(parts->path, "/x");
    EXPECT_EQ(parts->domain, ".example.com");
    EXPECT_TRUE(parts->secure);

    // An empty value is allowed. The later "Path=relative" does not start with "/", so the first
    // path stays, and no Domain leaves `domain` empty.
    auto root = parseSetCookie("k=; Path=/; Path=relative");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->value, "");
    EXPECT_EQ(root->path, "/");
    EXPECT_FALSE(root->domain);
}

}  // namespace
}  // namespace rz
