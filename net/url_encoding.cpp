/*
 * Turns bytes into form-encoded text and back; decoding relies on the shared hex digit helper and
 * rewrites the string in place.
 */
#include "net/url_encoding.h"
#include "services/ascii_text.h"

namespace rz {
namespace {

bool staysAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

}  // namespace

std::string urlEncode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Worst case: each byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (c == ' ') {
            out += '+';
        } else if (staysAsIs(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits, then low four: "/" (0x2F) becomes "%2F".
            out += kDigits[c >> 4];
            out += kDigits[c & 0x0f];
        }
    }
    return out;
}

void urlDecode(std::string& text) {
    size_t to = 0;
    // The write index never passes the read index, because each written byte consumes at least one
    // read byte, so no unread input is overwritten.
    for (size_t from = 0; from < text.size(); ++from) {
        char c = text[from];
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && from + 2 < text.size() && hexDigitValue(text[from + 1]) >= 0 &&
                   hexDigitValue(text[from + 2]) >= 0) {
            c = static_cast<char>(hexDigitValue(text[from + 1]) * 16 +
                                  hexDigitValue(text[from + 2]));
            from += 2;
        }
        text[to++] = c;
    }
    text.resize(to);
}

}  // namespace rz
