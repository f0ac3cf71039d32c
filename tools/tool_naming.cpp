/*
 * Chooses free output names by numbering a taken name before its extension, and reduces names to a
 * key under which jobs that could take each other's names are grouped.
 */
#include "tools/tool_naming.h"

#include "services/ascii_text.h"
#include "services/file_system.h"

namespace rz {
namespace {

// Removes one trailing "(digits)"; false when there is none.
bool stripNumberSuffix(std::string& stem) {
    // At least "(d)" is needed; "a()" fails because open + 2 exceeds the index of ')', leaving no
    // digit between.
    if (stem.size() < 3 || stem.back() != ')')
        return false;
    const std::size_t open = stem.rfind('(');
    if (open == std::string::npos || open + 2 > stem.size() - 1)
        return false;
    for (std::size_t i = open + 1; i + 1 < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9')
            return false;
    stem.erase(open);
    return true;
}

}  // namespace

std::string withoutLastExtension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A dot before the name's start belongs to a folder, not an extension.
    if (dot == std::string_view::npos || dot < nameStart)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string chooseToolOutputName(const std::string& candidate, std::string_view extension,
                                 const NameTakenTest& taken) {
    if (!taken(candidate))
        return candidate;
    const std::string stem = withoutLastExtension(candidate);
    // Starts at 2 and has no upper bound: with "p.png" taken it tries "p(2)" then "p(3)" with
    // `extension`, which replaces the candidate's own.
    for (int n = 2;; ++n) {
        std::string numbered = formatText("%s(%d)%.*s", stem.c_str(), n,
                                          static_cast<int>(extension.size()), extension.data());
        if (!taken(numbered))
            return numbered;
    }
}

std::string chooseToolOutputName(const std::string& candidate, std::string_view extension) {
    return chooseToolOutputName(candidate, extension,
                                [](const std::string& path) { return pathExists(path); });
}

std::string toolNameCollisionKey(const std::string& candidate) {
    std::string stem = withoutLastExtension(candidate);
    // Strips every trailing group: "d/P(2)(3).png" keys as "d/p", the same as "d/p.jpg".
    while (stripNumberSuffix(stem)) {
    }
    return lowerAscii(stem);
}

}  // namespace rz
