#pragma once
// The 96 x 96 thumbnail of a picture in the picture list: the picture fitted into
// 94 x 94 on white, turned by its pending rotation and mirroring, inside a
// 1-pixel "#d4d0c8" frame. Returned as plain pixels; the desktop shell makes the
// icon from them.

#include <cstdint>
#include <string>
#include <vector>

namespace rz {

inline constexpr int kListIconSize = 96;
inline constexpr int kListIconPictureSize = 94;

struct ListIconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
};

struct ListIconOptions {
    // Lets the JPEG decoder scale by a power of two on the way in (never below
    // twice the icon), which makes a camera photo several times cheaper. The
    // icon is the same either way, up to resampling.
    bool jpegSizeHint = true;
};

// Where the fitted picture sits on the 94 x 94 canvas and how large it is.
struct IconPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
IconPlacement placeInListIcon(int width, int height);

// 1 with the icon; 0 when the picture cannot be read or the icon cannot be made;
// -1 for an animated GIF. `mirror` and `angle` are the picture's pending mirror
// state and clockwise rotation.
int makeListIcon(const std::string& path, int mirror, int angle, ListIconImage& icon,
                 const ListIconOptions& options = {});

}  // namespace rz
