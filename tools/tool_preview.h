#pragma once
// What the crop and join previews share: the checker texture drawn under
// transparent pixels, the wrap-around search for an entry that gives a
// picture, and the pane's JPEG bytes. Nothing here writes a file.

#include <functional>
#include <optional>
#include <string>

#include "services/jpeg_codec.h"
#include "services/magick_handles.h"

namespace rz {

// The error box when a pane's picture cannot be made, with the reason.
inline constexpr const char* kPaneEncodeFailed =
    "生成预览图片时发生错误：\n\n%s\n\n请检查内存或硬盘空间是否用完。";

// The squares of the checker texture: 8 x 8 pixels, "#FFFFFF" in the top-left
// corner, "#CCCCCC" beside it.
inline constexpr int kCheckerSquare = 8;

// A `width` x `height` picture of the checker texture.
MagickWandPtr checkerBackground(long width, long height);

// The picture composited (over) onto the checker texture of its size, when it
// has an alpha channel; otherwise left as it is.
void layOnChecker(MagickWandPtr& picture);

// The entry of a list of `count` that gives a picture, searched from `current`
// (an index outside the list counts as 0). Directions 0 and 1 go forward to
// the end and then on from 0; -1 goes back to 0 and then on from the last.
// -1 when no entry gives one.
int searchPreviewEntry(int count, int current, int direction,
                       const std::function<bool(int)>& givesPicture);

// The step of an arrow key through a list of `count`, wrapping at both ends.
int stepPreviewIndex(int index, int count, bool forward);

// The current image's 8-bit RGB pixels (a CMYK picture is turned into sRGB
// first; an alpha channel is left out). Empty when the library refuses.
RgbPixels exportRgb(MagickWand* picture);

// Brightness -60 at contrast 0, as the image library does it: every channel
// lowered by 60 % of its range, stopping at black.
void darkenForPreview(RgbPixels& pixels);

// The pixels as the pane shows them: through JPEG at `quality` and back, in
// the screen's rows. nullopt with the codec's text in `error`.
std::optional<ScreenPixels> throughPaneJpeg(const RgbPixels& pixels, int quality,
                                            std::string& error);

}  // namespace rz
