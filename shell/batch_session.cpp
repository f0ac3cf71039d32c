/*
 * Drives one batch run from the GUI thread while runBatch works on its own thread. start resets
 * the shared atomic counts, makes a fresh QueuedProgress and launches the worker through RunHandle
 * with a stop token, then disables the main window and opens the progress window. Workers only
 * touch atomics and queue lambdas back to the session, so showProgress and onWorkerEnded run on
 * the session's thread. onWorkerEnded joins the ended thread, restores both windows and emits
 * finished. stopAndJoin calls run_.reset() and restores the windows without emitting finished.
 */
#include "shell/batch_session.h"

#include <QWidget>
#include <stop_token>

#include "shell/progress_window.h"

namespace rz {

// Runs on the worker threads, one call at a time: keeps the counts and posts
// at most one pending update to the GUI thread, so a fast run never floods it.
class BatchSession::QueuedProgress : public RunProgress {
public:
    explicit QueuedProgress(BatchSession& s) : s_(s) {}

    void pictureStarted(long started) override {
        s_.started_.store(started);
        post();
    }
    void pictureFinished(std::size_t index, bool written) override {
        s_.done_.fetch_add(1);
        post();
        QMetaObject::invokeMethod(
            &s_, [s = &s_, index, written] { emit s->pictureFinished(index, written); },
            Qt::QueuedConnection);
    }

private:
    void post() {
        // exchange returns the previous flag, so only the call that turns it from false to true
        // queues a showProgress; later calls return until showProgress clears it. For example, a
        // hundred reports between two GUI turns queue a single update.
        if (s_.updatePending_.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &s_, [s = &s_] { s->showProgress(); }, Qt::QueuedConnection);
    }
    BatchSession& s_;
};

BatchSession::BatchSession(ProgressWindow* window, QWidget* mainWindow, QObject* parent)
    : QObject(parent), window_(window), mainWindow_(mainWindow) {
    connect(window, &ProgressWindow::stopRequested, this, [this] {
        stopPressed_.store(true);
        run_.requestStop();
    });
}

BatchSession::~BatchSession() {
    stopAndJoin();
}

bool BatchSession::start(std::vector<RunItem> items, RunOptions options, PipelineContext context) {
    if (run_.running())
        return false;
    stopPressed_.store(false);
    started_.store(0);
    done_.store(0);
    updatePending_.store(false);
    // A new reporter for each run; the worker lambda reaches it through progress_ instead of
    // owning it.
    progress_ = std::make_unique<QueuedProgress>(*this);
    const long total = static_cast<long>(items.size());
    auto handle = RunHandle::start([this, items = std::move(items), options = std::move(options),
                                    context = std::move(context)](std::stop_token token) {
        // The stop button and closing the program both stop through the handle.
        RunOutcome outcome = runBatch(items, options, context, *progress_, token);
        QMetaObject::invokeMethod(
            this, [this, outcome] { onWorkerEnded(outcome); }, Qt::QueuedConnection);
    });
    if (!handle)
        return false;
    run_ = std::move(*handle);
    if (mainWindow_)
        mainWindow_->setEnabled(false);
    if (window_)
        window_->begin(total);
    return true;
}

void BatchSession::showProgress() {
    // Cleared before the counts are read, so a report that arrives during this call queues a fresh
    // update instead of being lost.
    updatePending_.store(false);
    if (window_ && window_->isVisible())
        window_->setProgress(std::max(1L, started_.load()), done_.load());
}

void BatchSession::onWorkerEnded(RunOutcome outcome) {
    run_.join();  // the thread has returned from its work: this is immediate
    if (window_)
        window_->end();
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    emit finished(stopPressed_.load() || outcome.stopped, outcome.written, outcome.failed);
}

void BatchSession::stopAndJoin() {
    if (!run_.running())
        return;
    run_.reset();
    if (window_)
        window_->end();
    if (mainWindow_)
        mainWindow_->setEnabled(true);
}

}  // namespace rz
