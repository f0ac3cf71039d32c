// The join and slice windows on the offscreen platform: the controls that
// follow each other (the shared size-rule index, the division groups), the
// drops of each source mode, the picture list, and runs that end with the
// question or, for a list too tall for a JPEG, with the error box.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <filesystem>

#include "shell/join_tool_window.h"
#include "shell/slice_tool_window.h"
#include "tool_window_fixture.h"

namespace rz {
namespace {

namespace fs = std::filesystem;
using test::ChannelEvent;

// Adds only a PNG writer to test::ToolWindowTest. The temporary folder, store, recording channel
// and main window the tests use are not declared here and come from that base.
class JoinSliceWindows : public test::ToolWindowTest {
protected:
    // Writes a solid red PNG under the test folder and returns its path, so a test can pass the
    // same path to addPictures more than once. The picture is 60 x 40 unless a size is given.
    std::string writePng(const std::string& name, long width = 60, long height = 40) {
        return writeSolid(name, "PNG", "#c03030", width, height);
    }
};

// One size-rule index is shared by the width list and the height list, so changing either moves
// the other. The label and the visible list follow the layout, and index 3 alone shows the custom
// size field.
TEST_F(JoinSliceWindows, JoinSizeRuleIsOneIndexShownInTheLayoutsWords) {
    JoinToolWindow window(&mainWindow, store, &channel);
    window.openTool();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vendaro图片批量拼接工具"));
    // Opening a tool hides the main window.
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(window.minimumWidth(), 610);
    // Unlike the fixed-size tools, the minimum width is 610 and there is no practical maximum.
    EXPECT_GT(window.maximumWidth(), 10000);  // resizable, unlike the fixed tools
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    EXPECT_EQ(window.sizeRuleLabel()->text(), QStringLiteral("图片宽："));
    EXPECT_TRUE(window.widthRuleList()->isVisible());
    EXPECT_FALSE(window.heightRuleList()->isVisible());
    EXPECT_FALSE(window.customSizeField()->isVisible());
    // Index 2 set on the visible width list shows up on the hidden height list as well.
    window.widthRuleList()->setCurrentIndex(2);
    EXPECT_EQ(window.heightRuleList()->currentIndex(), 2);
    window.horizontalRadio()->click();
    EXPECT_EQ(window.sizeRuleLabel()->text(), QStringLiteral("图片高："));
    EXPECT_FALSE(window.widthRuleList()->isVisible());
    // After the switch to the horizontal layout, the height list shows index 2's wording, "use the
    // shortest picture's height in each group".
    EXPECT_EQ(window.heightRuleList()->currentText(), QStringLiteral("使用每组最矮的一张图片高度"));
    window.heightRuleList()->setCurrentIndex(3);
    EXPECT_EQ(window.widthRuleList()->currentIndex(), 3);
    // Index 3 shows the custom size field, and going back to 0 hides it again.
    EXPECT_TRUE(window.customSizeField()->isVisible());
    window.heightRuleList()->setCurrentIndex(0);
    EXPECT_FALSE(window.customSizeField()->isVisible());

    window.spacingSlider()->setValue(17);
    EXPECT_EQ(window.spacingLabel()->text(), QStringLiteral("17"));
    // form() reads the controls back. Layout 2 is the one the horizontal radio set, sizeRule 0 is
    // the last index chosen on the height list, and spacing is the slider value.
    const JoinForm f = window.form();
    EXPECT_EQ(f.settings.layout, 2);
    EXPECT_EQ(f.settings.sizeRule, 0);
    EXPECT_EQ(f.settings.spacing, 17);
}

TEST_F(JoinSliceWindows, JoinDropsFollowTheSourceMode) {
    writePng("one/a.png");
    writePng("two/a.png");
    writePng("two/b.png");
    test::writeTestFile(dir.file("notes.txt"), "x");
    JoinToolWindow window(&mainWindow, store, &channel);
    window.openTool();

    // Folder mode: one folder, and only one with something to join.
    window.dropPaths({qs(dir.file("notes.txt"))});
    // Two folders in one drop are refused with the same message as the text file.
    window.dropPaths({qs(dir.file("one")), qs(dir.file("two"))});
    // Folder "one" holds a single picture, which is not enough to join. It is refused with its own
    // message, and the source field stays empty.
    window.dropPaths({qs(dir.file("one"))});
    EXPECT_TRUE(window.sourceField()->text().isEmpty());
    window.dropPaths({qs(dir.file("two"))});
    EXPECT_EQ(window.sourceField()->text(), qs(dir.file("two")));
    // The output folder defaults to the source path with "_处理后" appended.
    EXPECT_EQ(window.outputField()->text(), qs(dir.file("two_处理后")));

    // List mode: pictures only, a folder refuses the whole drop.
    window.listModeRadio()->click();
    window.dropPaths({qs(dir.file("two/a.png")), qs(dir.file("one"))});
    // Across the two list-mode drops only one message is recorded, and only the second drop's two
    // pictures reach the list.
    window.dropPaths(
        {qs(dir.file("two/a.png")), qs(dir.file("notes.txt")), qs(dir.file("two/b.png"))});
    EXPECT_EQ(window.pictureList()->count(), 2);

    auto shown = messages();
    // There are four messages, in drop order: the text file, the two folders, the folder with one
    // picture, then the single list-mode refusal.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, "当前模式：一次只支持拖入一个文件夹");
    EXPECT_EQ(shown[1].text, "当前模式：一次只支持拖入一个文件夹");
    EXPECT_EQ(shown[2].text, "文件夹 " + dir.file("one") + " 中没有可拼接的图片。");
    EXPECT_EQ(shown[3].text, "当前模式：只支持拖入图片文件，格式：jpg, png, gif, bmp");
    for (const ChannelEvent& e : shown)
        EXPECT_EQ(e.caption, "提示");
}

TEST_F(JoinSliceWindows, JoinListKeepsDuplicatesAndItsButtonsFollowIt) {
    const std::string x = writePng("x.png", 60, 40);
    const std::string y = writePng("y.png", 30, 20);
    JoinToolWindow window(&mainWindow, store, &channel);
    window.setWorkers(1);
    window.openTool();
    window.listModeRadio()->click();
    EXPECT_FALSE(window.removeButton()->isEnabled());
    EXPECT_FALSE(window.clearButton()->isEnabled());
    // Adding the same two paths twice gives four rows in order, so row 2 is x.png again.
    window.addPictures({qs(x), qs(y), qs(x), qs(y)});
    ASSERT_EQ(window.pictureList()->count(), 4);
    EXPECT_EQ(window.pictureList()->item(2)->text(), QStringLiteral("x.png"));
    EXPECT_TRUE(window.clearButton()->isEnabled());
    // Clear follows a non-empty list; Remove needs a selected row, and none is selected yet.
    EXPECT_FALSE(window.removeButton()->isEnabled());
    // An over-long path is refused with its box and ends the adding.
    window.addPictures({qs(dir.file(std::string(300, 'a') + ".png")), qs(x)});
    EXPECT_EQ(window.pictureList()->count(), 4);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "提示");
    // clear() drops the recorded events, so later counts start from zero.
    channel.clear();

