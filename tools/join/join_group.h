#pragma once
// Joining a group of pictures into one: stacked (vertical layout) or side by
// side (horizontal), brought to a common width or height, with a gap between
// neighbours. The canvas is measured from the files' headers alone; the
// pictures are then decoded, shrunk and placed one at a time, so a join near
// the size limit never holds more than the canvas and one picture.

#include <string>
#include <vector>

#include "services/magick_handles.h"
#include "tools/join/join_settings.h"

namespace rz {

inline constexpr long kJoinJpegLimit = 65500;  // the widest and tallest JPEG there is
inline constexpr const char* kJoinUnmeasurableLog = "无法获取图片的尺寸:\r\n%s";
inline constexpr const char* kJoinUnreadableLog = "无法识别的图片:\r\n%s";

struct JoinPlacement {
    std::string path;
    long width = 0, height = 0;              // as the header states it
    long placedWidth = 0, placedHeight = 0;  // after shrinking to the target
};

struct JoinPlan {
    bool vertical = true;
    long spacing = 0;
    long target = 0;  // the common width (vertical) or height (horizontal)
    long canvasWidth = 0, canvasHeight = 0;
    // The pictures whose header could be read, in order. One that cannot be
    // measured is logged and left out of the canvas and of the placing alike:
    // placed anyway, it would push the later pictures past the canvas's end.
    std::vector<JoinPlacement> pictures;
};

// The canvas of a group, from the headers. The target comes from the size
// rule: the first measured picture's side, the largest, the smallest (1 when
// nothing was measured), or the custom size (128 when it is below 1).
JoinPlan planJoin(const std::vector<std::string>& paths, const JoinSettings& settings);

// One picture of the plan read and brought to its placed size (first frame,
// a BMP's alpha off, CMYK turned into sRGB); null when it cannot be read (the
// caller logs it, in plan order).
MagickWandPtr preparedJoinPicture(const JoinPlacement& placement, const JoinPlan& plan);

// Where the pictures go, one after the other: a picture that could not be
// read takes no room, so `next` is asked only for the pictures placed.
class JoinCursor {
public:
    explicit JoinCursor(const JoinPlan& plan) : plan_(plan) {}
    // The top-left corner of `placement` on the canvas.
    void next(const JoinPlacement& placement, long& x, long& y);

private:
    const JoinPlan& plan_;
    long offset_ = 0;
};

// The joined picture, or null when the group has fewer than two pictures or
// nothing could be placed. `background` fills the canvas: "none" keeps the gaps
// and the centring margins transparent; a colour lays everything on it (the
// same as flattening afterwards, without a second canvas).
MagickWandPtr joinGroup(const std::vector<std::string>& paths, const JoinSettings& settings,
                        const char* background = "none");
MagickWandPtr joinPlanned(const JoinPlan& plan, const char* background);

}  // namespace rz
