#pragma once
// What became of one picture of a tool run.

#include <string>

namespace rz {

enum class ToolPictureStatus {
    Written,      // the result is on disk under `output`
    Skipped,      // the picture could not be read; logged, the run goes on
    NothingToDo,  // nothing to make here on purpose (a join group of one picture)
    Failed,       // the result could not be written; the run ends with `failureText`
};

struct ToolPictureResult {
    ToolPictureStatus status = ToolPictureStatus::Skipped;
    std::string output;
    std::string failureText;  // the error box's text (caption "错误")
};

}  // namespace rz