    // Removing the last entry selects the one before it.
    window.pictureList()->setCurrentRow(3);
    EXPECT_TRUE(window.removeButton()->isEnabled());
    window.removeButton()->click();
    ASSERT_EQ(window.pictureList()->count(), 3);
    EXPECT_EQ(window.pictureList()->currentRow(), 2);
    // form().pictureList keeps the full paths in row order, duplicates included.
    EXPECT_EQ(window.form().pictureList, (std::vector<std::string>{x, y, x}));

    // No output folder yet: the hint under its button.
    window.start();
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_EQ(hints()[0].text, "请选择图片拼接后保存到的位置");

    // A JPEG list result too tall for the format is an error box and a failed run.
    channel.clear();
    // The two heights sum to 32750 + 32751 = 65501, the figure the error box names.
    const std::string tallA = writePng("tall/a.png", 10, 32750);
    const std::string tallB = writePng("tall/b.png", 10, 32751);
    window.clearButton()->click();
    window.addPictures({qs(tallA), qs(tallB)});
    window.outputField()->setText(qs(dir.file("out")));
    // wait() returns on the next emission, so this one spy serves both runs below.
    QSignalSpy ended(&window, &ToolWindow::runEnded);
    window.start();
    ASSERT_TRUE(ended.wait(20000));
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "错误");
    EXPECT_NE(shown[0].text.find("拼接后的图片高度: 65501 像素"), std::string::npos);
    // The failed run leaves no file under the first picture's name, and Start is enabled again.
    EXPECT_FALSE(fs::exists(dir.file("out/a_拼接后.jpg")));
    EXPECT_TRUE(window.startButton()->isEnabled());

