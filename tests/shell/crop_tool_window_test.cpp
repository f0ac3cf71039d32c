// The crop tool's window on the offscreen platform: its shape, the two source
// modes with their drops and list, the rule fields per mode, the overwrite
// question, Enter and Tab in the numeric fields, and whole runs in both modes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <filesystem>

#include "shell/crop_tool_window.h"
#include "tool_window_fixture.h"

namespace rz {
namespace {

namespace fs = std::filesystem;
using test::ChannelEvent;

// Fixture over the shared tool-window base. The window member is built with the base's main
// window, store and channel. SetUp runs the base setup first and then sets the window's workers to
// 2.
class CropWindow : public test::ToolWindowTest {
protected:
    void SetUp() override {
        ToolWindowTest::SetUp();
        window.setWorkers(2);
    }

    // Writes a solid, half-transparent picture at `name` in `format`, 80×60 unless other sizes are
    // given.
    void writePicture(const std::string& name, const char* format, long width = 80,
                      long height = 60) {
        writeSolid(name, format, "rgba(30,90,200,0.5)", width, height);
    }

    // Runs this window through the base fixture's full run, replying with `answer`.
    void runToTheEnd(MessageAnswer answer) { ToolWindowTest::runToTheEnd(window, answer); }

    // Indexes the window's numeric fields without a bounds check; these tests use indexes 0 to 13.
    QLineEdit* field(int index) { return window.numericFields()[static_cast<std::size_t>(index)]; }

