#pragma once
// Names of the results of a folder-mode run: the source's base name with ".jpg",
// numbered "(2)", "(3)" ... when a file of that name already exists, optionally
// below the source's relative folder. An existing file is never overwritten.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

// The file name without its last extension ("x.y.png" -> "x.y"; "a" -> "a").
std::string baseNameOf(std::string_view fileName);

// Candidate `i` (from 1) for a result. `outputFolder` ends with '/'.
std::string outputCandidate(const std::string& outputFolder, const std::string& relativeFolder,
                            bool keepStructure, const std::string& base, int i);

using ExistsTest = std::function<bool(const std::string&)>;

// The first candidate for which no file exists.
std::string chooseOutputName(const std::string& outputFolder, const std::string& relativeFolder,
                             bool keepStructure, const std::string& base, const ExistsTest& exists);

// Results whose candidate names can collide share a key: the folder they land in
// and the base with every trailing "(n)" removed, so "a", "a(2)" and "a(2)(3)"
// share one. Results with different keys can never take each other's names.
std::string nameCollisionKey(const std::string& outputFolder, const std::string& relativeFolder,
                             bool keepStructure, const std::string& base);

// Every prefix of every relative folder ("a/b/c" gives a, a/b, a/b/c), each once,
// in order of discovery.
std::vector<std::string> structurePrefixes(const std::vector<std::string>& relativeFolders);

}  // namespace rz
