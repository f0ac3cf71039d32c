#pragma once
// The head of an HTTP response (status line and header lines) read into the
// summary the client acts on. Pure parsing of peer bytes.

#include <string>
#include <string_view>
#include <vector>

namespace rz {

inline constexpr size_t kMaxRedirectTargetBytes = 512;
inline constexpr size_t kMaxMediaTypeBytes = 128;
inline constexpr size_t kMaxCharsetBytes = 16;

struct ResponseHead {
    std::string text;                // status line and header lines, without the closing blank line
    int statusCode = 0;              // 0: the first line is not "HTTP/1.x NNN"
    long long contentLength = -1;    // -1: absent
    bool contentLengthValid = true;  // false: not a number, or two different numbers
    bool chunked = false;
    std::string location;  // raw value
    std::string connection;
    std::string contentEncoding;
    std::string mediaType;  // at most kMaxMediaTypeBytes
    std::string charset;    // at most kMaxCharsetBytes
    std::vector<std::string> setCookies;
};

// `head` runs up to and including "\r\n\r\n" (a missing end is tolerated).
// Header names are matched without regard to case and values are trimmed, as
// servers and proxies differ in both.
ResponseHead parseResponseHead(std::string_view head);

}  // namespace rz
