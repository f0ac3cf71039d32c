#pragma once
// One picture through the crop rule: opened, refused when it cannot be cut,
// cut to the kept rectangle, flattened when it is a BMP, with its resolution
// in pixels per inch.

#include <string>

#include "services/magick_handles.h"
#include "tools/crop/crop_rect.h"

namespace rz {

inline constexpr const char* kCropUnreadableLog = "无法识别的图片:\r\n%s";
inline constexpr const char* kCropAnimatedGifLog = "不支持裁剪动态gif图片:\r\n%s";

// The cut picture, or null after one entry in the information log. `keptAt`,
// when given, receives the kept rectangle's offset in the uncut picture (the
// preview lights it up).
MagickWandPtr cropPicture(const std::string& path, const CropSettings& settings,
                          CropRect* keptAt = nullptr);

// True, after its line in the information log, when `picture` (as read from
// `path`, null when it could not be) is not cut: unreadable, or an animated GIF.
bool cropRefuses(MagickWand* picture, const std::string& path);

// The same for a picture already read from `path` (null when it could not be
// read): the preview reads a picture once and cuts copies of it.
MagickWandPtr cropOpenedPicture(MagickWandPtr picture, const std::string& path,
                                const CropSettings& settings, CropRect* keptAt = nullptr);

}  // namespace rz
