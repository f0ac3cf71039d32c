#pragma once
// The HTTP/1.1 client the reports travel through: plain TCP, GET or form POST,
// up to 8 redirects, bodies of at most 10 MiB, keep-alive connections from the
// pool with one retry on a fresh connection when a kept one fails.
//
// Runs on the caller's thread and blocks it for at most the configured
// timeouts; call `socket_pool_init` (and `http_cookie_init`, for cookies)
// once before.

#include <optional>
#include <string>
#include <string_view>

#include "net/url.h"

namespace rz {

enum HttpErrorClass {
    kHttpNoError = 0,
    kHttpRequestNotMade = 1,  // bad address, name resolution, connection
    kHttpExchangeFailed = 2,  // protocol, size or status errors
};

struct HttpResponse {
    bool ok = false;
    std::string body;      // zero-terminated, as every std::string
    std::string finalUrl;  // the address answered last, after redirects
    int errorClass = kHttpNoError;
    std::string errorText;
};

// `cookie`: the Cookie header's value (see `cookieHeader`), "" for none;
// `referer`: "" for none; `formBody`: makes the request a form POST.
HttpResponse httpRequest(std::string_view url, std::string_view cookie = {},
                         std::string_view referer = {}, bool keepAlive = true,
                         int redirectCount = 0,
                         std::optional<std::string_view> formBody = std::nullopt);

// Largest file `httpDownload` accepts.
inline constexpr long long kMaxDownloadBytes = 64LL * 1024 * 1024;

// The same exchange with the body written to `filePath` (the response's body
// stays empty). The file is replaced only when the whole body has arrived; a
// failed download leaves no partial file and an older file untouched.
HttpResponse httpDownload(std::string_view url, const std::string& filePath,
                          std::string_view cookie = {}, std::string_view referer = {},
                          bool keepAlive = true, int redirectCount = 0,
                          std::optional<std::string_view> formBody = std::nullopt);

// The request head exactly as it is sent; `url.port` is the port connected to.
std::string buildRequestHead(const UrlParts& url, bool keepAlive, std::string_view cookie,
                             std::string_view referer, std::optional<std::string_view> formBody);

// The port a URL is connected to: plain HTTP only, so 443 becomes 80.
int connectPort(const UrlParts& url);

}  // namespace rz
