// The tool windows on the offscreen platform: opening and closing against the
// main window, the source row, drops, the output format row, and whole runs
// with the end question, the stored options and the stop on close.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <filesystem>

#include "shell/convert_tool_window.h"
#include "shell/png_tool_window.h"
#include "tool_window_fixture.h"

namespace rz {
namespace {

namespace fs = std::filesystem;
using test::ChannelEvent;

// Drives the conversion and PNG tool windows through their widget accessors, with the fixture's
// shown main window as parent, its own preference store and the recording channel. Each test
// builds a window, opens it, acts on fields, boxes and radios, then checks widget state, the files
// written under the temporary folder and the events the channel recorded. A question a window asks
// is answered by queueing an answer on the channel before the action. Runs are awaited through the
// runEnded signal with a timeout, so a run that never ends fails the test instead of hanging.
class ToolWindows : public test::ToolWindowTest {
protected:
    // A half-transparent solid PNG, 60 by 40 unless given; writeSolid makes the folders in `name`.
    void writePng(const std::string& name, long width = 60, long height = 40) {
        writeSolid(name, "PNG", "rgba(200,30,30,0.5)", width, height);
    }
};

TEST_F(ToolWindows, OpeningHidesTheMainWindowAndClosingShowsItAgain) {
    ConvertToolWindow window(&mainWindow, store, &channel);
    window.openTool();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vendaro图片批量格式转换工具"));
    EXPECT_EQ(window.size(), QSize(671, 339));
    // A source is chosen before closing so that the empty fields after reopening show a reset, not
    // a field that was never filled.
    window.chooseSource(qs(dir.path()));
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    // Each opening starts from empty fields and the stored options.
    window.openTool();
    EXPECT_TRUE(window.sourceField()->text().isEmpty());
    EXPECT_TRUE(window.outputField()->text().isEmpty());
    EXPECT_FALSE(window.subfolderBox()->isChecked());
}

TEST_F(ToolWindows, DropsTakeOneFolderOnly) {
    ConvertToolWindow window(&mainWindow, store, &channel);
    window.openTool();
    test::writeTestFile(dir.file("a.txt"), "x");
    fs::create_directories(dir.file("pics"));
    // Each refused drop records one message and leaves the fields alone: a folder with a file, a
    // lone file and the root each count once, giving the three messages below.
    window.dropPaths({qs(dir.file("pics")), qs(dir.file("a.txt"))});
    window.dropPaths({qs(dir.file("a.txt"))});
    window.dropPaths({QStringLiteral("/")});
    auto shown = messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "一次只支持拖入一个文件夹");
    EXPECT_EQ(shown[1].text, "一次只支持拖入一个文件夹");
    EXPECT_EQ(shown[0].caption, "提示");
    EXPECT_EQ(shown[2].text, "暂不支持拖入根目录:[/]");
    EXPECT_TRUE(window.sourceField()->text().isEmpty());
    // The trailing separator is dropped from the shown source, and the output field is filled with
    // a sibling folder named after the source plus the suffix checked below.
    window.dropPaths({qs(dir.file("pics/"))});
    EXPECT_EQ(window.sourceField()->text(), qs(dir.file("pics")));
    EXPECT_EQ(window.outputField()->text(), qs(dir.file("pics_处理后")));
}

TEST_F(ToolWindows, OutputFormatRowShowsWhatTheFormatNeeds) {
    ConvertToolWindow window(&mainWindow, store, &channel);
    window.openTool();
    OutputFormatRow* row = window.outputFormat();
    // The label follows the slider: 90 is in the top band, 89 in the middle one and 59 in the
    // bottom one, so one band edge lies between 89 and 90 and another between 59 and 89.
    EXPECT_EQ(row->qualityLabel()->text(), QStringLiteral("90(高)"));
    row->qualitySlider()->setValue(89);
    EXPECT_EQ(row->qualityLabel()->text(), QStringLiteral("89(中)"));
    row->qualitySlider()->setValue(59);
    EXPECT_EQ(row->qualityLabel()->text(), QStringLiteral("59(低)"));
    EXPECT_TRUE(row->qualitySlider()->isVisible());
    EXPECT_FALSE(row->png8Box()->isVisible());
    EXPECT_TRUE(window.keepExtensionBox()->text().contains(QStringLiteral("转换成 jpg")));
    // Choosing the second format hides the quality slider and shows the transparency box; the
    // colour list stays hidden until the png8 box is ticked, then offers 256 first.
    row->formatList()->setCurrentIndex(1);
    EXPECT_FALSE(row->qualitySlider()->isVisible());
    EXPECT_TRUE(row->transparencyBox()->isVisible());
    EXPECT_FALSE(row->colourList()->isVisible());
    row->png8Box()->setChecked(true);
    EXPECT_TRUE(row->colourList()->isVisible());
    EXPECT_EQ(row->colourList()->currentText(), QStringLiteral("256"));
    EXPECT_TRUE(window.keepExtensionBox()->text().contains(QStringLiteral("123.bmp.png")));
}

TEST_F(ToolWindows, ConvertRunStoresTheOptionsAndAsksAtTheEnd) {
    writePng("src/a.png");
    writePng("src/sub/b.png");
    ConvertToolWindow window(&mainWindow, store, &channel);
    window.setWorkers(2);
    window.openTool();
    // Starting with an empty source only records a hint; no run begins.
    window.start();  // no source yet
    auto hints = channel.eventsOf(ChannelEvent::Kind::Hint);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].text, "源图片文件夹不能为空");

    window.chooseSource(qs(dir.file("src")));
    window.formatBoxes()->box("png")->setChecked(true);
    window.subfolderBox()->setChecked(true);
    window.outputFormat()->setQuality(70);
    // Clearing here drops the earlier hint, so the message count below holds only the end
    // question, and the Yes that runToTheEnd queues becomes the first answer.
    channel.clear();
    runToTheEnd(window, MessageAnswer::Yes);
    EXPECT_TRUE(fs::exists(dir.file("src_处理后/a.jpg")));
    // With the subfolder box ticked, the tree below the source is mirrored in the output folder
    // and each PNG gets a jpg name.
    EXPECT_TRUE(fs::exists(dir.file("src_处理后/sub/b.jpg")));
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "图片批量处理已完成，是否要打开目标文件夹查看处理后的图片？");
    EXPECT_EQ(shown[0].caption, "完成");
    auto opened = channel.eventsOf(ChannelEvent::Kind::OpenFolder);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, dir.file("src_处理后"));
    // A valid start stored the options; the next opening shows them.
    ConvertOptions stored = loadConvertOptions(store);
    EXPECT_EQ(stored.loadFormats, 2);
    EXPECT_EQ(stored.quality, 70);
    window.close();
    window.openTool();
    EXPECT_TRUE(window.formatBoxes()->box("png")->isChecked());
    EXPECT_EQ(window.outputFormat()->quality(), 70);
}

