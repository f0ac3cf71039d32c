#pragma once
// Small helpers the tool tests share: the names a run left in a folder and the
// colours of a written picture.

#include <set>
#include <string>
#include <vector>

namespace rz::test {

// Every file and folder below `folder`, as paths relative to it ("a/b.png"),
// folders with a trailing "/".
std::vector<std::string> treeOf(const std::string& folder);

// How many distinct RGBA colours the picture file holds.
std::size_t colourCount(const std::string& path);

// True when the PNG file stores a palette (colour type 3).
bool isPalettePng(const std::string& path);

}  // namespace rz::test
