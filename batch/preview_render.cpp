#include "batch/preview_render.h"

#include "batch/header_info.h"
#include "services/user_channel.h"

namespace rz {

PreviewPicture renderPreview(const PipelineContext& context, const std::string& source, int mirror,
                             int angle) {
    PreviewPicture result;
    ProcessedPicture processed = processPicture(context, source, kPreviewOutputPath, mirror, angle);
    if (processed.outcome != ProcessOutcome::HandedBack || !processed.picture)
        return result;
    MagickWand* picture = processed.picture.get();
    // The bytes a run would write: the size limit and quality act on this encoding.
    size_t length = 0;
    MagickBlobPtr blob(MagickGetImageBlob(picture, &length));
    if (!blob || length == 0) {
        logInfo("图片读取失败:\r\n" + source);
        return result;
    }
    result.jpeg.assign(reinterpret_cast<const char*>(blob.get()), length);
    result.width = static_cast<long>(MagickGetImageWidth(picture));
    result.height = static_cast<long>(MagickGetImageHeight(picture));
    result.ok = true;
    return result;
}

std::string processedDescription(const PreviewPicture& picture) {
    return formatInfoLine(static_cast<int>(picture.width), static_cast<int>(picture.height), "JPEG",
                          static_cast<std::int64_t>(picture.jpeg.size()));
}

std::string originalDescription(const std::string& source) {
    std::string line;
    if (readHeaderInfo(source, line))
        return line;
    logInfo("无法识别的图片:\r\n" + source);
    return readLibraryInfo(source);
}

}  // namespace rz
