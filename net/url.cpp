/*
 * Splits an http, https or scheme-relative address into host, port and path, and turns a redirect
 * Location into a full address. Both work by offsets into string views: schemeLength gives where
 * the "//" begins, authorityEnd where the host part stops, and the pieces between are copied out.
 */
#include "net/url.h"

#include <cctype>

namespace rz {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only the text side is lowered, so each prefix passed in must be written in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Length of "http:" / "https:" (0 for a scheme-relative "//..."); npos when the
// address is of another kind.
size_t schemeLength(std::string_view url) {
    if (startsWithNoCase(url, "http://"))
        return 5;
    if (startsWithNoCase(url, "https://"))
        return 6;
    if (url.substr(0, 2) == "//")
        return 0;
    return std::string_view::npos;
}

bool hasUnsafeByte(std::string_view text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// Where the host ends: the first "/", "?" or "#" after the "//".
size_t authorityEnd(std::string_view url, size_t authorityStart) {
    size_t end = url.find_first_of("/?#", authorityStart);
    return end == std::string_view::npos ? url.size() : end;
}

std::optional<int> parsePort(std::string_view digits) {
    // Refusing more than five digits keeps the sum within int; leading zeros still pass, so
    // "08080" gives 8080.
    if (digits.empty() || digits.size() > 5)
        return std::nullopt;
    int port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

}  // namespace

std::optional<UrlParts> parseUrl(std::string_view url) {
    size_t scheme = schemeLength(url);
    if (scheme == std::string_view::npos || hasUnsafeByte(url))
        return std::nullopt;
    // The returned scheme length stops before the "//", so 2 more reaches the host.
    size_t start = scheme + 2;
    size_t end = authorityEnd(url, start);
    std::string_view authority = url.substr(start, end - start);
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;

    UrlParts parts;
    parts.port = scheme == 6 ? 443 : 80;
    std::string_view portText;
    bool hasPort = false;
    // A bracketed IPv6 literal keeps its brackets, and only a colon right after "]" starts a port,
    // so the colons inside are not read as one.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        parts.host = std::string(authority.substr(0, close + 1));
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            portText = rest.substr(1);
            hasPort = true;
        }
    } else {
        // Without brackets the first colon splits host and port: "h:1:2" fails on the port text
        // "1:2".
        size_t colon = authority.find(':');
        parts.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            hasPort = true;
        }
    }
    // "host:" with nothing after the colon means the default port.
    if (hasPort && !portText.empty()) {
        auto port = parsePort(portText);
        if (!port)
            return std::nullopt;
        parts.port = *port;
    }

    std::string_view rest = url.substr(end);
    rest = rest.substr(0, rest.find('#'));
    parts.path = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    return parts;
}

std::string resolveLocation(std::string_view requestUrl, std::string_view location) {
    // Only an "http:" or "https:" prefix counts as absolute, and such a value comes back
    // unchanged.
    if (startsWithNoCase(location, "http:") || startsWithNoCase(location, "https:")) {
        return std::string(location);
    }
    size_t scheme = schemeLength(requestUrl);
    // A request address of another kind contributes no scheme, so a "//host" Location comes back
    // as it is.
    if (scheme == std::string_view::npos)
        scheme = 0;
    if (location.substr(0, 2) == "//") {
        // Same scheme, another host.
        return std::string(requestUrl.substr(0, scheme)) + std::string(location);
    }
    size_t hostStart = requestUrl.find("//");
    hostStart = hostStart == std::string_view::npos ? 0 : hostStart + 2;
    size_t hostEnd = authorityEnd(requestUrl, hostStart);
    std::string origin(requestUrl.substr(0, hostEnd));
    if (!location.empty() && location.front() == '/')
        return origin + std::string(location);

    // Relative: beside the last "/" of the path. A "/" inside the query does not
    // count, and an address without a path stands for "/".
    std::string_view path = requestUrl.substr(hostEnd);
    path = path.substr(0, path.find_first_of("?#"));
    size_t slash = path.rfind('/');
    std::string base = slash == std::string_view::npos
                           ? origin + "/"
                           : origin + std::string(path.substr(0, slash + 1));
    return base + std::string(location);
}

}  // namespace rz
