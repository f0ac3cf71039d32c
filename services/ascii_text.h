#pragma once
// Small text helpers shared by the parsers and file rules: ASCII case folding
// (names on disk, header names, registry-style value names), blank trimming, hex
// digits and printf-style formatting into a std::string.

#include <string>
#include <string_view>

namespace rz {

char lowerAscii(char c);
std::string lowerAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Without leading and trailing spaces and tabs.
std::string_view trimBlanks(std::string_view text);

// 0..15, or -1 for a character that is no hex digit.
int hexDigitValue(char c);

[[gnu::format(printf, 1, 2)]] std::string formatText(const char* format, ...);

}  // namespace rz