    // The same list, duplicates and all, joined: 40 + 20 + 40 high.
    channel.clear();
    window.clearButton()->click();
    // The result is 60 wide and 40 + 20 + 40 = 100 high, since the default spacing adds nothing.
    // The file is named after the first picture, x.
    window.addPictures({qs(x), qs(y), qs(x)});
    window.start();
    ASSERT_TRUE(ended.wait(20000));
    shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "图片处理已完成，是否查看处理后的图片？");
    EXPECT_EQ(shown[0].caption, "完成");
    const test::WrittenPicture joined = test::inspectPicture(dir.file("out/x_拼接后.jpg"));
    ASSERT_TRUE(joined.readable);
    EXPECT_EQ(joined.width, 60u);
    EXPECT_EQ(joined.height, 100u);
    // The run stores the list source mode as sourceType 1.
    EXPECT_EQ(loadJoinSettings(store).sourceType, 1);

    // Reopening empties the list and comes back in list mode.
    window.close();
    window.openTool();
    EXPECT_EQ(window.pictureList()->count(), 0);
    EXPECT_TRUE(window.listModeRadio()->isChecked());
    EXPECT_TRUE(window.outputField()->text().isEmpty());
}

TEST_F(JoinSliceWindows, JoinFolderRunJoinsEachSubfolder) {
    writePng("trip/a/1.png", 80, 50);
    writePng("trip/a/2.png", 40, 50);
    writePng("trip/b/1.png", 80, 50);
    writePng("trip/b/2.png", 80, 30);
    writePng("trip/own.png");  // the folder's own pictures are not joined
    JoinToolWindow window(&mainWindow, store, &channel);
    window.setWorkers(2);
    window.openTool();
    ASSERT_TRUE(window.chooseJoinFolder(qs(dir.file("trip")), true));
    window.spacingSlider()->setValue(5);
    window.outputFormat()->setFormat("PNG");
    // The Yes answer to the completion question opens the output folder once, as checked below.
    runToTheEnd(window, MessageAnswer::Yes);
    const test::WrittenPicture a = test::inspectPicture(dir.file("trip_处理后/a.png"));
    const test::WrittenPicture b = test::inspectPicture(dir.file("trip_处理后/b.png"));
    // Group a takes the widest width, 80. Its height is 50 + 5 + 50 = 105, with spacing 5 between
    // the two pictures.
    EXPECT_EQ(a.width, 80u);
    EXPECT_EQ(a.height, 105u);
    EXPECT_TRUE(a.hasAlpha);  // the centring margin stays transparent
    // Group b is 50 + 5 + 30 = 85 high.
    EXPECT_EQ(b.height, 85u);
    // Outputs are named after each subfolder; trip's own picture yields nothing.
    EXPECT_FALSE(fs::exists(dir.file("trip_处理后/trip.png")));
    auto opened = channel.eventsOf(ChannelEvent::Kind::OpenFolder);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, dir.file("trip_处理后"));
    // The run stores the spacing and the format it used.
    const JoinSettings stored = loadJoinSettings(store);
    EXPECT_EQ(stored.spacing, 5);
    EXPECT_EQ(stored.format, "PNG");
}

TEST_F(JoinSliceWindows, SliceDivisionGroupsEnableWhatIsChosen) {
    SliceToolWindow window(&mainWindow, store, &channel);
    window.openTool();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vendaro图片批量切片工具"));
    // The slice window has a fixed size, unlike the resizable join window.
    EXPECT_EQ(window.size(), QSize(601, 431));
    EXPECT_TRUE(window.pageBox()->isChecked());
    const auto& h = window.horizontal();
    EXPECT_FALSE(h.box->isChecked());
    EXPECT_FALSE(h.byCount->isEnabled());
    EXPECT_FALSE(h.count->isEnabled());
    // Checking a group enables its two radios with by-count chosen, and enables only the field of
    // the chosen radio.
    h.box->setChecked(true);
    EXPECT_TRUE(h.byCount->isChecked());
    EXPECT_TRUE(h.byPixels->isEnabled());
    EXPECT_TRUE(h.count->isEnabled());
    EXPECT_FALSE(h.pixels->isEnabled());
    h.byPixels->click();
    EXPECT_FALSE(h.count->isEnabled());
    EXPECT_TRUE(h.pixels->isEnabled());
    // Unchecking the group disables the fields again but keeps by-pixels chosen, which the
    // empty-field hint below relies on.
    h.box->setChecked(false);
    EXPECT_FALSE(h.pixels->isEnabled());

    // Neither division: a hint under each group, nothing starts.
    window.chooseSource(qs(dir.path()));
    window.start();
    auto shown = hints();
    ASSERT_EQ(shown.size(), 2u);
    for (const ChannelEvent& e : shown) {
        EXPECT_EQ(e.caption, "看这里");
        EXPECT_EQ(e.text, "【水平划分】与【垂直划分】至少勾选一项");
    }
    EXPECT_NE(shown[0].control, shown[1].control);

    // The chosen field is checked: by pixels, left empty.
    channel.clear();
    // Re-checking the horizontal group brings back by-pixels with an empty pixels field, so the
    // single hint points at HorizontalPixelsField.
    h.box->setChecked(true);
    window.start();
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_EQ(hints()[0].text, "这里不能为空");
    EXPECT_EQ(hints()[0].control, controlId(SliceControl::HorizontalPixelsField));
}

