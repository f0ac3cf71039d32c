#pragma once
// "处理进度": the small frameless window that counts the pictures of a batch run
// and offers the stop button. It only shows values; the run's progress reaches
// it as queued calls on the GUI thread.

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace rz {

// "已用 0:42，预计剩余 1:35" once three pictures are done, else empty. Times
// of an hour or more read h:mm:ss.
QString progressTimeText(qint64 elapsedMs, long done, long total);

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // Not a child of `owner`: the owner is disabled during a run, and a child
    // window would be disabled with it, stop button and all.
    explicit ProgressWindow(QWidget* owner = nullptr);

    // A run of `total` pictures begins: the bar at 0, the first picture named,
    // the stop button ready; the window shows on top of its owner, modal.
    void begin(long total);
    // `current` pictures taken up (this one included), `done` of them finished.
    void setProgress(long current, long done);
    // The run ended: the window hides, the button is reset for the next run.
    void end();

    long total() const { return total_; }
    int divisor() const { return divisor_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* stopButton() const { return stop_; }
    QLabel* textLine() const { return text_; }

signals:
    // The stop button was pressed (once per run).
    void stopRequested();

private:
    QProgressBar* bar_;
    QPushButton* stop_;
    QLabel* text_;
    QPointer<QWidget> owner_;
    QElapsedTimer clock_;
    long total_ = 0;
    int divisor_ = 1;
};

}  // namespace rz
