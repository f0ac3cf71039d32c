/*
 * Plain arithmetic that sizes the main window against the screen's available area and centres it,
 * with no Qt calls.
 */
#include "shell/window_geometry.h"

namespace rz {

// The design width, cut to 8 under a screen not wider than it, then widened by 24 or 8 when room
// allows: 1920 gives 1284, 1280 gives 1268, 1260 gives 1252.
int mainWindowClientWidth(int maximisedWidth) {
    int width = kDesignWidth;
    if (width >= maximisedWidth)
        width = maximisedWidth - 8;
    if (width + 32 < maximisedWidth) {
        width += 24;
    } else if (width + 16 < maximisedWidth) {
        width += 8;
    }
    return width;
}

int mainWindowClientHeight(int maximisedHeight) {
    struct Step {
        int atLeast, height;
    };
    // Checked from the highest threshold down: 768 gives 750, 700 gives 642, and anything below
    // 537 the design height 480.
    static constexpr Step steps[] = {{928, 928}, {750, 750}, {724, 676}, {666, 642},
                                     {632, 584}, {587, 539}, {563, 515}, {537, 489}};
    for (const Step& s : steps)
        if (maximisedHeight >= s.atLeast)
            return s.height;
    return kDesignHeight;
}

WindowPosition centredMainWindowPosition(int screenWidth, int maximisedHeight, int clientWidth,
                                         int clientHeight) {
    // Centred, then lifted 26: a 1920 by 1040 area and a 1284 by 750 window give (318, 119).
    return {(screenWidth - clientWidth) / 2, (maximisedHeight - clientHeight) / 2 - 26};
}

}  // namespace rz
