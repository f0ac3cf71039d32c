/*
 * Places the main window's three pieces: the settings panel is pinned to the right edge, the
 * picture list fills the space to its left, and the hint is centred inside the list. It also
 * decides where the banner goes and when it shows.
 */
#include "shell/main_layout.h"

#include <algorithm>

namespace rz {

MainLayout mainLayout(QSize area, int scrollBarWidth, bool panelScrolls) {
    MainLayout l;
    int panelWidth = kPanelContentWidth + scrollBarWidth;
    int panelX = area.width() - panelWidth;
    // With a 1000×600 area and a 17-pixel scroll bar, the panel is 260 wide at x 740. If the panel
    // scrolls, it becomes 279 wide at x 721. In the first case the list is 733×594 at (1,6), and
    // the 293×52 hint lands at (221,277).
    if (panelScrolls) {
        panelX -= scrollBarWidth + 2;
        panelWidth += scrollBarWidth + 2;
    }
    l.panel = QRect(panelX, 0, panelWidth, area.height());
    // The list starts 6 pixels lower than the panel and ends 6 short of it.
    l.list = QRect(1, 6, std::max(0, panelX - 6 - 1), std::max(0, area.height() - 6));
    l.hint = QRect(l.list.x() + (l.list.width() - kHintSize.width()) / 2,
                   l.list.y() + (l.list.height() - kHintSize.height()) / 2, kHintSize.width(),
                   kHintSize.height());
    return l;
}

// With a minimum width of 900, the banner shows only from a window width of 1233 upward.
bool bannerVisible(bool hasPictures, int windowWidth, int minimumWidth) {
    return hasPictures && windowWidth > minimumWidth + 332;
}

// A window 1200 wide puts the banner's left edge at x 949, so its 239 pixels end 12 short of the
// edge.
QRect bannerGeometry(int windowWidth) {
    return QRect(windowWidth - 251, 4, kBannerSize.width(), kBannerSize.height());
}

}  // namespace rz
