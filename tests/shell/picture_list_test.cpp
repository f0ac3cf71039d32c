/*
 * Tests the picture list inside the main window: the empty-list hint, the status bar's count and
 * selection text, and the toolbar actions enabled by the list and its selection. It also covers
 * rotate and flip on selected entries, switching thumbnails off to the column view with its stored
 * preference, Delete on the list, and where focus goes on reactivation. Each test builds a fresh
 * window, store and folder, with the list attached in the fixture constructor. Tests wait for the
 * status bar count to catch up before checking further.
 */
#include "shell/picture_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "services/preferences_store.h"
#include "shell/commands.h"
#include "shell/desktop_state.h"
#include "shell/main_window.h"
#include "shell/thumbnail_worker.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

class PictureListTest : public testing::Test {
protected:
    // The image library is started once for the suite, before any picture is written or read.
    static void SetUpTestSuite() { test::startImageLibraryForTests(); }
    PictureListTest() {
        // The list takes the shared state and the window's user channel. attachPictureList places
        // it in the window, which is shown so the visibility checks mean something.
        list = new PictureList(state, window.userChannel());
        attachPictureList(window, *list);
        window.resize(1300, 700);
        window.show();
    }
    // Writes a 300 x 200 solid PNG, the size the single-selection info line is checked against.
    std::string picture(const std::string& name) {
        const std::string path = folder.file(name);
        test::writeTestFile(path, test::solidPictureBytes(300, 200, "#336699", "PNG"));
        return path;
    }
    // Polls for up to 20 s until status part 0 reads "<count> 张图片" for the list's current count.
    void waitForThumbnails() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return window.statusPart(0)->text() ==
                       QStringLiteral("%1 张图片").arg(list->count());
            },
            20000));
    }

    test::TempFolder folder;
    PreferencesStore store{folder.file("prefs")};
    DesktopState state{store};
    MainWindow window{state};
    PictureList* list;
};

TEST_F(PictureListTest, HintShowsOnlyWhileTheListIsEmpty) {
    EXPECT_TRUE(window.listHint()->isVisible());
    // The hint lies over the list area.
    EXPECT_TRUE(window.listHint()->geometry().intersects(list->geometry()));
    list->addDropped({QString::fromStdString(picture("a.png"))});
    EXPECT_FALSE(window.listHint()->isVisible());
    EXPECT_EQ(list->count(), 1);
    waitForThumbnails();
    // removeAll brings the hint back.
    list->removeAll();
    EXPECT_TRUE(window.listHint()->isVisible());
}
TEST_F(PictureListTest, SelectionTurnsAndThumbnailsOff) {
    QStringList paths;
    for (const char* n : {"a.png", "b.png", "c.png"})
        paths << QString::fromStdString(picture(n));
    list->addDropped(paths);
    waitForThumbnails();
    EXPECT_EQ(window.statusPart(0)->text(), QStringLiteral("3 张图片"));
    // Start is enabled by a non-empty list; Rotate needs a selection.
    EXPECT_TRUE(window.toolbarAction(cmd::StartRun)->isEnabled());
    EXPECT_FALSE(window.toolbarAction(cmd::RotateLeft)->isEnabled());

    list->selectAll();
    EXPECT_EQ(window.statusPart(1)->text(), QStringLiteral("选中了 3 张图片"));
    EXPECT_TRUE(window.toolbarAction(cmd::RotateLeft)->isEnabled());
    // One RotateRight gives angle 270, and FlipHorizontal sets mirror 1, on all three selected
    // entries.
    window.runCommand(cmd::RotateRight);
    window.runCommand(cmd::FlipHorizontal);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list->store().at(i).angle, 270);
        EXPECT_EQ(list->store().at(i).mirror, 1);
    }
    waitForThumbnails();

    // One selected: the info line of that picture.
    list->iconView()->selectionModel()->select(list->iconView()->model()->index(1, 0),
                                               QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(window.statusPart(1)->text().startsWith(QStringLiteral("尺寸: 300 x 200")))
        << window.statusPart(1)->text().toStdString();

    // Toggling off swaps to the column view and stores is_show_thumbnail 0 under the main key. It
    // also drops the decoration from the model and shows the folder in column 1, headed "位置".
    window.runCommand(cmd::ToggleThumbnails);
    EXPECT_FALSE(list->thumbnailsOn());
    EXPECT_TRUE(list->columnView()->isVisible());
    EXPECT_FALSE(list->iconView()->isVisible());
    std::int32_t stored = -1;
    ASSERT_TRUE(store.readNumber(StoreKey::Main, "is_show_thumbnail", stored));
    EXPECT_EQ(stored, 0);
    EXPECT_FALSE(list->iconView()->model()->index(0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(list->iconView()->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("位置"));
    EXPECT_EQ(list->iconView()->model()->index(0, 1).data().toString(),
              QString::fromStdString(folder.path()));

    // Delete on the list removes the selection; all selected empties the list.
    QTest::keyClick(list->columnView(), Qt::Key_Delete);
    EXPECT_EQ(list->count(), 2);
    list->selectAll();
    QTest::keyClick(list->columnView(), Qt::Key_Delete);
    EXPECT_EQ(list->count(), 0);
    // Emptying the list resets the store's sequence counter to 0 and disables Start.
    EXPECT_EQ(list->store().sequenceCounter(), 0);
    EXPECT_FALSE(window.toolbarAction(cmd::StartRun)->isEnabled());
}

// Coming back to the window: the keyboard goes to the list when it has a
// selection, else to the window, so Delete and the arrows act on the list.
TEST_F(PictureListTest, ActivationFocusesTheListOnlyWithASelection) {
    QWidget other;
    other.show();
    // Activates another window and then the main one, waiting on each, so the main window gets a
    // fresh activation.
    auto reactivate = [&] {
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    };
    list->addDropped({QString::fromStdString(picture("a.png"))});
    waitForThumbnails();
    reactivate();
    EXPECT_EQ(QApplication::focusWidget(), &window);
    list->selectAll();
    reactivate();
    EXPECT_EQ(QApplication::focusWidget(), list->iconView());
}

TEST(PictureLocation, FolderOfThePathWithTheRootKept) {
    // The location is the parent folder; for a file at the root, "/" is kept rather than an empty
    // string.
    EXPECT_EQ(pictureLocation("/photos/trip/x.jpg"), QStringLiteral("/photos/trip"));
    EXPECT_EQ(pictureLocation("/x.jpg"), QStringLiteral("/"));
}

}  // namespace
}  // namespace rz
