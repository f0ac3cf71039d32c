// The crop window's preview on the offscreen platform: a chosen folder shows
// its first picture that crops with the sizes in the status bar, the arrow keys
// step around the list, a changed field shows the new size, an empty folder
// says so, and a burst of changes shows only the newest. The pane's picture
// hands its memory back for the next one only once nothing shows it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <thread>

#include "services/preferences_store.h"
#include "shell/crop_preview.h"
#include "shell/crop_tool_window.h"
#include "shell/picture_canvas.h"
#include "shell/preview_runner.h"
#include "shell/tool_preview_requests.h"
#include "shell/utf8_text.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

using test::ChannelEvent;
using test::RecordingChannel;

class CropPreviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        mainWindow.show();
        window.openTool();
        // Mode 0, fixed width.
        window.modeList()->setCurrentIndex(0);
    }

    void writePicture(const std::string& name, long width, long height) {
        test::writePicture(test::solidPicture(width, height, "#3366CC").get(), dir.file(name),
                           "PNG");
    }

    // Waits until the newest preview has been taken in.
    void settle() {
        PreviewRunner* runner = window.preview()->runner();
        if (!runner->waiting())
            return;
        QSignalSpy settled(runner, &PreviewRunner::settled);
        ASSERT_TRUE(settled.wait(20000));
        while (runner->waiting())
            ASSERT_TRUE(settled.wait(20000));
    }

    QString part(int i) { return window.statusPart(i)->text(); }

    void key(int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window.previewPane(), &press);
    }

    void setWidth(const char* text) {
        QLineEdit* width = window.numericFields()[0];
        width->setFocus();
        width->setText(QString::fromLatin1(text));
        QTest::keyClick(width, Qt::Key_Return);
    }

    test::TempFolder dir;
    test::TempFolder config;
    PreferencesStore store{config.path()};
    RecordingChannel channel;
    QWidget mainWindow;
    CropToolWindow window{&mainWindow, store, &channel};
};

TEST_F(CropPreviewWindow, FolderPreviewStepsAroundAndFollowsTheWidth) {
    writePicture("a.png", 120, 80);
    test::writeTestFile(dir.file("b.png"), "not a picture");  // skipped silently
    writePicture("c.png", 200, 100);
    setProcessChannel(&channel);
    window.chooseSource(qs(dir.path()));
    settle();
    EXPECT_EQ(window.preview()->previewList().size(), 3u);
    EXPECT_EQ(part(0), QStringLiteral("原图尺寸: 120 x 80"));
    EXPECT_EQ(part(1), QStringLiteral("裁剪后图片尺寸: 120 x 80"));
    EXPECT_EQ(part(2), QStringLiteral("图片: ") + qs(dir.file("a.png")));
    EXPECT_EQ(window.previewPane()->image().size(), QSize(120, 80));

    // Forward over the unreadable one; forward again wraps to the first; back
    // from the first wraps to the last that crops.
    key(Qt::Key_Right);
    settle();
    EXPECT_EQ(window.preview()->index(), 2);
    EXPECT_EQ(part(0), QStringLiteral("原图尺寸: 200 x 100"));
    key(Qt::Key_Down);
    settle();
    EXPECT_EQ(window.preview()->index(), 0);
    key(Qt::Key_Left);
    settle();
    EXPECT_EQ(window.preview()->index(), 2);

    setWidth("50");
    settle();
    EXPECT_EQ(part(1), QStringLiteral("裁剪后图片尺寸: 50 x 100"));
    EXPECT_EQ(part(0), QStringLiteral("原图尺寸: 200 x 100"));
    EXPECT_TRUE(channel.eventsOf(ChannelEvent::Kind::Message).empty());
    setProcessChannel(nullptr);
}

TEST_F(CropPreviewWindow, FolderWithNothingToCropSaysSoAndShowsAWhiteDot) {
    test::writeTestFile(dir.file("x.png"), "not a picture");
    setProcessChannel(&channel);
    window.chooseSource(qs(dir.path()));
    settle();
    const std::vector<ChannelEvent> messages = channel.eventsOf(ChannelEvent::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "预览");
    EXPECT_EQ(messages[0].text, "在文件夹 " + dir.path() + " 中没有找到需要裁剪的图片！");
    EXPECT_EQ(window.previewPane()->image().size(), QSize(1, 1));
    setProcessChannel(nullptr);
}

