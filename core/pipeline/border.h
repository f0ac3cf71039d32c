#pragma once
// The border: a coloured frame with optional white padding, added around the
// picture (outside) or drawn inside it so the picture keeps its size.

#include <wand/MagickWand.h>

#include <cstdint>

namespace rz {

struct BorderPlan {
    bool crop = false;  // inside border: the picture is cropped first
    long cropWidth = 0, cropHeight = 0, cropX = 0, cropY = 0;
    long padding = 0;  // white, on every side
    long frame = 0;    // border colour, on every side
};

// Around the picture, which grows, or inside it, which keeps its size.
enum class BorderLocation { Outside, Inside };

// The record's `border_location`: 1 inside, anything else outside.
BorderLocation borderLocationOf(int recordValue);

// Frame S, padding P; resizeOn is `bSize`, which makes an inside border fit
// against the shorter side.
BorderPlan planBorder(long width, long height, BorderLocation location, long frame, long padding,
                      bool resizeOn);

void applyBorder(MagickWand* picture, BorderLocation location, long frame, long padding,
                 std::uint32_t colorref, bool resizeOn);

}  // namespace rz
