#pragma once
// Small helpers the tool tests share: the names a run left in a folder and the
// colours of a written picture.

#include <set>
#include <string>
#include <vector>

#include "tools/tool_run.h"

namespace rz::test {

// Every file and folder below `folder`, as paths relative to it ("a/b.png"),
// folders with a trailing "/".
std::vector<std::string> treeOf(const std::string& folder);

// How many distinct RGBA colours the picture file holds.
std::size_t colourCount(const std::string& path);

// True when the PNG file stores a palette (colour type 3).
bool isPalettePng(const std::string& path);

// A tool run's progress as a front end would see it: the started counts and
// every picture's log entries, in the order they arrived.
class RecordingToolProgress : public ToolProgress {
public:
    void jobStarted(std::size_t index, long started, std::size_t total) override;
    void jobFinished(const ToolResult& result) override;

    std::vector<long> started;
    std::vector<std::string> logs;
    std::vector<std::size_t> finished;
};

}  // namespace rz::test
