/*
 * Support for the tool tests: a sorted listing of a folder tree, the number of distinct colours in
 * a written picture, a check of a PNG's colour type byte, and a ToolProgress that records start
 * counts, finished indexes and each result's log entries in arrival order.
 */
#include "tools/tool_test_support.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz::test {

std::vector<std::string> treeOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string relative = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_directory())
            relative += "/";
        names.push_back(relative);
    }
    // Sorting makes the listing independent of the directory iteration order.
    std::sort(names.begin(), names.end());
    return names;
}

// Each pixel's four channels are shifted into one 32-bit key, so the set's size is the colour
// count. The bound i + 3 skips an incomplete trailing group.
std::size_t colourCount(const std::string& path) {
    Pixels pixels = decodePixels(readTestFile(path));
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4)
        colours.insert(static_cast<std::uint32_t>(pixels.rgba[i]) << 24 |
                       static_cast<std::uint32_t>(pixels.rgba[i + 1]) << 16 |
                       static_cast<std::uint32_t>(pixels.rgba[i + 2]) << 8 | pixels.rgba[i + 3]);
    return colours.size();
}

bool isPalettePng(const std::string& path) {
    const std::string bytes = readTestFile(path);
    // Signature (8), IHDR length and type (8), width and height (8), bit depth (1),
    // then the colour type.
    return bytes.size() > 25 && bytes.compare(12, 4, "IHDR") == 0 && bytes[25] == 3;
}

void RecordingToolProgress::jobStarted(std::size_t, long count, std::size_t) {
    started.push_back(count);
}

void RecordingToolProgress::jobFinished(const ToolResult& result) {
    finished.push_back(result.index);
    logs.insert(logs.end(), result.logs.begin(), result.logs.end());
}

}  // namespace rz::test
