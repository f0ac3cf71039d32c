#pragma once
// Tunables of the HTTP client. The defaults are the product's; tests shorten the
// waits so that a silent peer costs milliseconds instead of ten seconds.

#include <chrono>
#include <string>

namespace rz {

struct NetTimeouts {
    // Waiting for a non-blocking connect to finish.
    std::chrono::milliseconds connect{10000};
    // Each send and each receive on a connected socket.
    std::chrono::milliseconds sendReceive{10000};
    // One whole exchange (request out, response in). A peer that trickles a byte
    // just before each receive timeout would otherwise hold a worker for hours.
    std::chrono::milliseconds exchange{300000};
};

NetTimeouts netTimeouts();
void setNetTimeouts(const NetTimeouts& timeouts);

// Hosts of the product's own domain fall back to a fixed server address when
// their name cannot be resolved. Configured at build time; empty: no fallback.
struct ProductDomainFallback {
    std::string domain;   // "example.com": matches it and every host below it
    std::string address;  // numeric IPv4 or IPv6 address
};

ProductDomainFallback productDomainFallback();
void setProductDomainFallback(const ProductDomainFallback& fallback);

}  // namespace rz
