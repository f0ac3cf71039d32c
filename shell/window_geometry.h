#pragma once
// The main window's size and position rules, measured against the screen's
// available ("maximised") area.

namespace rz {

inline constexpr int kDesignWidth = 1260;
inline constexpr int kDesignHeight = 480;

int mainWindowClientWidth(int maximisedWidth);
int mainWindowClientHeight(int maximisedHeight);

struct WindowPosition {
    int x = 0, y = 0;
};
WindowPosition centredMainWindowPosition(int screenWidth, int maximisedHeight, int clientWidth,
                                         int clientHeight);

}  // namespace rz
