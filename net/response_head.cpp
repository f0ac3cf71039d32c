/*
 * Turns the raw bytes of a response head into a ResponseHead. parseResponseHead cuts off the
 * closing blank line and reads the status line, then passes each further line to readHeaderLine.
 * readHeaderLine matches header names case-insensitively and fills the matching field. Numbers
 * saturate instead of overflowing, text fields are truncated to their limits, and lines without a
 * colon are ignored.
 */
#include "net/response_head.h"
#include "services/ascii_text.h"

#include <cctype>
#include <limits>

namespace rz {
namespace {

// Accepts only "HTTP/1.1 " or "HTTP/1.0 " followed by three digits and then either the end or a
// space. "HTTP/1.1 200 OK" gives 200, while "HTTP/1.1 2000" and "HTTP/1.1 099" give 0.
int parseStatusLine(std::string_view line) {
    if (line.substr(0, 9) != "HTTP/1.1 " && line.substr(0, 9) != "HTTP/1.0 ")
        return 0;
    std::string_view code = line.substr(9, 3);
    if (code.size() != 3)
        return 0;
    int value = 0;
    for (char c : code) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    if (line.size() > 12 && line[12] != ' ')
        return 0;
    return value < 100 ? 0 : value;
}

// -1 when the value is not a plain decimal number. Huge numbers saturate, so
// that the size check refuses them instead of wrapping around.
long long parseLength(std::string_view value) {
    if (value.empty())
        return -1;
    // Below this ceiling, length * 10 + 9 stays under the long long maximum. Once the ceiling is
    // reached the value stays there, so a 40-digit length comes out as kCeiling and exceeds any
    // body limit.
    constexpr long long kCeiling = std::numeric_limits<long long>::max() / 16;
    long long length = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return -1;
        length = length >= kCeiling ? kCeiling : length * 10 + (c - '0');
    }
    return length;
}

// The last coding of a Transfer-Encoding list decides the framing.
bool endsWithChunked(std::string_view value) {
    // Example: "gzip, chunked" counts as chunked; "chunked, gzip" does not.
    size_t comma = value.rfind(',');
    std::string_view last =
        trimBlanks(comma == std::string_view::npos ? value : value.substr(comma + 1));
    return equalsIgnoringAsciiCase(last, "chunked");
}

void readContentType(std::string_view value, ResponseHead& head) {
    size_t semicolon = value.find(';');
    head.mediaType =
        std::string(trimBlanks(value.substr(0, semicolon)).substr(0, kMaxMediaTypeBytes));
    if (semicolon == std::string_view::npos)
        return;
    std::string_view parameters = value.substr(semicolon + 1);
    // Looks for "charset=" anywhere after the first semicolon, ignoring case; surrounding quotes
    // are removed only when both are present. Example: text/html; Charset="utf-8" gives media type
    // text/html and charset utf-8.
    for (size_t i = 0; i + 8 <= parameters.size(); ++i) {
        if (equalsIgnoringAsciiCase(parameters.substr(i, 8), "charset=")) {
            std::string_view charset = parameters.substr(i + 8);
            charset = trimBlanks(charset.substr(0, charset.find(';')));
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
                charset = charset.substr(1, charset.size() - 2);
            }
            head.charset = std::string(charset.substr(0, kMaxCharsetBytes));
            return;
        }
    }
}

void readHeaderLine(std::string_view line, ResponseHead& head) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    std::string_view name = trimBlanks(line.substr(0, colon));
    std::string_view value = trimBlanks(line.substr(colon + 1));
    if (equalsIgnoringAsciiCase(name, "Content-Length")) {
        long long length = parseLength(value);
        // A later Content-Length that differs from an earlier one marks the head invalid, and the
        // last valid number is kept: 5 then 6 leaves 6 and invalid, while 5 twice stays valid.
        if (length < 0 || (head.contentLength >= 0 && head.contentLength != length)) {
            head.contentLengthValid = false;
        }
        if (length >= 0)
            head.contentLength = length;
    } else if (equalsIgnoringAsciiCase(name, "Transfer-Encoding")) {
        // A later Transfer-Encoding line replaces the earlier verdict, and the same holds for
        // Location, Connection and Content-Encoding; every Set-Cookie value is kept.
        head.chunked = endsWithChunked(value);
    } else if (equalsIgnoringAsciiCase(name, "Location")) {
        head.location = std::string(value);
    } else if (equalsIgnoringAsciiCase(name, "Connection")) {
        head.connection = std::string(value);
    } else if (equalsIgnoringAsciiCase(name, "Content-Encoding")) {
        head.contentEncoding = std::string(value);
    } else if (equalsIgnoringAsciiCase(name, "Content-Type")) {
        readContentType(value, head);
    } else if (equalsIgnoringAsciiCase(name, "Set-Cookie")) {
        head.setCookies.emplace_back(value);
    }
}

}  // namespace

ResponseHead parseResponseHead(std::string_view head) {
    ResponseHead result;
    size_t end = head.find("\r\n\r\n");
    std::string_view text = end == std::string_view::npos ? head : head.substr(0, end);
    result.text = std::string(text);

    size_t lineEnd = text.find("\r\n");
    result.statusCode = parseStatusLine(text.substr(0, lineEnd));
    // Each iteration reads the line after the next CRLF; the last line runs to the end of the
    // text.
    while (lineEnd != std::string_view::npos) {
        text.remove_prefix(lineEnd + 2);
        lineEnd = text.find("\r\n");
        readHeaderLine(text.substr(0, lineEnd), result);
    }
    return result;
}

}  // namespace rz
