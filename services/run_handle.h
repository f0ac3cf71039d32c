#pragma once
// The owner of one background run (a batch run, a tool run, a preview, the
// report sender). Whoever starts a run keeps its handle; letting the handle go
// asks the run to stop and waits for it, so no worker ever outlives the objects
// it was given. The work polls the stop token between pictures (or between any
// steps it can safely stop at) and returns.

#include <functional>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include "services/worker_thread.h"

namespace rz {

class RunHandle {
public:
    RunHandle() = default;
    RunHandle(RunHandle&&) noexcept = default;
    RunHandle& operator=(RunHandle&& other) noexcept {
        if (this != &other) {
            reset();
            thread_ = std::move(other.thread_);
        }
        return *this;
    }
    RunHandle(const RunHandle&) = delete;
    RunHandle& operator=(const RunHandle&) = delete;
    ~RunHandle() { reset(); }

    // Starts `work` on its own thread. Returns an empty optional when the
    // system refuses a thread; the caller decides what that means.
    static std::optional<RunHandle> start(std::function<void(std::stop_token)> work) {
        RunHandle handle;
        try {
            handle.thread_ = std::jthread([w = std::move(work)](std::stop_token token) mutable {
                WorkerThreadMark mark;
                w(std::move(token));
            });
        } catch (const std::system_error&) {
            return std::nullopt;
        }
        return handle;
    }

    bool running() const { return thread_.joinable(); }
    // Asks the run to stop; returns at once.
    void requestStop() { thread_.request_stop(); }
    bool stopRequested() const { return thread_.get_stop_token().stop_requested(); }
    // Waits for the run to end (after it was asked to stop, or on its own).
    void join() {
        if (thread_.joinable())
            thread_.join();
    }
    // Stops and joins; the handle is empty afterwards.
    void reset() {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
    }

private:
    std::jthread thread_;
};

}  // namespace rz
