#pragma once
// Names of the results of a folder-mode run: the source's base name with ".jpg",
// numbered "(2)", "(3)" ... when a file of that name already exists, optionally
// below the source's relative folder. An existing file is never overwritten.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rz {

// The file name without its last extension ("x.y.png" -> "x.y"; "a" -> "a").
std::string baseNameOf(std::string_view fileName);

// Candidate `i` (from 1) for a result. `outputFolder` ends with '/'.
std::string outputCandidate(const std::string& outputFolder, const std::string& relativeFolder,
                            bool keepStructure, const std::string& base, int i);

using ExistsTest = std::function<bool(const std::string&)>;

// The first candidate from `start` on for which no file exists; `chosen`
// (when given) receives its number.
std::string chooseOutputName(const std::string& outputFolder, const std::string& relativeFolder,
                             bool keepStructure, const std::string& base, const ExistsTest& exists,
                             int start = 1, int* chosen = nullptr);

// Where the search for a free name starts, per result name (its first
// candidate): the number taken last, since every number before it was taken
// then. A run never reconsiders them, so a run of thousands of pictures that
// share a name stays linear instead of testing a(2), a(3), ... again for each.
class NameSearchStarts {
public:
    int startFor(const std::string& firstCandidate) const;  // 1 for a name not seen
    void taken(const std::string& firstCandidate, int number);

private:
    std::unordered_map<std::string, int> starts_;
};

// Results whose candidate names can collide share a key: the folder they land in
// and the base with every trailing "(n)" removed, so "a", "a(2)" and "a(2)(3)"
// share one. Results with different keys can never take each other's names.
std::string nameCollisionKey(const std::string& outputFolder, const std::string& relativeFolder,
                             bool keepStructure, const std::string& base);

// Every prefix of every relative folder ("a/b/c" gives a, a/b, a/b/c), each once,
// in order of discovery.
std::vector<std::string> structurePrefixes(const std::vector<std::string>& relativeFolders);

}  // namespace rz
