/*
 * Checks the progress window's fixed layout, its text and bar through a run, and the stop button,
 * which emits stopRequested once and then stays disabled until end restores it. When the picture
 * count is above the bar's range, the count is scaled by a divisor. A table checks
 * progressTimeText, which gives no text before three pictures are done and then adds a
 * remaining-time estimate to the elapsed time. A fixture writes solid 640x480 PNG pictures into a
 * temporary folder and runs them through BatchSession with two workers. The session tests check
 * that the owner is disabled during a run, that finished reports whether the run was stopped and
 * how many pictures were written, and that a session destroyed mid-run leaves only .jpg files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/pipeline/process_picture.h"
#include "shell/batch_session.h"
#include "shell/progress_window.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

TEST(ProgressWindow, TextsBarAndStopButton) {
    ProgressWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("处理进度"));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // The geometries are exact pixel rectangles, so any layout change makes these checks fail.
    EXPECT_EQ(w.bar()->geometry(), QRect(16, 22, 239, 23));
    EXPECT_EQ(w.stopButton()->geometry(), QRect(265, 21, 66, 25));

    w.begin(120);
    EXPECT_TRUE(w.isVisible());
    // begin shows the window and names picture 1 as current before any progress arrives.
    EXPECT_EQ(w.textLine()->text(), QStringLiteral("共 120 张图片，正在处理第 1 张。"));
    EXPECT_EQ(w.bar()->maximum(), 120);
    // The bar follows the first argument. The text goes on with a time line that depends on the
    // clock, so only its fixed prefix is checked.
    w.setProgress(37, 36);
    EXPECT_TRUE(w.textLine()->text().startsWith(
        QStringLiteral("共 120 张图片，正在处理第 37 张。\n已用 ")));
    EXPECT_EQ(w.bar()->value(), 37);
    // For people to look at: the window as it shows during a run.
    QDir().mkpath(QStringLiteral(RORAZERE_BUILD_DIR "/desktop-screenshots"));
    w.grab().save(QStringLiteral(RORAZERE_BUILD_DIR "/desktop-screenshots/progress-window.png"));

    QSignalSpy stops(&w, &ProgressWindow::stopRequested);
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    // One click emits once. The button then shows a stopping text and is disabled until end
    // restores its text and enabled state.
    EXPECT_EQ(stops.count(), 1);
    EXPECT_EQ(w.stopButton()->text(), QStringLiteral("停止中..."));
    EXPECT_FALSE(w.stopButton()->isEnabled());
    w.end();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.stopButton()->text(), QStringLiteral("停止"));
    EXPECT_TRUE(w.stopButton()->isEnabled());

    w.begin(70000);  // the bar's range is 16-bit: a divisor of 2
    // 70000 / 2 = 35000, so the bar's maximum is 35000, and progress 70000 maps to 35000, a full
    // bar.
    EXPECT_EQ(w.divisor(), 2);
    EXPECT_EQ(w.bar()->maximum(), 35000);
    w.setProgress(70000, 69999);
    EXPECT_EQ(w.bar()->value(), 35000);
    w.end();
}

TEST(ProgressWindow, ElapsedAndRemainingOnceThreePicturesAreDone) {
    struct Row {
        qint64 elapsedMs;
        long done, total;
        const char* expected;
    };
    // Worked rows: 2 done is fewer than three, so the text is empty. 42 s for 36 of 120 pictures
    // leaves 84 × 42000 / 36 = 98000 ms, which is 1:38. 3,700,000 ms is 1:01:40, and 200 × 3700 s
    // / 100 = 7400 s, which is 2:03:20. When all are done, 0:00 remains.
    const Row rows[] = {
        {5000, 2, 10, ""},
        {42000, 36, 120, "已用 0:42，预计剩余 1:38"},
        {3000, 3, 3, "已用 0:03，预计剩余 0:00"},
        {3'700'000, 100, 300, "已用 1:01:40，预计剩余 2:03:20"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(progressTimeText(r.elapsedMs, r.done, r.total), QString::fromUtf8(r.expected));
    }
}

// A real run of a few pictures through the session: the progress window opens,
// the owner is disabled, values arrive on the GUI thread, the end comes back.
class BatchSessionTest : public testing::Test {
protected:
    // Started once for the whole suite, before any fixture writes a picture.
    static void SetUpTestSuite() { test::startImageLibraryForTests(); }

    // Writes n solid 640x480 PNG files named p0.png, p1.png and so on into the input folder. It
    // returns one RunItem per file, with its name and path.
    std::vector<RunItem> pictures(int n) {
        std::vector<RunItem> items;
        for (int i = 0; i < n; ++i) {
            RunItem item;
            item.fileName = "p" + std::to_string(i) + ".png";
            item.path = in.file(item.fileName);
            auto wand = test::solidPicture(640, 480);
            test::writePicture(wand.get(), item.path, "PNG");
            items.push_back(item);
        }
        return items;
    }
    RunOptions options() {
        // Only the output folder and the worker count are set; every other option keeps its
        // RunOptions default.
        RunOptions o;
        o.outputFolder = out.path();
        o.workers = 2;
        return o;
    }

    // Each test gets new, empty input and output folders, so the file counts below see only that
    // test's output.
    test::TempFolder in, out;
};

TEST_F(BatchSessionTest, RunsToTheEndWithTheOwnerDisabled) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    ProgressWindow window(&owner);
    BatchSession session(&window, &owner);
    QSignalSpy finished(&session, &BatchSession::finished);
    QSignalSpy pictures(&session, &BatchSession::pictureFinished);
    ASSERT_TRUE(session.start(this->pictures(6), options(), PipelineContext{}));
    // The owner is checked straight after start returns, so it must already be disabled when start
    // returns.
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(finished.wait(60000));
    // finished carries the stopped flag first and the count of written pictures second.
    EXPECT_FALSE(finished.first().at(0).toBool());  // not stopped
    EXPECT_EQ(finished.first().at(1).toLongLong(), 6);
    EXPECT_EQ(pictures.count(), 6);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(session.running());
    // One output file for each of the six inputs.
    EXPECT_EQ(QDir(QString::fromStdString(out.path())).entryList(QDir::Files).size(), 6);
}

TEST_F(BatchSessionTest, StopDuringTheRunIsAStopAndLettingGoJoins) {
    QWidget owner;
    ProgressWindow window(&owner);
    {
        BatchSession session(&window, &owner);
        QSignalSpy ended(&session, &BatchSession::finished);
        ASSERT_TRUE(session.start(this->pictures(40), options(), PipelineContext{}));
        // The click comes right after start, so the run is asked to stop before all 40 pictures
        // are done, and fewer than 40 may be written.
        window.stopButton()->click();
        ASSERT_TRUE(ended.wait(60000));
        EXPECT_TRUE(ended.first().at(0).toBool());
        const long written = ended.first().at(1).toLongLong();
        EXPECT_LT(written, 40);

        // A second run let go while it works: stopped and joined, nothing half-written.
        ASSERT_TRUE(session.start(this->pictures(40), options(), PipelineContext{}));
    }
    // The second run was destroyed while working. Every file left in the output folder must still
    // end in .jpg.
    for (const QString& name : QDir(QString::fromStdString(out.path())).entryList(QDir::Files))
        EXPECT_TRUE(name.endsWith(QStringLiteral(".jpg"))) << name.toStdString();
}

}  // namespace
}  // namespace rz
