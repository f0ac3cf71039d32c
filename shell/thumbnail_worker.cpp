/*
 * Runs a pool of jthreads that take ThumbnailJob items from one deque under one mutex. request
 * replaces the queue, cancelWaiting empties it, and setPaused stops new jobs from being taken.
 * Each thread builds an icon with makeListIcon, converts it to 16-bit colour and emits
 * thumbnailMade and pendingChanged. inHand_ counts jobs that have been taken but not yet answered,
 * so pending includes them.
 */
#include "shell/thumbnail_worker.h"

#include <algorithm>

#include "batch/list_icon.h"

namespace rz {

ThumbnailWorker::ThumbnailWorker(int threads, QObject* parent) : QObject(parent) {
    // hardware_concurrency may return 0, so the count is held to at least 1.
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this](std::stop_token stop) { threadMain(stop); });
}

ThumbnailWorker::~ThumbnailWorker() {
    {
        // Emptying the queue first keeps threads that are woken below from starting new pictures.
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.clear();
    }
    for (auto& t : threads_)
        t.request_stop();
    wake_.notify_all();
    threads_.clear();  // joins: the pictures in hand finish
}

void ThumbnailWorker::request(std::vector<ThumbnailJob> jobs) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The new jobs replace the waiting ones rather than being appended.
        jobs_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    wake_.notify_all();
    emit pendingChanged();
}

void ThumbnailWorker::cancelWaiting() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.clear();
    }
    emit pendingChanged();
}

int ThumbnailWorker::pending() {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(jobs_.size()) + inHand_;
}

void ThumbnailWorker::setPaused(bool paused) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        paused_ = paused;
    }
    wake_.notify_all();
}

void ThumbnailWorker::threadMain(std::stop_token stop) {
    while (true) {
        ThumbnailJob job;
        {
            std::unique_lock<std::mutex> hold(lock_);
            // While paused, the threads keep waiting even when jobs are queued. The wait returns
            // false only once a stop is requested, which ends the thread.
            if (!wake_.wait(hold, stop, [this] { return !paused_ && !jobs_.empty(); }))
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // The counter rises under the same lock as the pop, so pending() never misses a job
            // that has just been taken.
            ++inHand_;
        }
        ListIconImage pixels;
        const int result = makeListIcon(job.path, job.mirror, job.angle, pixels);
        QImage icon;
        // 16-bit colour: a list of 20000 icons then needs 370 MB, not 740.
        if (result == 1 && pixels.width > 0)
            icon = QImage(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4,
                          QImage::Format_RGBA8888)
                       .convertToFormat(QImage::Format_RGB16);
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The count drops before the signals are emitted, so a pending() read when they arrive
            // already counts this job as finished.
            --inHand_;
        }
        // Signals from this thread are queued to the receivers on the GUI thread.
        emit thumbnailMade(job.row, QString::fromStdString(job.path), job.mirror, job.angle,
                           job.generation, result, icon);
        emit pendingChanged();
    }
}

}  // namespace rz
