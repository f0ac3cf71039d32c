/*
 * Tests the preview's pure helpers (window title, wrap-around stepping, canvas origin and scroll
 * range), the canvas's drawing, the PreviewController inside a real MainWindow, and the standalone
 * PictureViewer. The controller tests build a PictureList attached to the window and route the
 * Preview command to toggle(). A settings collector hands the controller either nothing or a setup
 * holding the fixture's `settings`. Work finishes asynchronously, so each action is followed by
 * settle(), which waits until waiting() turns false. Later requests replace earlier ones, and
 * runStarted() drops whatever is still pending.
 */
#include "shell/effect_preview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "services/preferences_store.h"
#include "shell/commands.h"
#include "shell/desktop_state.h"
#include "shell/main_window.h"
#include "shell/picture_canvas.h"
#include "shell/picture_list.h"
#include "shell/picture_viewer.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// With one picture there is nowhere to step, so the title leaves out the Esc and arrow-key hint;
// with two or more the hint sits between the fixed prefix and the file name.
TEST(PreviewTexts, TitleCarriesTheKeyHintOnlyWithSomewhereToStep) {
    EXPECT_EQ(previewTitle(1, QStringLiteral("a.jpg")),
              QStringLiteral("Vendaro图片批量处理工具(V13.0) - 效果预览 - a.jpg"));
    EXPECT_EQ(previewTitle(2, QStringLiteral("b.jpg")),
              QStringLiteral("Vendaro图片批量处理工具(V13.0) - "
                             "效果预览(提示:按ESC退出预览,按方向键可预览上一张,下一张图片) - "
                             "b.jpg"));
}

// Rows cover both wraps (forward from the last goes to 0, backward from 0 to the last) and plain
// steps. A count of 1 gives -1 either way, meaning no step. An index of -1 going forward lands on
// 0.
TEST(PreviewTexts, SteppingWrapsAtBothEnds) {
    struct Row {
        int index, count;
        bool forward;
        int expected;
    };
    const Row rows[] =
        {
            {4, 5, true, 0},  {0, 5, false, 4}, {2, 5, true, 3},  {2, 5, false, 1},
            {1, 2, true, 0},  {0, 2, false, 1}, {0, 1, true, -1}, {0, 1, false, -1},
            {-1, 3, true, 0},  // after a picture the pipeline refused
        };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.index << " of " << r.count << (r.forward ? " +" : " -"));
        EXPECT_EQ(steppedPreviewIndex(r.index, r.count, r.forward), r.expected);
    }
}

// The numbers imply an 8-pixel margin on each side. A picture fits when picture + 16 <= client,
// and is then centred at (client - picture) / 2: (600 - 200) / 2 = 200, and (600 - 584) / 2 = 8.
// Otherwise the origin is 8 - scroll and the range is picture + 16 - client: 585 gives 1, 1000
// gives 416, and a scroll of 100 gives 8 - 100 = -92.
TEST(PictureCanvasDrawing, OriginCentresWhatFitsAndScrollsTheRest) {
    struct Row {
        int client, picture, scroll, origin, range;
    };
    const Row rows[] = {
        {600, 200, 0, 200, 0},   // centred
        {600, 584, 0, 8, 0},     // 584 + 15 < 600: centred... at 8
        {600, 585, 0, 8, 1},     // no longer fits with its slack
        {600, 1000, 0, 8, 416},  // 8 pixels in, scrolls over margins on both sides
        {600, 1000, 100, -92, 416},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.picture << " in " << r.client << " at " << r.scroll);
        EXPECT_EQ(pictureOrigin(r.client, r.picture, r.scroll), r.origin);
        EXPECT_EQ(pictureScrollRange(r.client, r.picture), r.range);
    }
}