TEST_F(CropPreviewWindow, ABurstOfChangesShowsOnlyTheNewest) {
    writePicture("a.png", 300, 200);
    window.chooseSource(qs(dir.path()));
    settle();
    QSignalSpy settled(window.preview()->runner(), &PreviewRunner::settled);
    for (int w = 10; w <= 200; w += 10)
        setWidth(std::to_string(w).c_str());
    settle();
    // Superseded requests never reach the window: far fewer results than requests,
    // and the last one is the newest width.
    EXPECT_LT(settled.count(), 20);
    EXPECT_EQ(part(1), QStringLiteral("裁剪后图片尺寸: 200 x 200"));
}

TEST_F(CropPreviewWindow, APreviewAskedForBeforeARunStartedIsNeverShown) {
    const std::string source = dir.file("src");
    std::filesystem::create_directories(source);
    test::writePicture(test::solidPicture(300, 200, "#3366CC").get(), source + "/a.png", "PNG");
    window.chooseSource(qs(source));
    settle();
    ASSERT_EQ(part(1), QStringLiteral("裁剪后图片尺寸: 300 x 200"));

    // The preview's work is held until the run has begun.
    std::atomic<bool> release = false, worked = false;
    bool shown = false;
    ToolPreviewRequests requests(window, window.previewPane(), [](bool) {});
    requests.request<int>(
        [&] {
            while (!release)
                std::this_thread::yield();
            worked = true;
            return 1;
        },
        [&](int&) { shown = true; });
    setWidth("50");  // the window's own preview, on its way as the run starts
    QSignalSpy ended(&window, &ToolWindow::runEnded);
    channel.queueAnswer(MessageAnswer::No);  // the end question
    window.start();
    ASSERT_TRUE(window.running());
    release = true;
    ASSERT_TRUE(ended.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(worked, 20000);
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(window.preview()->waiting());
    // The status bar tells what is on show, not of a preview that never came.
    EXPECT_EQ(part(1), QStringLiteral("裁剪后图片尺寸: 300 x 200"));
}

TEST_F(CropPreviewWindow, NoPreviewWithoutPictures) {
    window.listSourceRadio()->click();
    settle();
    EXPECT_EQ(part(0), QStringLiteral("就绪..."));
    EXPECT_TRUE(part(1).isEmpty());
    EXPECT_TRUE(window.previewPane()->image().isNull());
    EXPECT_TRUE(channel.eventsOf(ChannelEvent::Kind::Message).empty());
}

TEST_F(CropPreviewWindow, APreviewArrivingAfterARunStartedIsNotShown) {
    writePicture("a.png", 120, 80);
    window.chooseSource(qs(dir.path()));
    settle();
    ASSERT_EQ(part(1), QStringLiteral("裁剪后图片尺寸: 120 x 80"));
    setWidth("50");
    emit window.runStarted();
    EXPECT_FALSE(window.preview()->waiting());
    EXPECT_FALSE(window.previewPane()->testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(QTest::qWaitFor(
        [&] { return part(1) == QStringLiteral("裁剪后图片尺寸: 50 x 80"); }, 1000));
    EXPECT_EQ(window.previewPane()->image().size(), QSize(120, 80));
}

}  // namespace
}  // namespace rz

namespace rz {
namespace {

TEST(PaneImage, ShowsTheRowsAndHandsTheirMemoryBackWhenLetGo) {
    auto spare = std::make_shared<SpareRows>();
    ScreenPixels pixels{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 0)};
    pixels.bytes[4 * 4 + 2] = 0xFF;  // (1, 1) red, blue first in each pixel
    pixels.bytes[4 * 4 + 3] = 0xFF;
    {
        QImage image = paneImage(std::move(pixels), spare);
        QImage copy = image;  // shares the rows
        image = QImage();
        EXPECT_TRUE(spare->take().empty()) << "handed back while still shown";
        ASSERT_EQ(copy.size(), QSize(3, 2));
        EXPECT_EQ(copy.pixel(1, 1), qRgb(255, 0, 0));
        EXPECT_EQ(copy.pixel(0, 0), qRgb(0, 0, 0));
    }
    const std::vector<std::uint8_t> back = spare->take();
    EXPECT_TRUE(back.empty());
    EXPECT_GE(back.capacity(), 24u);
}

}  // namespace
}  // namespace rz