    CropToolWindow window{&mainWindow, store, &channel};
};

TEST_F(CropWindow, OpensMaximisedResizableWithItsPanelAndStatusBar) {
    // Opening the tool hides the main window. It also starts with save-to-folder chosen and four
    // formats ticked; there is no tif box.
    window.openTool();
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vendaro图片批量裁剪工具"));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.minimumWidth(), 600);
    EXPECT_GT(window.maximumWidth(), 10000);
    ASSERT_NE(window.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(window.findChild<QScrollArea*>()->width(), 400);
    EXPECT_EQ(window.statusPart(0)->text(), QStringLiteral("就绪..."));
    EXPECT_TRUE(window.statusPart(1)->text().isEmpty());
    EXPECT_TRUE(window.statusPart(2)->text().isEmpty());
    EXPECT_TRUE(window.saveToFolderRadio()->isChecked());
    for (const char* name : {"jpg", "png", "gif", "bmp"})
        EXPECT_TRUE(window.formatBoxes()->box(name)->isChecked()) << name;
    EXPECT_EQ(window.formatBoxes()->box("tif"), nullptr);
    // Every control carries a name a screen reader can say.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Every button, line edit, combo box, slider and list must have an accessible name, or for
        // buttons a visible text. Scroll bars are sliders, and the ones made by scroll areas are
        // let through unnamed.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) ||
            qobject_cast<QListWidget*>(w)) {
            const auto* button = qobject_cast<QAbstractButton*>(w);
            const bool named =
                !w->accessibleName().isEmpty() || (button && !button->text().isEmpty());
            EXPECT_TRUE(named || qobject_cast<QScrollBar*>(w)) << w->metaObject()->className();
        }
    }
}

TEST_F(CropWindow, EachModeShowsOnlyItsFields) {
    window.openTool();
    // Fixed, percent, ratio, pixel margins, percent margins: the fields shown.
    struct Row {
        int mode;
        bool percentUnit;
        std::vector<int> shown;
        bool anchor;
    };
    // Modes 0 to 2 show two fields each plus the anchor list. Mode 3 shows four margin fields, 6
    // to 9 in pixels or 10 to 13 in percent, and shows the unit radios instead of the anchor list.
    const Row rows[] = {
        {0, false, {0, 1}, true},           {1, false, {2, 3}, true},
        {2, false, {4, 5}, true},           {3, false, {6, 7, 8, 9}, false},
        {3, true, {10, 11, 12, 13}, false},
    };
    for (const Row& row : rows) {
        // The trace value joins the mode and the unit; mode 3 in percent, for example, shows as
        // 31.
        SCOPED_TRACE(row.mode * 10 + row.percentUnit);
        window.modeList()->setCurrentIndex(row.mode);
        (row.percentUnit ? window.percentUnitRadio() : window.pixelUnitRadio())->click();
        // All 14 fields are checked in every row, so each row also proves that the other modes'
        // fields are hidden.
        for (int i = 0; i < 14; ++i) {
            const bool expected =
                std::find(row.shown.begin(), row.shown.end(), i) != row.shown.end();
            EXPECT_EQ(field(i)->isVisible(), expected) << i;
        }
        EXPECT_EQ(window.anchorList()->isVisible(), row.anchor);
        EXPECT_EQ(window.pixelUnitRadio()->isVisible(), !row.anchor);
    }
    // Field 0 accepts four digits; the ratio field 2 and the percent field 10 accept three.
    EXPECT_EQ(field(0)->maxLength(), 4);
    EXPECT_EQ(field(2)->maxLength(), 3);
    EXPECT_EQ(field(10)->maxLength(), 3);
}

TEST_F(CropWindow, DropsFollowTheSourceMode) {
    window.openTool();
    writePicture("pics/a.jpg", "JPEG");
    writePicture("pics/b.PNG", "PNG");
    test::writeTestFile(dir.file("pics/notes.txt"), "x");

    // Folder mode: one folder only, the root taken like any folder.
    window.dropPaths({qs(dir.file("pics/a.jpg"))});
    window.dropPaths({qs(dir.file("pics")), qs(dir.path())});
    // The root is taken as it is, with nothing stripped from it.
    window.dropPaths({QStringLiteral("/")});
    EXPECT_EQ(window.sourceField()->text(), QStringLiteral("/"));
    // The trailing separator is dropped, and the output field gets a sibling folder named after
    // the source with "_处理后" appended.
    window.dropPaths({qs(dir.file("pics/"))});
    EXPECT_EQ(window.sourceField()->text(), qs(dir.file("pics")));
    EXPECT_EQ(window.outputField()->text(), qs(dir.file("pics_处理后")));

    // List mode: picture files only, a folder ends the drop, duplicates refused.
    window.listSourceRadio()->click();
    window.dropPaths({qs(dir.file("pics/a.jpg")), qs(dir.file("pics/notes.txt")),
                      qs(dir.file("pics/b.PNG")), qs(dir.file("pics/a.jpg"))});
    window.dropPaths({qs(dir.file("pics")), qs(dir.file("pics/c.jpg"))});
    // Three hints in all: the two folder-mode refusals and a single one from the two list drops.
    auto shown = messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "当前模式：一次只支持拖入一个文件夹");
    EXPECT_EQ(shown[0].caption, "提示");
    EXPECT_EQ(shown[1].text, "当前模式：一次只支持拖入一个文件夹");
    EXPECT_EQ(shown[2].text, "当前模式：只支持拖入图片文件，格式：jpg, png, gif, bmp");
    QListWidget* list = window.pictureList();
    // Only a.jpg and b.PNG are listed, by file name. The text file is not added, the second a.jpg
    // is a duplicate, and an upper-case extension is accepted.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("b.PNG"));
    // The same path in another case is another file here.
    window.addPictures({qs(dir.file("pics/A.jpg"))});
    EXPECT_EQ(list->count(), 3);
}

TEST_F(CropWindow, ListButtonsAndRemovalKeepASelection) {
    window.openTool();
    window.listSourceRadio()->click();
    // With an empty list, remove and clear are both disabled. Adding items enables clear, but
    // remove needs a selection.
    EXPECT_FALSE(window.removeButton()->isEnabled());
    EXPECT_FALSE(window.clearButton()->isEnabled());
    QStringList paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        paths << qs(dir.file(name));
    window.addPictures(paths);
    EXPECT_TRUE(window.clearButton()->isEnabled());
    EXPECT_FALSE(window.removeButton()->isEnabled());
    QListWidget* list = window.pictureList();
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    EXPECT_TRUE(window.removeButton()->isEnabled());
    // The Delete key in the list does what "删除" does.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("d.jpg"));
    EXPECT_TRUE(list->item(1)->isSelected());
    // Removing d selects e in the same row. Removing e then leaves no row there, so the selection
    // falls back to a, the last row.
    window.removeButton()->click();
    window.removeButton()->click();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("a.jpg"));
    EXPECT_TRUE(list->item(0)->isSelected());
    window.clearButton()->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(window.clearButton()->isEnabled());
    // The list start check sees the emptied list.
    window.start();
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_EQ(hints()[0].text, "当前源图片列表为空");
}

