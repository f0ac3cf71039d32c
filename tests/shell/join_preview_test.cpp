// The join window's preview on the offscreen platform: a chosen folder shows
// its first group that joins with the size and folder in the status bar, the
// arrow keys step through the groups, and "关闭预览" shows the placeholder.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "services/ascii_text.h"
#include "services/preferences_store.h"
#include "shell/join_preview.h"
#include "shell/join_tool_window.h"
#include "shell/picture_canvas.h"
#include "shell/preview_runner.h"
#include "shell/utf8_text.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using test::ChannelEvent;

class JoinPreviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        setProcessChannel(&channel);
        mainWindow.show();
        window.openTool();
    }
    void TearDown() override { setProcessChannel(nullptr); }

    void picture(const std::string& name, long w, long h) {
        test::writeTestFile(dir.file(name), test::solidPictureBytes(w, h, "#3366CC", "PNG"));
    }

    void settle() {
        PreviewRunner* runner = window.preview()->runner();
        QSignalSpy settled(runner, &PreviewRunner::settled);
        while (runner->waiting())
            ASSERT_TRUE(settled.wait(20000));
    }

    QString part(int i) { return window.statusPart(i)->text(); }

    void key(int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(window.previewPane(), &press);
    }

    test::TempFolder dir;
    test::TempFolder config;
    PreferencesStore store{config.path()};
    test::RecordingChannel channel;
    QWidget mainWindow;
    JoinToolWindow window{&mainWindow, store, &channel};
};

TEST_F(JoinPreviewWindow, GroupsStepAroundAndPreviewOffShowsThePlaceholder) {
    picture("a/1.png", 40, 20);
    picture("a/2.png", 40, 30);
    picture("b/1.png", 60, 10);  // a single picture: never shown
    picture("c/1.png", 30, 10);
    picture("c/2.png", 30, 10);
    window.chooseSource(qs(dir.path()));
    settle();
    ASSERT_EQ(window.preview()->groups().size(), 3u);
    EXPECT_EQ(part(0), QStringLiteral("图片尺寸: 40 x 50"));
    EXPECT_EQ(part(1), qs("文件夹: " + dir.file("a")));
    EXPECT_EQ(window.previewPane()->image().size(), QSize(40, 50));

    key(Qt::Key_Right);  // b does not join: on to c
    settle();
    EXPECT_EQ(window.preview()->index(), 2);
    EXPECT_EQ(part(0), QStringLiteral("图片尺寸: 30 x 20"));
    key(Qt::Key_Right);  // wraps to a
    settle();
    EXPECT_EQ(window.preview()->index(), 0);
    key(Qt::Key_Left);  // back from a wraps over b to c
    settle();
    EXPECT_EQ(window.preview()->index(), 2);

    window.previewOffBox()->click();
    settle();
    EXPECT_EQ(window.previewPane()->image().size(), QSize(279, 75));
    EXPECT_EQ(part(0), QStringLiteral("就绪..."));
    key(Qt::Key_Right);  // no stepping while previews are off
    settle();
    EXPECT_EQ(window.preview()->index(), 2);
    EXPECT_TRUE(channel.eventsOf(ChannelEvent::Kind::Message).empty());
}

TEST_F(JoinPreviewWindow, PlaceholderIsBlackTextOnWhite) {
    const QImage p = joinPlaceholderPicture();
    ASSERT_EQ(p.size(), QSize(279, 75));
    EXPECT_EQ(p.pixel(0, 0), qRgb(255, 255, 255));
    int dark = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            dark += qGray(p.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);  // the text is there
}

}  // namespace
}  // namespace rz
