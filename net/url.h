#pragma once
// Reading the addresses the client is asked to fetch, and the Location rules of
// redirects. Pure text work: safe to run on anything a peer sends.

#include <optional>
#include <string>
#include <string_view>

namespace rz {

struct UrlParts {
    std::string host;  // as written (an IPv6 literal keeps its brackets); may be empty
    std::string path;  // from the first "/" after the host, query included; at least "/"
    int port = 80;     // 443 for "https:" without a port
};

// nullopt for anything but "http:", "https:" or "//" addresses, a bad port, user
// information before the host, or a space or control byte anywhere (those would
// break the request line). A fragment is dropped: it never goes to the server.
std::optional<UrlParts> parseUrl(std::string_view url);

// The URL a Location value leads to from `requestUrl`: taken whole when it is
// absolute, joined to the scheme and host when it begins with "/", otherwise
// joined to the request path up to its last "/".
std::string resolveLocation(std::string_view requestUrl, std::string_view location);

}  // namespace rz
