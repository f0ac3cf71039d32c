#pragma once
// One batch run of the desktop program: the workers on their own thread, the
// progress window counting, the main window disabled until the run ends. The
// GUI thread never waits for the run; the run never touches a widget: what it
// reports travels here as queued values. Letting the session go (closing the
// program) stops the run and joins it, so pictures in hand finish and an
// overwrite is never cut in half.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

#include "batch/batch_run.h"
#include "services/run_handle.h"

namespace rz {

class ProgressWindow;

class BatchSession : public QObject {
    Q_OBJECT
public:
    BatchSession(ProgressWindow* window, QWidget* mainWindow, QObject* parent = nullptr);
    ~BatchSession() override;

    // Starts the run. False when the system refuses a thread.
    bool start(std::vector<RunItem> items, RunOptions options, PipelineContext context);
    bool running() const { return run_.running(); }
    // Asks the run to stop and waits for the pictures in hand. GUI thread.
    void stopAndJoin();

signals:
    // A picture ended; `written`: its source was overwritten.
    void pictureFinished(qulonglong index, bool written);
    // The run is over (its thread has ended); `stopped`: the stop button was
    // pressed, even during the last picture.
    void finished(bool stopped, long written, long failed);

private:
    class QueuedProgress;
    void showProgress();
    void onWorkerEnded(RunOutcome outcome);

    QPointer<ProgressWindow> window_;
    QPointer<QWidget> mainWindow_;
    std::atomic<bool> stopPressed_{false};
    std::atomic<long> started_{0};
    std::atomic<long> done_{0};
    std::atomic<bool> updatePending_{false};
    std::unique_ptr<QueuedProgress> progress_;
    RunHandle run_;
};

}  // namespace rz
