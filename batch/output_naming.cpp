/*
 * Builds output picture paths from the output folder, an optional relative folder, the base name,
 * "(n)" from 2 on and ".jpg", and searches for the first number whose path is free.
 * NameSearchStarts remembers the highest number taken for each first candidate so that later
 * searches skip ahead. nameCollisionKey maps bases that differ only in trailing "(digits)" to one
 * key.
 */
#include "batch/output_naming.h"

#include <algorithm>
#include <set>

namespace rz {
namespace {

constexpr const char* kResultExtension = ".jpg";

// Removes one trailing "(digits)"; false when there is none.
bool stripNumberSuffix(std::string& base) {
    if (base.size() < 3 || base.back() != ')')
        return false;
    std::size_t open = base.rfind('(');
    // At least one character must sit between the brackets, and all of them must be digits.
    // Example: "x(12)" becomes "x", while "x()" and "x(1a)" are left unchanged.
    if (open == std::string::npos || open + 2 > base.size() - 1)
        return false;
    for (std::size_t i = open + 1; i + 1 < base.size(); ++i)
        if (base[i] < '0' || base[i] > '9')
            return false;
    base.erase(open);
    return true;
}

}  // namespace

std::string baseNameOf(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

std::string outputCandidate(const std::string& outputFolder, const std::string& relativeFolder,
                            bool keepStructure, const std::string& base, int i) {
    // No separator is added after outputFolder; 1 or below adds no number.
    std::string name = outputFolder;
    if (keepStructure) {
        name += relativeFolder;
        name += '/';
    }
    name += base;
    if (i >= 2)
        name += "(" + std::to_string(i) + ")";
    name += kResultExtension;
    return name;
}

std::string chooseOutputName(const std::string& outputFolder, const std::string& relativeFolder,
                             bool keepStructure, const std::string& base, const ExistsTest& exists,
                             int start, int* chosen) {
    // A start below 1 is raised to 1; `chosen`, when given, receives the number used.
    for (int i = std::max(start, 1);; ++i) {
        std::string candidate =
            outputCandidate(outputFolder, relativeFolder, keepStructure, base, i);
        if (!exists(candidate)) {
            if (chosen)
                *chosen = i;
            return candidate;
        }
    }
}

int NameSearchStarts::startFor(const std::string& firstCandidate) const {
    auto it = starts_.find(firstCandidate);
    return it == starts_.end() ? 1 : it->second;
}

void NameSearchStarts::taken(const std::string& firstCandidate, int number) {
    int& start = starts_[firstCandidate];
    // A new key starts at 0, so the first call stores `number`; startFor returns 1 for unknown
    // keys.
    start = std::max(start, number);
}

std::string nameCollisionKey(const std::string& outputFolder, const std::string& relativeFolder,
                             bool keepStructure, const std::string& base) {
    std::string root = base;
    // Stripping repeats, so "a(2)(3)" and "a" share the key built from "a".
    while (stripNumberSuffix(root)) {
    }
    return outputCandidate(outputFolder, relativeFolder, keepStructure, root, 1);
}

std::vector<std::string> structurePrefixes(const std::vector<std::string>& relativeFolders) {
    std::vector<std::string> prefixes;
    std::set<std::string> seen;
    for (const std::string& folder : relativeFolders) {
        if (folder.empty())
            continue;
        // Each prefix ending before a "/" is listed once in first-seen order, then the whole
        // folder: "a/b/c" gives "a", "a/b" and "a/b/c".
        for (std::size_t pos = folder.find('/');; pos = folder.find('/', pos + 1)) {
            std::string prefix = folder.substr(0, pos);
            if (!prefix.empty() && seen.insert(prefix).second)
                prefixes.push_back(prefix);
            if (pos == std::string::npos)
                break;
        }
    }
    return prefixes;
}

}  // namespace rz
