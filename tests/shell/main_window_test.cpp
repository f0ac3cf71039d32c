/*
 * Tests the main window shell: its title and empty status bar, and the size rules that turn the
 * available screen size into client width, height and a centred position. It also covers the
 * placement that applies those rules, the info log window that appears on its first entry and only
 * hides on close, and the balloon hints that leave one open. The geometry rules are plain
 * functions checked against tables of boundary values, while the other tests build widgets
 * directly over a temporary store.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "services/preferences_store.h"
#include "shell/balloon_hint.h"
#include "shell/desktop_state.h"
#include "shell/info_window.h"
#include "shell/main_window.h"
#include "shell/window_geometry.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// A main window over a preference store of its own.
struct WindowFixture {
    // The members are declared in build order: the store lives in the folder, the state reads the
    // store, and the window takes the state. Reordering them would use one before it is built.
    test::TempFolder folder;
    PreferencesStore store{folder.file("prefs")};
    DesktopState state{store};
    MainWindow window{state};
};

TEST(MainWindow, TitleAndEmptyStatusBar) {
    WindowFixture f;
    MainWindow& w = f.window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vendaro图片批量处理工具(V13.0)"));
    // An empty list reads "0 张图片" (0 pictures), and the selection part is blank.
    EXPECT_EQ(w.statusPart(0)->text(), QStringLiteral("0 张图片"));
    EXPECT_TRUE(w.statusPart(1)->text().isEmpty());
}

TEST(MainWindowGeometry, HeightFollowsTheMaximisedHeight) {
    // Each pair is a maximised height and the expected client height. The rule is a step function,
    // and the pairs pin both sides of each step: 928 keeps 928, but 927 drops to 750.
    const std::pair<int, int> cases[] = {
        {1040, 928}, {928, 928}, {927, 750}, {750, 750}, {749, 676}, {724, 676}, {723, 642},
        {666, 642},  {665, 584}, {632, 584}, {631, 539}, {600, 539}, {587, 539}, {586, 515},
        {563, 515},  {562, 489}, {537, 489}, {536, 480}, {300, 480},
    };
    for (auto [maximised, height] : cases)
        EXPECT_EQ(mainWindowClientHeight(maximised), height) << maximised;
}

TEST(MainWindowGeometry, WidthFollowsTheMaximisedWidth) {
    // Each pair is a maximised width and the client width. At 1293 the width still gets 1260 + 24
    // = 1284, at 1292 only 1260 + 8 = 1268, at 1276 neither, and 1260 itself gives 1260 - 8 =
    // 1252.
    const std::pair<int, int> cases[] = {
        {1920, 1284},                // room for +24
        {1293, 1284},                // 1260 + 32 < 1293
        {1292, 1268},                // only +8 fits
        {1277, 1268}, {1276, 1260},  // neither
        {1260, 1252},                // design width does not fit: maximised - 8
        {1024, 1016},
    };
    for (auto [maximised, width] : cases)
        EXPECT_EQ(mainWindowClientWidth(maximised), width) << maximised;
}

TEST(MainWindowGeometry, CentredAboveTheMiddle) {
    // x is the even split, (1920 - 1284) / 2 = 318. y is 30, above the even split of (1040 - 928)
    // / 2 = 56.
    WindowPosition p = centredMainWindowPosition(1920, 1040, 1284, 928);
    EXPECT_EQ(p.x, 318);
    EXPECT_EQ(p.y, 30);
}

TEST(MainWindow, ClientAreaTakesTheRuleSizes) {
    WindowFixture f;
    MainWindow& w = f.window;
    // Both expected values are computed from the primary screen's available geometry, the same
    // screen placeOnScreen is given.
    w.placeOnScreen(QGuiApplication::primaryScreen());
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w.clientSize().width(), mainWindowClientWidth(avail.width()));
    EXPECT_EQ(w.clientSize().height(), mainWindowClientHeight(avail.height()));
}

TEST(InfoWindow, HiddenUntilTheFirstEntryAndClosingOnlyHides) {
    InfoWindow log;
    EXPECT_EQ(log.windowTitle(), QStringLiteral("信息 - F2"));
    EXPECT_EQ(log.size(), QSize(616, 168));
    EXPECT_TRUE(log.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(log.isVisible());

    log.appendEntry(QStringLiteral("图片读取失败:\r\n/a.jpg"));
    EXPECT_TRUE(log.isVisible());
    // Each entry is stored followed by a blank line, "\r\n\r\n".
    EXPECT_EQ(log.logText(), u"图片读取失败:\r\n/a.jpg\r\n\r\n");
    auto* field = log.findChild<QPlainTextEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isReadOnly());
    // The log shows green text on black.
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(0, 0, 0));

    // close only hides the window, and toggle then shows it again.
    log.close();
    EXPECT_FALSE(log.isVisible());
    log.toggle();
    EXPECT_TRUE(log.isVisible());
}

TEST(BalloonHints, EighthHintLeavesExactlyOneOpen) {
    QWidget host;
    host.resize(200, 100);
    host.show();
    BalloonHints& hints = BalloonHints::instance();
    hints.closeAll();
    QList<QPointer<BalloonHint>> shown;
    // Eight hints are shown in a row on the same host.
    for (int i = 0; i < 8; ++i)
        shown << hints.show(&host, QStringLiteral("请输入"), HintIcon::Warning,
                            QStringLiteral("提示"), false);
    // Flushing deferred deletes nulls the QPointers of closed hints before they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int open = 0;
    for (auto& h : shown)
        open += h ? 1 : 0;
    // Only one of the eight pointers survives, matching the registry's count of 1.
    EXPECT_EQ(open, 1);
    EXPECT_EQ(hints.count(), 1u);
    // The arrow points at the centre of the control's bottom edge.
    QPoint bottomCentre = host.mapToGlobal(QPoint(host.width() / 2, host.height()));
    // arrowTip is in global coordinates, so the expected point is mapped to global too.
    EXPECT_EQ(shown.last()->arrowTip(), bottomCentre);
    hints.closeAll();
}

}  // namespace
}  // namespace rz
