#pragma once
// The process-wide cookie store: domain -> path -> name -> cookie, created once
// at start-up by `http_cookie_init` and guarded by one lock of its own.

#include <optional>
#include <string>
#include <string_view>

namespace rz {

// What one Set-Cookie value says. Pure parsing, no store involved.
struct SetCookieParts {
    std::string name;
    std::string value;
    std::optional<std::string> domain;  // ".example.com", lower case
    std::optional<std::string> path;    // "/a" ("/" stays "/")
    bool secure = false;
};

inline constexpr size_t kMaxCookieValueBytes = 4096;

// nullopt when the value has no name=value part, an empty name, a control
// byte in the name or value, or a value longer than kMaxCookieValueBytes.
std::optional<SetCookieParts> parseSetCookie(std::string_view setCookieValue);

// Creates the store; later calls do nothing.
void http_cookie_init();
bool cookieStoreReady();

// Stores (or replaces) the cookie of one Set-Cookie value received for
// `requestUrl`. A Domain that does not cover the request's host is refused.
void storeCookie(std::string_view requestUrl, std::string_view setCookieValue);

// The value of the "Cookie:" request header for `requestUrl` ("a=1; b=2"), from
// the cookies of its host's domain and of every parent domain whose path
// covers the request's path; "" when there are none.
std::string cookieHeader(std::string_view requestUrl);

}  // namespace rz
