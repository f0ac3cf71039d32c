#pragma once
// One background thread that only ever works on the newest job it was given.
// A job posted while another waits replaces the waiting one, so a person typing
// into a field or holding an arrow key never builds up a backlog: the worker
// finishes what it has in hand and then takes whatever is newest. Posting never
// waits for the job in hand. Letting the worker go asks the job in hand to stop
// and joins the thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace rz {

class LatestJobWorker {
public:
    using Job = std::function<void(std::stop_token)>;

    LatestJobWorker() = default;
    ~LatestJobWorker();
    LatestJobWorker(const LatestJobWorker&) = delete;
    LatestJobWorker& operator=(const LatestJobWorker&) = delete;

    // Queues `job` in place of any job still waiting; the thread starts on the
    // first post. False when the system refuses a thread.
    bool post(Job job);
    // Drops a job that has not started yet (the one in hand runs on).
    void dropWaiting();

private:
    void loop(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Job> waiting_;
    std::jthread thread_;  // last: joined before the members it uses go
};

}  // namespace rz
