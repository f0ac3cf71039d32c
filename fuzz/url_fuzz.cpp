// Addresses reach the client from Location headers of any server.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/url.h"
#include "net/url_encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    // When parsing succeeds, the parts must keep the parser's promises: a path that starts with
    // '/', a port from 1 to 65535, and no blank, control or DEL byte in the host or path.
    if (auto parts = rz::parseUrl(input)) {
        if (parts->path.empty() || parts->path.front() != '/')
            __builtin_trap();
        if (parts->port < 1 || parts->port > 65535)
            __builtin_trap();
        for (unsigned char c : parts->host + parts->path) {
            if (c <= 0x20 || c == 0x7f)
                __builtin_trap();  // would break the request line
        }
    }

    // "request URL \n Location value"
    size_t newline = input.find('\n');
    // The input is split at its first newline into a request URL and a Location value. The
    // resolved target is parsed again only to exercise the parser.
    if (newline != std::string_view::npos) {
        std::string target =
            rz::resolveLocation(input.substr(0, newline), input.substr(newline + 1));
        rz::parseUrl(target);
    }

    // Encoded text may hold only letters, digits, '-', '.', '_', '+' and '%'. Decoding it must
    // give back the input byte for byte.
    std::string encoded = rz::urlEncode(input);
    for (char c : encoded) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '+' || c == '%';
        if (!allowed)
            __builtin_trap();
    }
    rz::urlDecode(encoded);
    if (encoded != input)
        __builtin_trap();

    std::string raw(input);
    // Decoding arbitrary text, escapes or not, must never make it longer.
    rz::urlDecode(raw);
    if (raw.size() > input.size())
        __builtin_trap();
    return 0;
}
