#pragma once
// What the crop and join previews share: the checker texture drawn under
// transparent pixels, the wrap-around search for an entry that gives a
// picture, and the pane's JPEG bytes. Nothing here writes a file.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
// The same into `to`, whose memory is reused.
void darkenForPreview(const RgbPixels& from, RgbPixels& to);

// One picture's worth of row memory handed back by a pane that no longer
// shows it, for the next pane picture to fill: fresh memory of a camera
// photo's size costs the system a page fault per 4 KB page, a good part of
// a preview. Shared between the worker and the window's thread.
class SpareRows {
public:
    // Keeps `rows` (empty, its memory kept) if larger than the one kept.
    void give(std::vector<std::uint8_t>&& rows);
    // The memory kept, if any; empty rows then.
    std::vector<std::uint8_t> take();

private:
    std::mutex mutex_;
    std::vector<std::uint8_t> rows_;
};

// The pixels as the pane shows them: through JPEG at `quality` and back, in
// the screen's rows. nullopt with the codec's text in `error`.
std::optional<ScreenPixels> throughPaneJpeg(const RgbPixels& pixels, int quality,
                                            std::string& error);

}  // namespace rz
