#pragma once
// File-name patterns as the add-folder filter and the tools use them ("*.jpg",
// "*.*"): "*" any run of characters, "?" one character, letters in any case, so
// "*.png" finds photo.PNG as users of these patterns expect.

#include <string_view>

namespace rz {

// "*.*" and an empty pattern match every name, with or without a dot.
bool matchesNamePattern(std::string_view name, std::string_view pattern);

}  // namespace rz
