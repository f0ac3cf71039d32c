#pragma once
// A name the user gave to a font file of their own (kept in the preference store).

#include <string>

namespace rz {

struct FontMapping {
    std::string name;  // as shown to the user
    std::string file;  // the font file
};

}  // namespace rz
