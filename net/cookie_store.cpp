/*
 * Keeps cookies in memory for the life of the process and builds the Cookie header for a request.
 * parseSetCookie splits a Set-Cookie value into name, value, path, domain and secure flag.
 * storeCookie checks the domain against the request host and files the cookie by domain, then
 * path, then name. cookieHeader gathers the cookies whose domain and path cover a request URL.
 * http_cookie_init creates the one shared store behind an atomic pointer, each map access holds
 * its mutex, and before init both calls log and do nothing.
 */
#include "net/cookie_store.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

#include "net/url.h"
#include "services/ascii_text.h"
#include "services/user_channel.h"

namespace rz {
namespace {

struct Cookie {
    std::string value;
    bool secure = false;
};

using NameMap = std::map<std::string, Cookie>;
using PathMap = std::map<std::string, NameMap>;

// A server that sends a fresh cookie with every response must not grow the
// store without end.
constexpr size_t kMaxStoredCookies = 1000;

// Domains are keyed with a leading dot. count is the total over all maps and is checked against
// kMaxStoredCookies.
struct CookieStore {
    std::mutex lock;
    std::map<std::string, PathMap> domains;
    size_t count = 0;
};

// Never destroyed: report threads may still be running while the process exits.
std::atomic<CookieStore*> theStore{nullptr};

bool hasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f;
    });
}

// Only the text side is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && lowerAscii(text.substr(0, prefix.size())) == prefix;
}