TEST_F(ToolWindows, ClosingWhileRunningAsksAndStops) {
    // Sixteen large pictures on one worker keep the run going long enough for the close to arrive
    // while it is still running.
    for (int i = 0; i < 16; ++i)
        writePng("many/p" + std::to_string(i) + ".png", 1000, 750);
    ConvertToolWindow window(&mainWindow, store, &channel);
    window.setWorkers(1);
    window.openTool();
    window.chooseSource(qs(dir.file("many")));
    window.formatBoxes()->box("png")->setChecked(true);
    QSignalSpy ended(&window, &ToolWindow::runEnded);
    window.start();
    ASSERT_TRUE(window.running());
    // Cleared after start so that the Ok below is the first queued answer and goes to the close
    // question, confirming it.
    channel.clear();
    channel.queueAnswer(MessageAnswer::Ok);
    window.close();
    ASSERT_TRUE(ended.wait(30000));
    auto shown = messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              "当前正在处理图片，关闭窗口将中断当前的图片处理。\n\n确定要关闭窗口吗？");
    EXPECT_EQ(shown[0].caption, "询问");
    EXPECT_EQ(shown[1].text, "任务已中止");
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(mainWindow.isVisible());
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("many_处理后")))
        written += entry.is_regular_file();
    // Fewer than sixteen files in the output shows the stop cut the run short.
    EXPECT_LT(written, 16u);
}