// A 200×100 picture centred in a 600×400 viewport starts at ((600-200)/2, (400-100)/2) = (200,
// 150) and covers x 200..399 and y 150..249. The black frame lies on x 199 and 400 and on y 149
// and 250, with white background beyond it.
TEST(PictureCanvasDrawing, FrameSitsOnePixelOutsideTheCentredPicture) {
    PictureCanvas canvas;
    canvas.resize(600, 400);
    canvas.show();
    ASSERT_EQ(canvas.viewport()->size(), QSize(600, 400));
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    canvas.setImage(red, false);
    const QImage shot = canvas.viewport()->grab().toImage();
    EXPECT_EQ(canvas.pictureTopLeft(), QPoint(200, 150));
    EXPECT_EQ(QColor(shot.pixel(200, 150)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(399, 249)), QColor(Qt::red));
    for (QPoint frame : {QPoint(199, 150), QPoint(400, 249), QPoint(250, 149), QPoint(250, 250)})
        EXPECT_EQ(QColor(shot.pixel(frame)), QColor(Qt::black)) << frame.x() << "," << frame.y();
    EXPECT_EQ(QColor(shot.pixel(198, 150)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(10, 10)), QColor(Qt::white));
}

// A main window with the list, the preview and a collector that hands out
// `settings`, over pictures the test writes.
class PreviewTest : public testing::Test {
protected:
    // The image library is started once for the whole suite, before any fixture writes or decodes
    // a picture.
    static void SetUpTestSuite() { test::startImageLibraryForTests(); }
    PreviewTest() {
        // The list must exist and be attached to the window before the controller is built over
        // both.
        list = new PictureList(state, window.userChannel());
        attachPictureList(window, *list);
        preview = new PreviewController(window, *list, &window);
        window.setCommandHandler(cmd::Preview, [this] { preview->toggle(); });
        // The CollectFor argument is ignored. `refuse` makes the collector return no setup, which
        // is how a test imitates settings the window rejects.
        window.setSettingsCollector(
            [this](MainWindow::CollectFor) -> std::optional<ProcessingSetup> {
                if (refuse)
                    return std::nullopt;
                ProcessingSetup setup;
                setup.settings = settings;
                return setup;
            });
        // The window is sized and shown so that the visibility checks on the list and the preview
        // mean something.
        window.resize(1300, 800);
        window.show();
    }
    // Writes a solid w×h PNG of `colour` into the temp folder and returns its full path.
    std::string picture(const std::string& name, int w, int h, const char* colour) {
        const std::string path = folder.file(name);
        test::writeTestFile(path, test::solidPictureBytes(w, h, colour, "PNG"));
        return path;
    }
    // Adds the paths the way a drop would, asserts that every one was accepted, then selects all
    // of them so the preview has a current picture.
    void addAndSelectFirst(const std::vector<std::string>& paths) {
        QStringList q;
        for (const std::string& p : paths)
            q << QString::fromStdString(p);
        list->addDropped(q);
        ASSERT_EQ(list->count(), static_cast<int>(paths.size()));
        list->selectAll();
    }
    // The tests show these values scale a picture to `width` pixels wide while keeping its
    // proportions: 300×200 at 150 gives 150×100, and 600×300 gives 150×75.
    void resizeToWidth(int width) {
        settings.bSize = 1;
        settings.zoomType = 2;
        settings.sizeType = 0;
        settings.sizeValue = width;
        settings.bZoomSameScale = 1;
    }
    // Waits until nothing is awaited any more.
    bool settle() {
        // Returns false if the controller is still waiting after 20 seconds, so callers wrap it in
        // ASSERT_TRUE.
        return QTest::qWaitFor([&] { return !preview->waiting(); }, 20000);
    }
    QAction* button() { return window.toolbarAction(cmd::Preview); }
    QString processedCaption() { return preview->widget()->processedCaption()->text(); }

    // Members are initialised in declaration order, and each one depends on the one before it: the
    // store lives in the folder, the state reads the store, and the window takes the state.
    test::TempFolder folder;
    PreferencesStore store{folder.file("prefs")};
    DesktopState state{store};
    MainWindow window{state};
    PictureList* list;
    PreviewController* preview;
    ProcessingSettings settings;
    bool refuse = false;
};

