#pragma once
// Form encoding of values sent in request bodies and queries.

#include <string>
#include <string_view>

namespace rz {

// A space becomes "+"; letters, digits, "-", "." and "_" stay; every other byte
// becomes "%" and two upper-case hexadecimal digits.
std::string urlEncode(std::string_view bytes);

// In place: "+" becomes a space and "%" with two hexadecimal digits (either case)
// becomes that byte; anything else, a lone "%" included, stays as it is.
void urlDecode(std::string& text);

}  // namespace rz