TEST_F(ToolWindows, PngOverwriteAsksAndTheRadiosAreUntickedAfterTheRun) {
    writePng("png/Photo.PNG");
    PngToolWindow window(&mainWindow, store, &channel);
    window.setWorkers(2);
    window.openTool();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VendaroPNG图片批量处理工具"));
    EXPECT_EQ(window.size(), QSize(600, 478));
    EXPECT_TRUE(window.saveToFolderRadio()->isChecked());
    EXPECT_TRUE(window.png8Box()->isChecked());
    window.chooseSource(qs(dir.file("png")));
    EXPECT_EQ(window.outputField()->text(), qs(dir.file("png_处理后")));

    // The first click is answered Cancel and must leave the folder radio ticked; the second,
    // answered Ok, switches to overwriting, which disables the output button and empties its
    // field.
    channel.queueAnswer(MessageAnswer::Cancel);
    window.overwriteRadio()->click();
    EXPECT_TRUE(window.saveToFolderRadio()->isChecked());
    EXPECT_FALSE(window.overwriteRadio()->isChecked());
    channel.queueAnswer(MessageAnswer::Ok);
    window.overwriteRadio()->click();
    EXPECT_TRUE(window.overwriteRadio()->isChecked());
    EXPECT_FALSE(window.outputButton()->isEnabled());
    EXPECT_TRUE(window.outputField()->text().isEmpty());
    auto asked = messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "注意");

    QSignalSpy ended(&window, &ToolWindow::runEnded);
    channel.clear();
    channel.queueAnswer(MessageAnswer::Yes);
    window.start();
    ASSERT_TRUE(ended.wait(20000));
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "图片处理已完成，是否查看处理后的图片？");
    auto opened = channel.eventsOf(ChannelEvent::Kind::OpenFolder);
    ASSERT_EQ(opened.size(), 1u);
    // Overwriting writes into the source, so the folder opened at the end is the source folder and
    // no output folder appears.
    EXPECT_EQ(opened[0].text, dir.file("png"));
    EXPECT_TRUE(fs::exists(dir.file("png/Photo.PNG")));
    EXPECT_FALSE(fs::exists(dir.file("png_处理后")));
    // The run unticks both radios and re-enables the output button, so the next run needs a fresh
    // choice of saving mode.
    EXPECT_FALSE(window.saveToFolderRadio()->isChecked());
    EXPECT_FALSE(window.overwriteRadio()->isChecked());
    EXPECT_TRUE(window.outputButton()->isEnabled());

    // Neither radio ticked: the start refuses with its hint.
    channel.clear();
    window.start();
    auto hints = channel.eventsOf(ChannelEvent::Kind::Hint);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].text, "请选择图片处理后保存的方式");
    // After an overwrite run the remembered folder is forgotten and derived anew.
    window.saveToFolderRadio()->click();
    EXPECT_EQ(window.outputField()->text(), qs(dir.file("png_处理后")));
}

TEST_F(ToolWindows, PngResizeControlsFollowTheBox) {
    PngToolWindow window(&mainWindow, store, &channel);
    window.openTool();
    EXPECT_FALSE(window.targetField()->isEnabled());
    window.resizeBox()->setChecked(true);
    EXPECT_TRUE(window.targetField()->isEnabled());
    EXPECT_EQ(window.keepRatioBox()->text(), QStringLiteral("高度等比例缩小"));
    window.sideList()->setCurrentIndex(1);
    window.modeList()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the test emits it itself for the handler to
    // update the ratio box's text.
    emit window.modeList()->activated(2);
    EXPECT_EQ(window.keepRatioBox()->text(), QStringLiteral("宽度等比例缩放"));
    window.chooseSource(qs(dir.path()));
    // A source is set but the target field is empty while the resize box is ticked, so the start
    // refuses with the hint for an empty field.
    window.start();
    auto hints = channel.eventsOf(ChannelEvent::Kind::Hint);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].text, "这里不能为空");
}

}  // namespace
}  // namespace rz