TEST_F(CropWindow, OverwriteQuestionCancelTicksSaveToFolderAgain) {
    window.openTool();
    // The reply is queued before the click because the overwrite question is asked during the
    // click.
    channel.queueAnswer(MessageAnswer::Cancel);
    window.overwriteRadio()->click();
    auto asked = messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "注意");
    EXPECT_EQ(asked[0].text,
              "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要覆盖原图吗？");
    // After Cancel the choice goes back to save-to-folder and the output field stays visible.
    EXPECT_TRUE(window.saveToFolderRadio()->isChecked());
    EXPECT_FALSE(window.overwriteRadio()->isChecked());
    EXPECT_TRUE(window.outputField()->isVisible());

    channel.queueAnswer(MessageAnswer::Ok);
    // After Ok, overwrite is chosen and the output folder, the keep-format box and the format
    // chooser are all hidden.
    window.overwriteRadio()->click();
    EXPECT_TRUE(window.overwriteRadio()->isChecked());
    EXPECT_FALSE(window.saveToFolderRadio()->isChecked());
    EXPECT_FALSE(window.outputField()->isVisible());
    EXPECT_FALSE(window.keepFormatBox()->isVisible());
    EXPECT_FALSE(window.outputFormat()->isVisible());

    window.saveToFolderRadio()->click();
    EXPECT_TRUE(window.outputField()->isVisible());
    // Ticking keep-format hides the format chooser; unticking shows it again.
    window.keepFormatBox()->setChecked(true);
    EXPECT_FALSE(window.outputFormat()->isVisible());
    window.keepFormatBox()->setChecked(false);
    EXPECT_TRUE(window.outputFormat()->isVisible());
}

TEST_F(CropWindow, EnterAppliesAFieldOnceAndTabCyclesTheShownFields) {
    window.openTool();
    window.activateWindow();
    window.modeList()->setCurrentIndex(3);
    window.pixelUnitRadio()->click();
    // Counts cropSettingsChanged to prove that Enter applies the field once and that leaving it
    // afterwards adds nothing.
    QSignalSpy changed(&window, &CropToolWindow::cropSettingsChanged);
    field(6)->setFocus();
    // A focus-in is sent by hand as well as setFocus, so the field's focus handling runs before
    // the typing.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(field(6), &focusIn);
    QTest::keyClicks(field(6), "12");
    QTest::keyClick(field(6), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 1);
    // Tab goes left, right, top, bottom and round again; the field left after
    // Enter is no second change.
    const int order[] = {7, 8, 9, 6};
    QLineEdit* at = field(6);
    for (int next : order) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(at, &tab);
        EXPECT_EQ(window.focusWidget(), field(next)) << next;
        at = field(next);
    }
    EXPECT_EQ(changed.count(), 1);
    // Shift+Tab from the first margin field wraps round to the last one, field 9.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(field(6), &back);
    EXPECT_EQ(window.focusWidget(), field(9));
    // Digits only.
    QTest::keyClicks(field(9), "4x5");
    EXPECT_EQ(field(9)->text(), QStringLiteral("45"));
}

