#pragma once
// The join tool's live preview: one group joined at full size, laid on white
// (or on the checker texture when a transparent PNG would be written), and the
// pane's JPEG of it with the limits a JPEG has. Made off the window's thread;
// the result is a value the window shows.

#include <optional>
#include <string>
#include <vector>

#include "services/jpeg_codec.h"
#include "services/magick_handles.h"
#include "tools/join/join_group.h"
#include "tools/join/join_settings.h"

namespace rz {

inline constexpr int kJoinPngPaneQuality = 91;
inline constexpr const char* kJoinMakingPreview = "生成预览图片...";
inline constexpr const char* kJoinPreviewFolder = "文件夹: %s";
inline constexpr const char* kJoinPreviewSize = "图片尺寸: %d x %d";
inline constexpr const char* kJoinPreviewOff = "当前已设置关闭预览";
inline constexpr const char* kJoinNothingInFolder = "在文件夹 %s 中没有找到需要拼接的图片！";
inline constexpr const char* kJoinPng8PreviewFailed =
    "getPng8Data() 获取 PNG-8 格式的图片数据时发生错误。\n\n请进入官网联系客服。";
inline constexpr const char* kJoinPaneTooWide =
    "预览失败:\n\n拼接后的图片宽度: %d 像素，JPG格式支持的最大图片宽度 65500 像素。\n\n"
    "请将拼接后的图片宽度控制在 65500 像素内或选择保存为PNG格式。";
inline constexpr const char* kJoinPaneTooTall =
    "预览失败:\n\n拼接后的图片高度: %d 像素，JPG格式支持的最大图片高度 65500 像素。\n\n"
    "请将拼接后的图片高度控制在 65500 像素内或选择保存为PNG格式。";
inline constexpr const char* kJoinPaneCut =
    "拼接后的图片尺寸: %d x %d，超出可预览的最大尺寸。\n当前预览显示的是拼接后的部分内容，尺寸: "
    "%d x %d。\n\n最终生成的拼接图片不会受此影响。";

// A joined group as the preview shows it. Most joins are composed at 8 bits
// (`pixels`); a PNG-8 one, or one too large for that, stays the library's
// picture (`picture`).
struct JoinPreviewPicture {
    bool found = false;  // false: no group joined; the picture is a white dot
    int index = 0;       // the group shown (folder mode)
    long width = 0, height = 0;
    RgbPixels pixels;
    MagickWandPtr picture;
    bool png8Failed = false;
};

// The group's picture as the pane shows it: joined, through the PNG-8
// quantiser when PNG-8 is on, laid on its background. Not found when the group
// does not join.
JoinPreviewPicture joinPreviewPicture(const std::vector<std::string>& paths,
                                      const JoinSettings& settings);

// Folder mode: the first group from `current` in `direction` (0 again, 1 after
// a step forward, -1 after a step back) that joins, wrapping around. List
// mode: `groups` is ignored and the picture list is joined.
JoinPreviewPicture makeJoinPreview(const std::vector<std::string>& groups,
                                   const std::vector<std::string>& pictureList, bool listMode,
                                   int current, int direction, const JoinSettings& settings);

// The pane's picture of a preview picture: through JPEG at the chosen quality
// for JPG output, 91 for PNG. A JPG result over `limit` on a side is refused
// with the error text; a PNG result over it is cut to its top-left `limit` x
// `limit` and `notice` tells the full and the shown size.
struct JoinPane {
    std::optional<ScreenPixels> shown;
    std::string error;   // for an error box, caption "错误"
    std::string notice;  // for a notice after showing, caption "提示"
};
JoinPane joinPane(MagickWand* picture, const JoinSettings& settings, long limit = kJoinJpegLimit);
JoinPane joinPane(JoinPreviewPicture& picture, const JoinSettings& settings);

// The placeholder shown while previews are off: the black text centred on a
// white 279 x 75 picture. Made by the window once.
inline constexpr int kJoinPlaceholderWidth = 279;
inline constexpr int kJoinPlaceholderHeight = 75;

}  // namespace rz
