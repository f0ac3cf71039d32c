/*
 * Tests the application-wide AppEventFilter and the stepping function it uses for numeric fields.
 * Covered are the arithmetic of steppedFieldText, arrow keys on fields marked with
 * markNumericField, wheel events over the settings panel and the picture list, and the busy state
 * that swallows input and sets a wait cursor. FilteredWindow installs the filter on qApp for its
 * lifetime and removes it in its destructor, so no test leaves it behind for the next one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "services/preferences_store.h"
#include "shell/app_event_filter.h"
#include "shell/desktop_state.h"
#include "shell/main_window.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Up lowers by one and Down raises by one. Text at or below the minimum is left alone by Up, and
// text at or above the maximum is left alone by Down, even 12000 with a maximum of 9999. Empty
// text becomes the minimum for Up and the minimum plus one for Down. Surrounding spaces are
// trimmed: " 7 " gives 6.
TEST(NumericFieldKeys, UpLowersDownRaisesWithinTheLimits) {
    struct Row {
        const char* text;
        bool up;
        int min, max;
        const char* expected;
    };
    const Row rows[] = {
        {"10", true, 1, 9999, "9"},       {"10", false, 1, 9999, "11"},
        {"1", true, 1, 9999, "1"},        {"0", true, 1, 9999, "0"},  // at or below the minimum
        {"9999", false, 1, 9999, "9999"}, {"12000", false, 1, 9999, "12000"},
        {"", true, 0, 99, "0"},           {"", true, 1, 65535, "1"},
        {"", false, 0, 360, "1"},         {"360", false, 0, 360, "360"},
        {" 7 ", true, 0, 360, "6"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << '"' << r.text << "\" " << (r.up ? "Up" : "Down"));
        EXPECT_EQ(steppedFieldText(QString::fromUtf8(r.text), r.up, r.min, r.max),
                  QString::fromUtf8(r.expected));
    }
}

// The members are built in order (folder, store, state, window), and the filter is created without
// a window and given one in the constructor.
struct FilteredWindow {
    test::TempFolder folder;
    PreferencesStore store{folder.file("prefs")};
    DesktopState state{store};
    MainWindow window{state};
    AppEventFilter filter{nullptr};
    FilteredWindow() {
        filter.setMainWindow(&window);
        qApp->installEventFilter(&filter);
    }
    ~FilteredWindow() { qApp->removeEventFilter(&filter); }
};

TEST(NumericFieldKeys, ArrowKeysStepAMarkedFieldAndSelectIt) {
    FilteredWindow f;
    QLineEdit field(&f.window);
    // Marks the field with the range 1..9999, so 800 steps to 799 on Up and the whole new text is
    // selected.
    markNumericField(&field, 1, 9999);
    field.setText(QStringLiteral("800"));
    f.window.show();
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.text(), QStringLiteral("799"));
    EXPECT_EQ(field.selectedText(), QStringLiteral("799"));
    QTest::keyClick(&field, Qt::Key_Down);
    QTest::keyClick(&field, Qt::Key_Down);
    EXPECT_EQ(field.text(), QStringLiteral("801"));
    // An unmarked field keeps the keys to itself.
    QLineEdit plain(&f.window);
    plain.setText(QStringLiteral("5"));
    QTest::keyClick(&plain, Qt::Key_Up);
    EXPECT_EQ(plain.text(), QStringLiteral("5"));
}

// The wheel over a spin box inside the panel leaves its value at 50, and the panel's scroll area
// moves instead.
TEST(Wheel, NeverChangesAPanelControlAndScrollsThePanelInstead) {
    FilteredWindow f;
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    auto* spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    layout->addWidget(spin);
    // The 3000-pixel spacing makes the panel taller than the 700-pixel window, so the panel's
    // scroll bar has a range.
    layout->addSpacing(3000);  // taller than any window: the panel scrolls
    f.window.setSettingsPanel(panel);
    f.window.resize(1300, 700);
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    QScrollBar* bar = f.window.panelArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    const QPoint local = spin->rect().center();
    QWheelEvent wheel(local, spin->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    EXPECT_EQ(spin->value(), 50);
    EXPECT_GT(bar->value(), 0);
}

// Ctrl or Shift with the wheel over the picture list scrolls it like a plain
// wheel (by lines, vertically), not by pages or sideways.
TEST(Wheel, ReachesThePictureListWithoutModifiers) {
    FilteredWindow f;
    auto* list = new QListWidget;
    for (int i = 0; i < 400; ++i)
        list->addItem(QString::number(i));
    f.window.setPictureList(list);
    f.window.resize(1300, 700);
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    QScrollBar* bar = list->verticalScrollBar();
    // The list must scroll further than a page, so that a page-sized jump could be told apart from
    // a line-sized one.
    ASSERT_GT(bar->maximum(), bar->pageStep());
    auto turn = [&](Qt::KeyboardModifiers modifiers) {
        bar->setValue(0);
        const QPoint local = list->viewport()->rect().center();
        QWheelEvent wheel(local, list->viewport()->mapToGlobal(local), QPoint(), QPoint(0, -120),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
        return bar->value();
    };
    const int plain = turn(Qt::NoModifier);
    EXPECT_GT(plain, 0);
    EXPECT_EQ(turn(Qt::ControlModifier), plain);
    EXPECT_EQ(turn(Qt::ShiftModifier), plain);
}

// While busy, the filter sets a wait override cursor and typed keys never reach the field.
// Clearing busy removes the cursor and lets typing through again.
TEST(BusyGating, InputIsDiscardedWhileTheWorkerWalks) {
    FilteredWindow f;
    QLineEdit field(&f.window);
    f.window.show();
    field.setFocus();
    f.filter.setBusy(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTest::keyClicks(&field, QStringLiteral("abc"));
    EXPECT_EQ(field.text(), QString());
    f.filter.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::keyClicks(&field, QStringLiteral("abc"));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

}  // namespace
}  // namespace rz