TEST_F(CropWindow, FolderRunStoresOptionsAsksAndUnticksBothRadios) {
    // Ratio 1:1 on 200×100 pictures gives 100×100. Subfolders are on and bmp is off, so the only
    // picture in sub is excluded.
    writePicture("src/a.jpg", "JPEG", 200, 100);
    writePicture("src/a.png", "PNG", 200, 100);
    writePicture("src/sub/c.bmp", "BMP", 200, 100);
    window.openTool();
    window.chooseSource(qs(dir.file("src")));
    window.subfolderBox()->setChecked(true);
    window.formatBoxes()->box("bmp")->setChecked(false);
    window.modeList()->setCurrentIndex(2);
    field(4)->setText("1");
    field(5)->setText("1");
    window.anchorList()->setCurrentIndex(1);
    window.outputFormat()->setQuality(70);

    runToTheEnd(MessageAnswer::Yes);
    EXPECT_EQ(test::inspectPicture(dir.file("src_处理后/a.jpg")).width, 100u);
    // a.png also becomes a.jpg in the output, so it is written as a(2).jpg instead of replacing
    // the first.
    EXPECT_EQ(test::inspectPicture(dir.file("src_处理后/a(2).jpg")).height, 100u);
    // The subfolder is still created, although its only picture was excluded.
    EXPECT_TRUE(fs::is_directory(dir.file("src_处理后/sub")));
    EXPECT_FALSE(fs::exists(dir.file("src_处理后/sub/c.jpg")));
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "图片处理已完成，是否查看处理后的图片？");
    EXPECT_EQ(shown[0].caption, "完成");
    // Answering Yes to the finishing question opens the output folder exactly once.
    auto opened = channel.eventsOf(ChannelEvent::Kind::OpenFolder);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, dir.file("src_处理后"));
    // After a run both save choices are unticked, so the next start asks for one.
    EXPECT_FALSE(window.saveToFolderRadio()->isChecked());
    EXPECT_FALSE(window.overwriteRadio()->isChecked());

    // Pressed again without a save choice.
    channel.clear();
    window.start();
    ASSERT_EQ(hints().size(), 1u);
    EXPECT_EQ(hints()[0].text, "请选择图片处理后保存的方式");

    // The next opening shows what the valid start stored, with emptied fields.
    window.close();
    EXPECT_TRUE(mainWindow.isVisible());
    window.openTool();
    // Reopening restores the options stored at the valid start. The source, output and subfolder
    // choices come back empty, and field 0 stays empty because it was never filled.
    EXPECT_TRUE(window.sourceField()->text().isEmpty());
    EXPECT_TRUE(window.outputField()->text().isEmpty());
    EXPECT_FALSE(window.subfolderBox()->isChecked());
    EXPECT_EQ(window.modeList()->currentIndex(), 2);
    EXPECT_EQ(window.anchorList()->currentIndex(), 1);
    EXPECT_EQ(field(4)->text(), QStringLiteral("1"));
    EXPECT_TRUE(field(0)->text().isEmpty());
    EXPECT_FALSE(window.formatBoxes()->box("bmp")->isChecked());
    EXPECT_EQ(window.outputFormat()->quality(), 70);
}

TEST_F(CropWindow, ListRunOverTheSourcesKeepsFormatsAndOpensTheirFolder) {
    writePicture("list/photo.jpg", "JPEG", 300, 200);
    writePicture("list/clear.png", "PNG", 300, 200);
    window.openTool();
    window.listSourceRadio()->click();
    window.addPictures({qs(dir.file("list/photo.jpg")), qs(dir.file("list/clear.png"))});
    // Fixed mode with a width of 100 on 300×200 pictures gives 100×200, with the height kept.
    field(0)->setText("100");
    channel.queueAnswer(MessageAnswer::Ok);
    window.overwriteRadio()->click();
    // Clearing here drops the overwrite question, so that only the run's own events are counted.
    channel.clear();
    runToTheEnd(MessageAnswer::Yes);
    const test::WrittenPicture jpeg = test::inspectPicture(dir.file("list/photo.jpg"));
    EXPECT_EQ(jpeg.format, "JPEG");
    EXPECT_EQ(jpeg.width, 100u);
    EXPECT_EQ(jpeg.height, 200u);
    const test::WrittenPicture png = test::inspectPicture(dir.file("list/clear.png"));
    EXPECT_EQ(png.format, "PNG");
    EXPECT_EQ(png.width, 100u);
    EXPECT_TRUE(png.hasAlpha);
    // Overwriting writes in place, in each file's own format with its alpha kept, and creates no
    // "_处理后" folder.
    EXPECT_FALSE(fs::exists(dir.file("list_处理后")));
    auto opened = channel.eventsOf(ChannelEvent::Kind::OpenFolder);
    ASSERT_EQ(opened.size(), 1u);
    // The folder that opens is the one holding the listed sources.
    EXPECT_EQ(opened[0].text, dir.file("list"));
    EXPECT_FALSE(window.overwriteRadio()->isChecked());
    // The output row stays given up: ticking overwrite again asks nothing.
    channel.clear();
    // After the run, ticking overwrite again is accepted without a question.
    window.overwriteRadio()->click();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(window.overwriteRadio()->isChecked());
    // The list mode was stored.
    EXPECT_EQ(loadCropSettings(store).sourceType, 1);
}

}  // namespace
}  // namespace rz