TEST_F(JoinSliceWindows, SliceRunCutsEachPictureAndRemembersTheDivisions) {
    // The 100 x 61 picture is cut into 2 rows by count and into 60-pixel columns. The rows are 31
    // and 30, with the odd pixel going to the first, and the columns are 60 and the 40 left over.
    writePng("art/scene.png", 100, 61);
    SliceToolWindow window(&mainWindow, store, &channel);
    window.setWorkers(1);
    window.openTool();
    window.chooseSource(qs(dir.file("art")));
    EXPECT_EQ(window.outputField()->text(), qs(dir.file("art_处理后")));
    window.horizontal().box->setChecked(true);
    window.horizontal().count->setText(QStringLiteral("2"));
    window.vertical().box->setChecked(true);
    window.vertical().byPixels->click();
    window.vertical().pixels->setText(QStringLiteral("60"));
    QSignalSpy ended(&window, &ToolWindow::runEnded);
    window.start();
    ASSERT_TRUE(ended.wait(20000));
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "图片处理已完成，是否查看处理后的图片？");
    // Pieces go into a subfolder named after the picture, numbered row by row from left to right.
    const std::string pieces = dir.file("art_处理后/scene");
    const std::pair<const char*, std::pair<size_t, size_t>> expected[] = {
        {"scene-1.jpg", {60, 31}},
        {"scene-2.jpg", {40, 31}},
        {"scene-3.jpg", {60, 30}},
        {"scene-4.jpg", {40, 30}}};
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name);
        const test::WrittenPicture piece = test::inspectPicture(pieces + "/" + name);
        ASSERT_TRUE(piece.readable);
        EXPECT_EQ(piece.width, size.first);
        EXPECT_EQ(piece.height, size.second);
    }
    // A scene.html file is written next to the piece folder.
    EXPECT_TRUE(fs::exists(dir.file("art_处理后/scene.html")));

    // Reopening clears the source but restores both division groups, including each group's chosen
    // radio and the enabled field that goes with it.
    window.close();
    window.openTool();
    EXPECT_TRUE(window.sourceField()->text().isEmpty());
    EXPECT_TRUE(window.horizontal().box->isChecked());
    EXPECT_EQ(window.horizontal().count->text(), QStringLiteral("2"));
    EXPECT_TRUE(window.vertical().byPixels->isChecked());
    EXPECT_TRUE(window.vertical().pixels->isEnabled());
    EXPECT_FALSE(window.vertical().count->isEnabled());
    EXPECT_EQ(window.vertical().pixels->text(), QStringLiteral("60"));
}

TEST_F(JoinSliceWindows, EveryControlHasTheNameAScreenReaderSays) {
    JoinToolWindow join(&mainWindow, store, &channel);
    SliceToolWindow slice(&mainWindow, store, &channel);
    // Both windows are scanned one after the other over the same main window.
    for (ToolWindow* window : std::initializer_list<ToolWindow*>{&join, &slice}) {
        window->openTool();
        // The join window's list row and each layout's rule list, shown in turn.
        if (window == &join) {
            join.listModeRadio()->click();
            join.horizontalRadio()->click();
        }
        SCOPED_TRACE(window->windowTitle().toStdString());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // A widget counts as a control if it is a line edit, combo box, slider, any button
            // type or list widget.
            const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QSlider*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                 qobject_cast<QListWidget*>(w);
            // Children of a combo box are skipped; the combo itself is still checked.
            if (!control || qobject_cast<QComboBox*>(w->parentWidget()))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            // On failure the message names the class and objectName of the widget that lacks a
            // name.
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
        window->close();
    }
}

}  // namespace
}  // namespace rz
