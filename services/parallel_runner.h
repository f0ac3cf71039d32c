#pragma once
// Runs N independent items on K worker threads so that whoever watches cannot
// tell the result from a run with one worker:
// - items are taken up in item order; a stop request lets only the items
//   already in hand finish;
// - items that share a serial key go one at a time, in item order (a later one
//   waits while an earlier one is in hand), so work that chooses names or
//   touches shared files stays as it would be with one worker;
// - "started" notices carry a count that only moves forward, and each item's
//   result reaches the sink in item order, after every earlier item's.
//
// The sink is called one call at a time, on whichever worker happens to be
// delivering, and never while the runner's own lock is held: a slow sink delays
// only the delivering worker, never the others' taking of items. A sink must
// still not block on another thread (a desktop sink posts the values to the
// GUI thread and returns).
//
//   struct Copied { bool ok; };
//   class Sink : public ParallelSink<Copied> { ... };
//   ParallelPlan plan{items.size(), workers};
//   ParallelOutcome outcome = runParallel<Copied>(plan, stopToken,
//       [&](std::size_t index, int worker) { return copyOne(items[index]); }, sink);

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace rz {

struct ParallelPlan {
    std::size_t count = 0;
    // Asked-for worker count; clamped to 1..count (see `parallelWorkerCount`).
    int workers = 1;
    // Empty, or one key per item: items with the same key go one at a time in
    // item order. An empty key never waits.
    std::vector<std::string> serialKeys;
};

struct ParallelOutcome {
    // A stop request came before every item had run.
    bool stopped = false;
    // Items whose work ran (their results were delivered).
    std::size_t ran = 0;
};

template <typename Result>
class ParallelSink {
public:
    // The item at `index` is taken up; `started` items have been so far, this
    // one included.
    virtual void itemStarted(std::size_t index, long started) { (void)index, (void)started; }
    // The item's result, in item order.
    virtual void itemFinished(std::size_t index, Result result) = 0;

protected:
    virtual ~ParallelSink() = default;
};

// The number of workers a plan gets: `requested` clamped to 1..count (at least 1).
int parallelWorkerCount(int requested, std::size_t count);

namespace detail {

struct IndexedRun {
    // Runs item `index` on worker slot `worker` (0 .. workers-1).
    std::function<void(std::size_t index, int worker)> work;
    std::function<void(std::size_t index, long started)> started;
    // Called in item order for every item whose work ran.
    std::function<void(std::size_t index)> finished;
};

// The type-free part of `runParallel`. Rethrows on the calling thread the first
// exception thrown by the work or the sink, after every worker has stopped.
ParallelOutcome runIndexed(const ParallelPlan& plan, std::stop_token stop, const IndexedRun& run);

}  // namespace detail

// Runs `work(index, worker)` for every item; `worker` is a slot number below
// parallelWorkerCount(plan.workers, plan.count), so per-worker state can be
// made beforehand and used without a lock. Returns once every worker is done.
template <typename Result, typename Work>
ParallelOutcome runParallel(const ParallelPlan& plan, std::stop_token stop, Work&& work,
                            ParallelSink<Result>& sink) {
    std::vector<std::optional<Result>> results(plan.count);
    detail::IndexedRun run;
    run.work = [&](std::size_t index, int worker) { results[index].emplace(work(index, worker)); };
    run.started = [&](std::size_t index, long started) { sink.itemStarted(index, started); };
    run.finished = [&](std::size_t index) {
        Result result = std::move(*results[index]);
        results[index].reset();
        sink.itemFinished(index, std::move(result));
    };
    return detail::runIndexed(plan, std::move(stop), run);
}

}  // namespace rz
