// Set-Cookie values come from any server the client talks to.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/cookie_store.h"
#include "net/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The function-local static runs http_cookie_init once per process, before the first input.
    static const bool started = (rz::http_cookie_init(), true);
    (void)started;
    std::string_view input(reinterpret_cast<const char*>(data), size);

    // Every parsed cookie must have a non-empty name, a value within the byte limit, a path that
    // starts with '/', and a domain of at least two characters that starts with '.'.
    if (auto parts = rz::parseSetCookie(input)) {
        if (parts->name.empty() || parts->value.size() > rz::kMaxCookieValueBytes)
            __builtin_trap();
        if (parts->path && (parts->path->empty() || parts->path->front() != '/'))
            __builtin_trap();
        if (parts->domain && (parts->domain->size() < 2 || parts->domain->front() != '.')) {
            __builtin_trap();
        }
    }

    // "request URL \n Set-Cookie value"; the fixed URL keeps some cookies landing.
    size_t newline = input.find('\n');
    // Without a newline the URL is empty and the whole input is the cookie value.
    std::string_view url = newline == std::string_view::npos ? "" : input.substr(0, newline);
    std::string_view value = newline == std::string_view::npos ? input : input.substr(newline + 1);
    rz::storeCookie("http://www.example.com/a/b", value);
    if (rz::parseUrl(url)) {
        rz::storeCookie(url, value);
        rz::cookieHeader(url);
    }
    for (const char* asked : {"http://x.www.example.com/a/b/c", "https://example.com/"}) {
        std::string header = rz::cookieHeader(asked);
        // A CR or LF in an outgoing Cookie header would split the request's header lines, so any
        // such byte stops the run.
        if (header.find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
