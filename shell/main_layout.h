#pragma once
// Where the picture list, the settings panel, the hint picture and the banner
// go in the main window. Coordinates of the area below the toolbar and above
// the status bar, except the banner (window coordinates).

#include <QRect>
#include <QSize>

namespace rz {

inline constexpr int kPanelContentWidth = 243;  // plus one scroll bar
inline constexpr QSize kHintSize{293, 52};
inline constexpr QSize kBannerSize{239, 45};

struct MainLayout {
    QRect list;   // the picture list and, over it, the preview
    QRect panel;  // the settings panel's scroll area
    QRect hint;   // centred in the list while the list is empty
};

// `panelScrolls`: the panel's content is taller than `area`; the panel then moves
// left by a scroll bar and two pixels and shows its own scroll bar.
MainLayout mainLayout(QSize area, int scrollBarWidth, bool panelScrolls);

// The banner sits at the right of the toolbar while there are banner pictures
// and the window is wider than its minimum width plus 332.
bool bannerVisible(bool hasPictures, int windowWidth, int minimumWidth);
QRect bannerGeometry(int windowWidth);

}  // namespace rz
