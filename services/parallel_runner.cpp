/*
 * Runs indexed items on worker threads behind one mutex. Each worker takes the next index, runs
 * the work outside the lock, then reports it finished. Items that share a serial key wait in a
 * per-key queue until they reach its front. Finished items are flushed in index order as events,
 * which one worker at a time hands to the sink with the lock released. The first exception stops
 * further taking and is rethrown by outcome().
 */
#include "services/parallel_runner.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "services/worker_thread.h"

namespace rz {

// Caps at count (at least 1) and at 4096: requested 8 with 3 items gives 3; requested 0, or a
// count of 0, gives 1.
int parallelWorkerCount(int requested, std::size_t count) {
    const int most = static_cast<int>(std::min<std::size_t>(std::max<std::size_t>(count, 1), 4096));
    return std::clamp(requested, 1, most);
}

namespace detail {
namespace {

class Scheduler {
public:
    Scheduler(const ParallelPlan& plan, std::stop_token stop, const IndexedRun& run)
        : plan_(plan), stop_(std::move(stop)), run_(run), states_(plan.count, State::Waiting) {}

    // An exception ends only this loop directly; abandoned_ then makes every other worker's next
    // take return nothing.
    void workLoop(int worker) {
        WorkerThreadMark mark;
        while (auto index = take()) {
            try {
                run_.work(*index, worker);
            } catch (...) {
                abandon(std::current_exception(), *index);
                return;
            }
            finish(*index);
        }
    }

    ParallelOutcome outcome() {
        std::lock_guard lock(lock_);
        if (error_)
            std::rethrow_exception(error_);
        // Read only after every worker has returned; stopped stays false when the stop came after
        // the last item ran.
        return {stop_.stop_requested() && ran_ < plan_.count, ran_};
    }

private:
    enum class State { Waiting, InHand, Ran, Dropped };
    struct Event {
        bool finished;
        std::size_t index;
        long started;
    };

    bool ending() const { return abandoned_ || stop_.stop_requested(); }
    const std::string* keyOf(std::size_t index) const {
        if (plan_.serialKeys.empty() || plan_.serialKeys[index].empty())
            return nullptr;
        return &plan_.serialKeys[index];
    }

    std::optional<std::size_t> take() {
        std::unique_lock lock(lock_);
        if (next_ >= plan_.count || ending())
            return std::nullopt;
        const std::size_t index = next_++;
        if (const std::string* key = keyOf(index)) {
            std::deque<std::size_t>& queue = keyQueues_[*key];
            queue.push_back(index);
            // Entries are pushed under the lock in index order, so the front is the earliest
            // pending item with this key; the wait also returns on a stop request.
            wake_.wait(lock, stop_, [&] { return queue.front() == index || abandoned_; });
            // A waiter released by stop or abandonment is marked Dropped so settle can flush past
            // it, and its entry is removed so no later waiter is stranded.
            if (ending()) {
                leaveQueue(index);
                settle(index, State::Dropped);
                wake_.notify_all();
                deliver(lock);
                return std::nullopt;
            }
        }
        states_[index] = State::InHand;
        // The count is bumped under the lock, so notices carry 1, 2, 3 in take order.
        events_.push_back({false, index, ++started_});
        deliver(lock);
        return index;
    }

    void finish(std::size_t index) {
        std::unique_lock lock(lock_);
        leaveQueue(index);
        ++ran_;
        settle(index, State::Ran);
        wake_.notify_all();
        deliver(lock);
    }

    void abandon(std::exception_ptr error, std::size_t index) {
        std::unique_lock lock(lock_);
        if (!error_)
            error_ = std::move(error);
        abandoned_ = true;
        leaveQueue(index);
        settle(index, State::Dropped);
        wake_.notify_all();
        deliver(lock);
    }

    // The index is always in its key's queue, pushed there by take; an emptied queue is erased, so
    // the map holds only keys with pending items.
    void leaveQueue(std::size_t index) {
        const std::string* key = keyOf(index);
        if (!key)
            return;
        auto it = keyQueues_.find(*key);
        std::deque<std::size_t>& queue = it->second;
        queue.erase(std::find(queue.begin(), queue.end(), index));
        if (queue.empty())
            keyQueues_.erase(it);
    }

    // Results leave in item order: an item's result waits for every earlier
    // item to be done.
    void settle(std::size_t index, State state) {
        states_[index] = state;
        // Example: with states Ran, Waiting, Ran and flushed_ at 0, index 0 is emitted and the
        // loop stops at 1; when 1 settles, 1 and 2 go out together. Items never taken stay Waiting
        // and hold the flush there.
        while (flushed_ < plan_.count &&
               (states_[flushed_] == State::Ran || states_[flushed_] == State::Dropped)) {
            if (states_[flushed_] == State::Ran)
                events_.push_back({true, flushed_, 0});
            ++flushed_;
        }
    }

    // Hands the queued notices to the sink with the lock released. One worker
    // delivers at a time; a worker that finds another delivering leaves its
    // notices to it and goes on working, so the order of notices is kept.
    void deliver(std::unique_lock<std::mutex>& lock) {
        // The active deliverer loops until events_ is empty, so notices queued here meanwhile
        // still go out.
        if (delivering_)
            return;
        delivering_ = true;
        while (!events_.empty()) {
            std::deque<Event> batch;
            batch.swap(events_);
            // Once an error is recorded, pending notices are discarded.
            const bool drop = error_ != nullptr;
            lock.unlock();
            std::exception_ptr error;
            if (!drop) {
                try {
                    for (const Event& event : batch) {
                        if (event.finished)
                            run_.finished(event.index);
                        else
                            run_.started(event.index, event.started);
                    }
                } catch (...) {
                    error = std::current_exception();
                }
            }
            lock.lock();
            if (error) {
                if (!error_)
                    error_ = std::move(error);
                abandoned_ = true;
                wake_.notify_all();
            }
        }
        delivering_ = false;
    }

    const ParallelPlan& plan_;
    const std::stop_token stop_;
    const IndexedRun& run_;
    std::mutex lock_;
    std::condition_variable_any wake_;
    std::map<std::string, std::deque<std::size_t>> keyQueues_;
    std::vector<State> states_;
    std::size_t next_ = 0;
    std::size_t flushed_ = 0;
    std::size_t ran_ = 0;
    long started_ = 0;
    std::deque<Event> events_;
    bool delivering_ = false;
    bool abandoned_ = false;
    std::exception_ptr error_;
};

}  // namespace

ParallelOutcome runIndexed(const ParallelPlan& plan, std::stop_token stop, const IndexedRun& run) {
    // keyOf indexes serialKeys directly, so the keys must be absent or exactly one per item.
    if (!plan.serialKeys.empty() && plan.serialKeys.size() != plan.count)
        throw std::invalid_argument("runParallel: one serial key per item");
    Scheduler scheduler(plan, std::move(stop), run);
    const int workers = parallelWorkerCount(plan.workers, plan.count);
    if (workers == 1) {
        scheduler.workLoop(0);
        return scheduler.outcome();
    }
    {
        // The jthreads join when this block ends, so outcome runs after every worker returns; if
        // creation fails partway, the threads already started still drain all items.
        std::vector<std::jthread> threads;
        try {
            for (int i = 0; i < workers; ++i)
                threads.emplace_back([&scheduler, i] { scheduler.workLoop(i); });
        } catch (const std::system_error&) {
            // Fewer workers than asked for still finish the run; with none,
            // this thread does the work.
            if (threads.empty())
                scheduler.workLoop(0);
        }
    }
    return scheduler.outcome();
}

}  // namespace detail
}  // namespace rz