// A bracketed host counts as an IPv6 literal, and digits and dots as IPv4. An empty host is
// neither.
bool isNumericHost(std::string_view host) {
    if (!host.empty() && host.front() == '[')
        return true;
    return !host.empty() && std::all_of(host.begin(), host.end(),
                                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// A cookie may name the request's own host or a parent domain of it, but never
// a bare top-level name or an unrelated site.
bool domainCovers(const std::string& domain, const std::string& host) {
    std::string_view bare = std::string_view(domain).substr(1);
    if (bare == host)
        return true;
    if (isNumericHost(host) || bare.find('.') == std::string_view::npos)
        return false;
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0;
}

bool pathCovers(const std::string& cookiePath, std::string_view requestPath) {
    if (cookiePath == "/")
        return true;
    // The match must end at a '/' boundary: "/a" covers "/a" and "/a/b" but not "/ab".
    if (requestPath.substr(0, cookiePath.size()) != cookiePath)
        return false;
    return requestPath.size() == cookiePath.size() || requestPath[cookiePath.size()] == '/';
}

std::string_view pathWithoutQuery(std::string_view path) {
    return path.substr(0, path.find('?'));
}

// The default path of a cookie: the request path up to its last "/".
std::string defaultPath(std::string_view requestPath) {
    std::string_view path = pathWithoutQuery(requestPath);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

// Logs the given text when http_cookie_init has not run yet.
CookieStore* readyStore(const char* notReadyText) {
    CookieStore* store = theStore.load(std::memory_order_acquire);
    if (!store)
        logInfo(notReadyText);
    return store;
}

}  // namespace

std::optional<SetCookieParts> parseSetCookie(std::string_view setCookieValue) {
    size_t semicolon = setCookieValue.find(';');
    // Only the part before the first ';' is the name and value; without '=' there is no cookie.
    std::string_view pair = trimBlanks(setCookieValue.substr(0, semicolon));
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    SetCookieParts parts;
    std::string_view name = trimBlanks(pair.substr(0, equals));
    std::string_view value = trimBlanks(pair.substr(equals + 1));
    if (name.empty() || name.size() > kMaxCookieValueBytes || value.size() > kMaxCookieValueBytes ||
        hasControlByte(name) || hasControlByte(value)) {
        return std::nullopt;
    }
    parts.name = std::string(name);
    parts.value = std::string(value);

    while (semicolon != std::string_view::npos) {
        setCookieValue.remove_prefix(semicolon + 1);
        semicolon = setCookieValue.find(';');
        std::string_view attribute = trimBlanks(setCookieValue.substr(0, semicolon));
        if (startsWithNoCase(attribute, "path=")) {
            std::string_view path = trimBlanks(attribute.substr(5));
            // A path that is not absolute is ignored, as if none had been given.
            if (path.empty() || path.front() != '/' || hasControlByte(path))
                continue;
            // A trailing slash is dropped, so "/a/" is stored as "/a" and pathCovers matches it on
            // its boundary.
            if (path.size() > 1 && path.back() == '/')
                path.remove_suffix(1);
            parts.path = std::string(path);
        } else if (startsWithNoCase(attribute, "domain=")) {
            std::string_view domain = trimBlanks(attribute.substr(7));
            // Leading dots are removed and the rest is lowered before one dot is added back:
            // "..Example.COM" becomes ".example.com".
            while (!domain.empty() && domain.front() == '.')
                domain.remove_prefix(1);
            if (domain.empty() || hasControlByte(domain))
                continue;
            parts.domain = "." + lowerAscii(domain);
        } else if (lowerAscii(attribute) == "secure") {
            parts.secure = true;
        }
        // Expires, Max-Age, HttpOnly and the rest are accepted and ignored: the
        // store lives only as long as the process.
    }
    return parts;
}

void http_cookie_init() {
    CookieStore* expected = nullptr;
    auto* fresh = new CookieStore;
    // Only the first init installs its store; a store from a later or racing call is deleted, so
    // the pointer is set once.
    if (!theStore.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
        delete fresh;
    }
}

bool cookieStoreReady() {
    return theStore.load(std::memory_order_acquire) != nullptr;
}

void storeCookie(std::string_view requestUrl, std::string_view setCookieValue) {
    CookieStore* store = readyStore("没有调用 http_cookie_init()");
    if (!store)
        return;
    auto cookie = parseSetCookie(setCookieValue);
    if (!cookie)
        return;
    auto url = parseUrl(requestUrl);
    if (!url || url->host.empty()) {
        logInfo(cookie->domain ? "url 格式不正确@getPath" : "url 格式不正确@getDomain");
        return;
    }
    std::string host = lowerAscii(url->host);
    // Without a Domain attribute, the key is "." + host, the same form the attribute produces.
    std::string domain = cookie->domain.value_or("." + host);
    if (!domainCovers(domain, host))
        return;
    std::string path = cookie->path.value_or(defaultPath(url->path));

    std::lock_guard<std::mutex> guard(store->lock);
    NameMap& names = store->domains[domain][path];
    auto found = names.find(cookie->name);
    // Only new names count toward the cap. When it is full, new names are dropped while existing
    // ones are still updated.
    if (found == names.end()) {
        if (store->count >= kMaxStoredCookies)
            return;
        ++store->count;
        found = names.emplace(cookie->name, Cookie{}).first;
    }
    found->second.value = std::move(cookie->value);
    found->second.secure = cookie->secure;
}

std::string cookieHeader(std::string_view requestUrl) {
    CookieStore* store = readyStore("domainMap == null, 因没有调用: http_cookie_init()");
    if (!store)
        return {};
    auto url = parseUrl(requestUrl);
    if (!url || url->host.empty()) {
        logInfo("url 格式不正确@getRootDomain-2");
        return {};
    }
    std::string host = lowerAscii(url->host);
    std::string_view path = pathWithoutQuery(url->path);
    // Secure cookies were meant for https addresses only.
    bool secureAllowed = startsWithNoCase(requestUrl, "https:");

    // The host itself first, then each parent domain.
    std::vector<std::string> domains{"." + host};
    if (!isNumericHost(host)) {
        for (size_t dot = host.find('.'); dot != std::string::npos; dot = host.find('.', dot + 1)) {
            domains.push_back(host.substr(dot));
        }
    }

    std::string header;
    std::lock_guard<std::mutex> guard(store->lock);
    for (const std::string& domain : domains) {
        auto paths = store->domains.find(domain);
        if (paths == store->domains.end())
            continue;
        // Longer paths first, as servers expect the most specific cookie to lead.
        std::vector<const PathMap::value_type*> ordered;
        for (const auto& entry : paths->second)
            ordered.push_back(&entry);
        // The sort is stable, so paths of equal length stay in the map's lexical order. Names
        // within a path follow the map's order.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](auto* a, auto* b) { return a->first.size() > b->first.size(); });
        for (const auto* entry : ordered) {
            if (!pathCovers(entry->first, path))
                continue;
            for (const auto& [name, cookie] : entry->second) {
                // A secure cookie is left out unless the request URL starts with "https:", in any
                // case.
                if (cookie.secure && !secureAllowed)
                    continue;
                // Pairs are joined with "; ", and no separator comes before the first pair.
                if (!header.empty())
                    header += "; ";
                header += name;
                header += '=';
                header += cookie.value;
            }
        }
    }
    return header;
}

}  // namespace rz
