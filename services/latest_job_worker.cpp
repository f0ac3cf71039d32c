/*
 * Posts overwrite a single waiting job held under the mutex and start the thread on first use. The
 * loop moves that job out and runs it unlocked, so posting never waits on it.
 */
#include "services/latest_job_worker.h"

#include <system_error>

#include "services/worker_thread.h"

namespace rz {

LatestJobWorker::~LatestJobWorker() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

bool LatestJobWorker::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
    }
    if (!thread_.joinable()) {
        try {
            thread_ = std::jthread([this](std::stop_token stop) { loop(std::move(stop)); });
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex_);
            waiting_.reset();
            return false;
        }
    }
    wake_.notify_one();
    return true;
}

void LatestJobWorker::dropWaiting() {
    std::lock_guard lock(mutex_);
    waiting_.reset();
}

void LatestJobWorker::loop(std::stop_token stop) {
    WorkerThreadMark mark;
    while (!stop.stop_requested()) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // The wait returns false when a stop is requested before a job arrives, so the loop
            // ends without running anything.
            if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); }))
                return;
            job = std::move(*waiting_);
            waiting_.reset();
        }
        job(stop);
    }
}

}  // namespace rz
