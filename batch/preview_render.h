#pragma once
// The effect preview's picture: one listed picture through the same pipeline a
// run uses, kept in memory as the JPEG bytes a run would write, with the lines
// that describe the original and the result.

#include <string>

#include "core/pipeline/process_picture.h"

namespace rz {

struct PreviewPicture {
    bool ok = false;   // false: the pipeline refused the picture and logged why
    std::string jpeg;  // the encoded result, as a run would write it
    long width = 0;
    long height = 0;
};

// Runs the pipeline with the preview's output path for `source` with the list's
// pending mirror and turn. Any thread; the context is read only.
PreviewPicture renderPreview(const PipelineContext& context, const std::string& source, int mirror,
                             int angle);

// "尺寸: ..., 类型: JPEG 图片, 大小: ..." of a rendered preview.
std::string processedDescription(const PreviewPicture& picture);

// The original's line from its header; when the header cannot be read, the
// picture is logged as unrecognised and the image library describes it.
std::string originalDescription(const std::string& source);

}  // namespace rz
