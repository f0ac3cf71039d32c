/*
 * Matches file names against wildcard patterns byte by byte with ASCII letters folded, except that
 * "?" and each character a star absorbs step over a whole UTF-8 character.
 */
#include "batch/name_pattern.h"

#include <cstddef>
#include "services/ascii_text.h"

namespace rz {
namespace {

// Bytes of the UTF-8 character starting at `i` (1 for a stray byte).
std::size_t characterLength(std::string_view s, std::size_t i) {
    // The lead byte's high bits give the length; a sequence running past the end counts as one
    // byte.
    unsigned char lead = static_cast<unsigned char>(s[i]);
    std::size_t len = lead < 0x80           ? 1
                      : (lead >> 5) == 0x6  ? 2
                      : (lead >> 4) == 0xE  ? 3
                      : (lead >> 3) == 0x1E ? 4
                                            : 1;
    return i + len <= s.size() ? len : 1;
}

}  // namespace

bool matchesNamePattern(std::string_view name, std::string_view pattern) {
    if (pattern.empty() || pattern == "*.*")
        return true;
    // Greedy match with one remembered star: linear in practice, never exponential.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // A star is remembered with the name position where it began; on a later mismatch matching
        // resumes after the star with one more character absorbed. Example: "*.png" against
        // "a.PNG" fails at "." and then matches once "a" is absorbed.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += characterLength(name, n);
        } else if (p < pattern.size() && lowerAscii(pattern[p]) == lowerAscii(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            starN += characterLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace rz