TEST_F(PreviewTest, OpensStepsWithWrapAroundAndCloses) {
    resizeToWidth(150);
    addAndSelectFirst(
        {picture("a.png", 300, 200, "#ff0000"), picture("b.png", 600, 300, "#0000ff")});
    window.runCommand(cmd::Preview);
    EXPECT_TRUE(button()->isChecked());
    ASSERT_TRUE(settle());
    ASSERT_TRUE(preview->shown());
    EXPECT_TRUE(preview->widget()->isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(window.toolbarAction(cmd::AddPictures)->isEnabled());
    // The processed pane reports its type as JPEG even though the source is a PNG.
    EXPECT_EQ(preview->widget()->processed()->image().size(), QSize(150, 100));
    EXPECT_TRUE(processedCaption().startsWith(
        QStringLiteral("处理后图片尺寸: 150 x 100, 类型: JPEG 图片, 大小: ")))
        << processedCaption().toStdString();
    EXPECT_EQ(window.statusPart(1)->text(), processedCaption());
    // The byte size is not fixed, so the text after "大小: " is copied from the status text itself,
    // and only the size and type before it are checked.
    EXPECT_EQ(window.statusPart(0)->text(),
              QStringLiteral("原图尺寸: 300 x 200, 类型: PNG 图片, 大小: ") +
                  window.statusPart(0)->text().section(QStringLiteral("大小: "), 1));
    EXPECT_EQ(window.windowTitle(), previewTitle(2, QStringLiteral("a.png")));
    // The original pane fills separately from the processed one, so the test waits for it on its
    // own.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return preview->widget()->original()->image().size() == QSize(300, 200); }, 20000));

    // Starting on a.png with two pictures, each step alternates the name, so both the forward wrap
    // (b to a) and the backward wrap (a to b) are exercised.
    const std::pair<bool, const char*> steps[] = {
        {true, "b.png"}, {true, "a.png"}, {false, "b.png"}, {false, "a.png"}};
    for (auto [forward, name] : steps) {
        SCOPED_TRACE(name);
        preview->step(forward);
        ASSERT_TRUE(settle());
        EXPECT_EQ(window.windowTitle(), previewTitle(2, QString::fromLatin1(name)));
    }
    preview->step(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(preview->widget()->processed()->image().size(), QSize(150, 75));

    // Toggling again closes the preview: the index resets to -1, the main title comes back, the
    // toolbar is re-enabled and the status shows the picture count.
    window.runCommand(cmd::Preview);
    EXPECT_FALSE(preview->shown());
    EXPECT_FALSE(button()->isChecked());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(preview->index(), -1);
    EXPECT_EQ(window.windowTitle(), mainWindowTitle());
    EXPECT_TRUE(window.toolbarAction(cmd::AddPictures)->isEnabled());
    EXPECT_EQ(window.statusPart(0)->text(), QStringLiteral("2 张图片"));
}

// A scroll position set on the processed canvas survives a refresh and a step, but close()
// followed by opening again resets it to the origin.
TEST_F(PreviewTest, ScrollPositionsSurviveRefreshAndStepButNotReopening) {
    addAndSelectFirst(
        {picture("a.png", 2000, 1500, "#808080"), picture("b.png", 1800, 1400, "#404040")});
    window.runCommand(cmd::Preview);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(preview->shown());
    PictureCanvas* canvas = preview->widget()->processed();
    canvas->setScrollPosition(QPoint(30, 40));
    preview->refreshIfShown();
    ASSERT_TRUE(settle());
    EXPECT_EQ(canvas->scrollPosition(), QPoint(30, 40));
    preview->step(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(canvas->scrollPosition(), QPoint(30, 40));
    preview->close();
    window.runCommand(cmd::Preview);
    ASSERT_TRUE(settle());
    EXPECT_EQ(canvas->scrollPosition(), QPoint(0, 0));
}

TEST_F(PreviewTest, TheNewestRequestWinsWhileTyping) {
    resizeToWidth(100);
    addAndSelectFirst({picture("a.png", 1200, 800, "#00ff00")});
    window.runCommand(cmd::Preview);
    ASSERT_TRUE(settle());
    // Thirty refreshes are fired without waiting in between. Once settled, only the last width
    // (130) shows, in both the image and its caption.
    for (int w = 101; w <= 130; ++w) {
        settings.sizeValue = w;
        preview->refreshIfShown();
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(preview->widget()->processed()->image().width(), 130);
    EXPECT_TRUE(processedCaption().startsWith(QStringLiteral("处理后图片尺寸: 130 x ")));
}

TEST_F(PreviewTest, RefusedSettingsOrAnUnreadablePictureReleaseTheButton) {
    const std::string path = picture("a.png", 300, 200, "#ff0000");
    addAndSelectFirst({path});
    // With refused settings nothing is queued, so the button is released at once without any
    // waiting.
    refuse = true;
    window.runCommand(cmd::Preview);
    EXPECT_FALSE(preview->waiting());
    EXPECT_FALSE(button()->isChecked());
    EXPECT_FALSE(preview->shown());

    refuse = false;
    // The file is overwritten with non-picture bytes. The request does run, but it ends with the
    // button released, no picture shown and the list visible again.
    test::writeTestFile(path, "this is not a picture");
    window.runCommand(cmd::Preview);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(button()->isChecked());
    EXPECT_FALSE(preview->shown());
    EXPECT_EQ(preview->index(), -1);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(PreviewTest, OnePictureOnlySoundsTheBellAndTheKeysFollowTheFocus) {
    addAndSelectFirst({picture("a.png", 300, 200, "#ff0000")});
    window.runCommand(cmd::Preview);
    ASSERT_TRUE(settle());
    EXPECT_EQ(window.windowTitle(), previewTitle(1, QStringLiteral("a.png")));
    // With a single picture a step neither starts a request nor moves the index.
    preview->step(true);
    EXPECT_FALSE(preview->waiting());
    EXPECT_EQ(preview->index(), 0);

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc sent to a line edit is not taken by the controller and the preview stays open. Sent to
    // the processed canvas it is taken and closes the preview.
    QLineEdit field(&window);  // a settings field keeps its own keys
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        GTEST_SKIP() << "no active window on this platform";
    EXPECT_FALSE(preview->handleKey(&field, &esc));
    EXPECT_TRUE(preview->shown());
    EXPECT_TRUE(preview->handleKey(preview->widget()->processed(), &esc));
    EXPECT_FALSE(preview->shown());
}

// originalDecodes() counts how often an original was decoded. Each file is decoded once, and
// stepping or refreshing reuses that result, until the file's content changes on disk.
TEST_F(PreviewTest, EachOriginalIsDecodedOncePerVersionOfItsFile) {
    const std::string a = picture("a.png", 300, 200, "#ff0000");
    addAndSelectFirst({a, picture("b.png", 240, 160, "#0000ff")});
    auto originalShown = [&](QSize size) {
        return QTest::qWaitFor(
            [&] {
                return !preview->originalWaiting() &&
                       preview->widget()->original()->image().size() == size;
            },
            20000);
    };
    window.runCommand(cmd::Preview);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(originalShown(QSize(300, 200)));
    preview->step(true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(originalShown(QSize(240, 160)));
    EXPECT_EQ(preview->originalDecodes(), 2);

    // Back and forth again and a refresh: nothing decoded, shown at once.
    for (bool forward : {true, false, true}) {
        preview->step(forward);
        ASSERT_TRUE(settle());
        EXPECT_FALSE(preview->originalWaiting());
    }
    preview->refreshIfShown();
    ASSERT_TRUE(settle());
    EXPECT_EQ(preview->widget()->original()->image().size(), QSize(300, 200));
    EXPECT_EQ(preview->originalDecodes(), 2);

    // The file changed on disk (an overwrite run): decoded again.
    test::writeTestFile(a, test::solidPictureBytes(320, 210, "#00ff00", "PNG"));
    preview->refreshIfShown();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(originalShown(QSize(320, 210)));
    EXPECT_EQ(preview->originalDecodes(), 3);
}

TEST_F(PreviewTest, APictureArrivingAfterARunStartedIsNotShown) {
    resizeToWidth(100);
    addAndSelectFirst(
        {picture("a.png", 300, 200, "#ff0000"), picture("b.png", 400, 100, "#0000ff")});
    // Opening: the button is released and nothing opens.
    window.runCommand(cmd::Preview);
    // runStarted() during opening cancels the open: the button is released and nothing appears
    // within one second.
    emit window.runStarted();
    EXPECT_FALSE(preview->waiting());
    EXPECT_FALSE(button()->isChecked());
    EXPECT_FALSE(QTest::qWaitFor([&] { return preview->shown(); }, 1000));

    // Open: the step in the making is dropped, the picture shown stays.
    window.runCommand(cmd::Preview);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(preview->shown());
    preview->step(true);
    // A step still pending when a run starts is dropped, so the title never reaches b.png. The
    // current picture stays: 300×200 at width 100 gives 100×66.7, shown as 67. The button stays
    // checked.
    emit window.runStarted();
    EXPECT_FALSE(preview->waiting());
    EXPECT_FALSE(QTest::qWaitFor(
        [&] { return window.windowTitle() == previewTitle(2, QStringLiteral("b.png")); }, 1000));
    EXPECT_EQ(preview->widget()->processed()->image().size(), QSize(100, 67));
    EXPECT_TRUE(button()->isChecked());
}

TEST_F(PreviewTest, F1OverThePreviewOrTheListExplainsIt) {
    const struct {
        const char* name;
        QWidget* control;
        const char* startsWith;
    } rows[] = {
        {"processed pane", preview->widget()->processed()->viewport(), "这是根据图片相关设置"},
        {"original pane", preview->widget()->original()->viewport(), "这是根据图片相关设置"},
        {"picture list", list, "这是一个图片列表框"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Help is asked for at a fixed point over each control; the popup text is told apart by
        // its opening words.
        window.showHelpAt(row.control, QPoint(400, 300));
        EXPECT_TRUE(window.helpPopup()->text().startsWith(QString::fromUtf8(row.startsWith)))
            << window.helpPopup()->text().toStdString();
    }
}

TEST(PictureViewerWindow, ShowsThePictureAtItsSizeAndKeepsTheWindowForLater) {
    test::startImageLibraryForTests();
    test::TempFolder folder;
    const std::string png = folder.file("p.png");
    test::writeTestFile(png, test::solidPictureBytes(320, 240, "#123456", "PNG"));
    test::RecordingChannel channel;
    PictureViewer viewer(channel);
    // Before it shows anything, the viewer has a fixed title and a size of 760×580.
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("查看图片"));
    EXPECT_EQ(viewer.size(), QSize(760, 580));
    // Loading is asynchronous. On success the window shows with the file's name as its title and
    // the picture at its own size. Closing hides it and drops the image.
    viewer.showInViewer(QString::fromStdString(png), QStringLiteral("p.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.waiting(); }, 20000));
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("p.png"));
    EXPECT_EQ(viewer.canvas()->image().size(), QSize(320, 240));
    viewer.close();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(viewer.canvas()->image().isNull());

    // A file that is no picture leaves the viewer without one and says nothing.
    const std::string junk = folder.file("junk.jpg");
    test::writeTestFile(junk, "no picture here");
    // A file that fails to decode leaves the viewer hidden and records no message on the channel.
    viewer.showInViewer(QString::fromStdString(junk), QStringLiteral("junk.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.waiting(); }, 20000));
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(channel.eventsOf(test::ChannelEvent::Kind::Message).empty());
}

}  // namespace
}  // namespace rz
