/*
 * Checks runParallel, which hands numbered items to several workers and reports each item through
 * a sink. Results must arrive in item order whatever the worker count, and sink calls must never
 * overlap. Worker slots must stay distinct and below the count, and items sharing a key must run
 * one at a time in order. A stop must finish only the items in hand, and an item's exception must
 * end the run and reach the caller. RecordingSink records starts and finishes and flags
 * overlapping calls, slowWork makes items finish out of order, and the last tests check
 * worker-thread marks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "services/parallel_runner.h"
#include "services/run_handle.h"
#include "services/worker_thread.h"

namespace rz {
namespace {

using namespace std::chrono_literals;

// Records what reaches the sink and fails when two calls overlap.
class RecordingSink : public ParallelSink<std::string> {
public:
    void itemStarted(std::size_t index, long started) override {
        Inside inside(*this);
        startedCounts.push_back(started);
        startedItems.insert(index);
        // A test can set stopAtStarted and stop to request the stop from inside the sink once that
        // many items have started.
        if (started == stopAtStarted && stop)
            stop->request_stop();
    }
    void itemFinished(std::size_t index, std::string result) override {
        Inside inside(*this);
        finishedItems.push_back(index);
        results.push_back(std::move(result));
    }

    std::vector<long> startedCounts;
    std::set<std::size_t> startedItems;
    std::vector<std::size_t> finishedItems;
    std::vector<std::string> results;
    long stopAtStarted = -1;
    std::stop_source* stop = nullptr;
    std::atomic<bool> overlapped{false};

private:
    struct Inside {
        explicit Inside(RecordingSink& sink) : sink_(sink) {
            // exchange returns the old flag, so true means another call is still inside and the
            // two calls overlapped.
            if (sink_.busy_.exchange(true))
                sink_.overlapped = true;
        }
        ~Inside() { sink_.busy_ = false; }
        RecordingSink& sink_;
    };
    std::atomic<bool> busy_{false};
};

// Items that take uneven time, so several workers finish out of order.
std::string slowWork(std::size_t index) {
    // Sleeps (index × 7919) % 5 × 300 µs, which is 0 to 1200 µs: item 0 sleeps 0 and item 1 sleeps
    // 4 × 300 = 1200.
    std::this_thread::sleep_for(std::chrono::microseconds((index * 7919) % 5 * 300));
    return "item " + std::to_string(index);
}

TEST(ParallelRunner, ResultsComeInItemOrderWhateverTheWorkerCount) {
    const std::size_t count = 24;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < count; ++i)
        expected.push_back("item " + std::to_string(i));
    for (int workers : {1, 2, 4, 64}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        RecordingSink sink;
        ParallelOutcome outcome = runParallel<std::string>(
            {count, workers, {}}, {}, [](std::size_t i, int) { return slowWork(i); }, sink);
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(outcome.ran, count);
        EXPECT_EQ(sink.results, expected);
        EXPECT_EQ(sink.startedCounts.size(), count);
        EXPECT_TRUE(std::is_sorted(sink.startedCounts.begin(), sink.startedCounts.end()));
        // There is one started count per item, rising to the item count, so the last started item
        // reports 24.
        EXPECT_EQ(sink.startedCounts.back(), static_cast<long>(count));
        EXPECT_FALSE(sink.overlapped);
    }
}

TEST(ParallelRunner, WorkerSlotsAreDistinctAndBelowTheWorkerCount) {
    const std::size_t count = 16;
    // Three workers wanted for sixteen items gives three; the checks at the end show that the
    // count is capped at the item count and never falls below one.
    const int workers = parallelWorkerCount(3, count);
    ASSERT_EQ(workers, 3);
    std::vector<std::atomic<int>> busy(workers);
    std::atomic<bool> shared{false};
    RecordingSink sink;
    runParallel<std::string>(
        {count, workers, {}}, {},
        [&](std::size_t i, int worker) {
            EXPECT_GE(worker, 0);
            EXPECT_LT(worker, workers);
            // fetch_add returns the previous count, so any value other than 0 means two items ran
            // in one slot at once.
            if (busy[worker].fetch_add(1) != 0)
                shared = true;
            std::string result = slowWork(i);
            busy[worker].fetch_sub(1);
            return result;
        },
        sink);
    EXPECT_FALSE(shared);
    EXPECT_EQ(parallelWorkerCount(0, 5), 1);
    EXPECT_EQ(parallelWorkerCount(8, 2), 2);
    EXPECT_EQ(parallelWorkerCount(8, 0), 1);
}

TEST(ParallelRunner, ItemsSharingAKeyGoOneAtATimeInItemOrder) {
    const std::vector<std::string> keys = {"a", "b", "a", "", "a", "b", "", "a"};
    std::mutex lock;
    std::vector<std::size_t> orderOfA;
    std::atomic<int> inHandA{0};
    std::atomic<bool> overlappedA{false};
    RecordingSink sink;
    runParallel<std::string>(
        {keys.size(), 4, keys}, {},
        [&](std::size_t i, int) {
            if (keys[i] == "a") {
                if (inHandA.fetch_add(1) != 0)
                    overlappedA = true;
                {
                    std::lock_guard guard(lock);
                    orderOfA.push_back(i);
                }
                std::this_thread::sleep_for(2ms);
                inHandA.fetch_sub(1);
            }
            return std::to_string(i);
        },
        sink);
    EXPECT_FALSE(overlappedA);
    // The "a" items must start in item order and never overlap, while the sink still receives all
    // eight items in order.
    EXPECT_EQ(orderOfA, (std::vector<std::size_t>{0, 2, 4, 7}));
    EXPECT_EQ(sink.finishedItems, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(ParallelRunner, StopWithSeveralWorkersFinishesOnlyWhatIsInHand) {
    for (int workers : {1, 2, 4}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const std::size_t count = 40;
        std::stop_source stop;
        RecordingSink sink;
        std::atomic<std::size_t> ran{0};
        ParallelOutcome outcome = runParallel<std::string>(
            {count, workers, {}}, stop.get_token(),
            [&](std::size_t i, int) {
                ++ran;
                if (i == 5)
                    stop.request_stop();
                return slowWork(i);
            },
            sink);
        EXPECT_TRUE(outcome.stopped);
        EXPECT_EQ(outcome.ran, ran.load());
        // Items are taken up in order, so everything up to the stopping one ran;
        // besides it only the items the other workers had in hand may finish.
        EXPECT_GE(outcome.ran, 6u);
        // With 4 workers at most 5 + 4 = 9 items run: items 0 to 5 plus the three items the other
        // workers may hold.
        EXPECT_LE(outcome.ran, static_cast<std::size_t>(5 + workers));
        std::vector<std::size_t> prefix(outcome.ran);
        for (std::size_t i = 0; i < prefix.size(); ++i)
            prefix[i] = i;
        // Finished items must form an unbroken run from 0, so no gap is reported.
        EXPECT_EQ(sink.finishedItems, prefix);
        EXPECT_EQ(sink.startedItems.size(), outcome.ran);
        EXPECT_FALSE(sink.overlapped);
    }
}

TEST(ParallelRunner, ASinkMayAskForTheStopAndOneWorkerStopsRightThere) {
    std::stop_source stop;
    RecordingSink sink;
    sink.stopAtStarted = 3;
    sink.stop = &stop;
    ParallelOutcome outcome = runParallel<std::string>(
        {10, 1, {}}, stop.get_token(), [](std::size_t i, int) { return std::to_string(i); }, sink);
    EXPECT_TRUE(outcome.stopped);
    // The third start asks for the stop; that item, index 2, still finishes, and no item after it
    // starts.
    EXPECT_EQ(sink.finishedItems, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(ParallelRunner, AStopWakesItemsWaitingForTheirKey) {
    std::stop_source stop;
    RecordingSink sink;
    std::atomic<bool> firstRan{false};
    ParallelOutcome outcome = runParallel<std::string>(
        {3, 3, {"k", "k", "k"}}, stop.get_token(),
        [&](std::size_t i, int) {
            // The first item holds the key until the others are queued behind it.
            std::this_thread::sleep_for(20ms);
            stop.request_stop();
            firstRan = true;
            return std::to_string(i);
        },
        sink);
    EXPECT_TRUE(firstRan);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.ran, 1u);
    EXPECT_EQ(sink.finishedItems, (std::vector<std::size_t>{0}));
}

TEST(ParallelRunner, AFailingItemEndsTheRunAndReachesTheCaller) {
    for (int workers : {1, 3}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        RecordingSink sink;
        auto run = [&] {
            runParallel<std::string>(
                {20, workers, {}}, {},
                [](std::size_t i, int) {
                    if (i == 4)
                        throw std::runtime_error("broken item");
                    return slowWork(i);
                },
                sink);
        };
        // The exception from item 4 comes out of runParallel itself.
        EXPECT_THROW(run(), std::runtime_error);
        // Nothing after the broken item is reported as if the run had gone through it.
        for (std::size_t index : sink.finishedItems)
            EXPECT_LT(index, 4u);
    }
}

TEST(ParallelRunner, NoItemsIsARunThatDidNothing) {
    RecordingSink sink;
    ParallelOutcome outcome = runParallel<std::string>(
        {0, 4, {}}, {}, [](std::size_t, int) { return std::string(); }, sink);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.ran, 0u);
    EXPECT_TRUE(sink.startedCounts.empty());
}

}  // namespace
}  // namespace rz

namespace rz {
namespace {

TEST(WorkerThreads, RunnerWorkersAndRunHandlesAreMarkedWhileTheyWork) {
    for (int workers : {1, 3}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::atomic<int> unmarked{0};
        RecordingSink sink;
        runParallel<std::string>(
            {6, workers, {}}, {},
            [&](std::size_t, int) {
                // Counts items that ran on a thread not marked as a worker; the count must stay 0
                // for one worker as well as for three.
                unmarked += !onWorkerThread();
                return std::string();
            },
            sink);
        EXPECT_EQ(unmarked, 0);
        EXPECT_FALSE(onWorkerThread());  // the caller's own mark is given back
    }
    std::atomic<bool> marked{false};
    {
        auto handle = RunHandle::start([&](std::stop_token) { marked = onWorkerThread(); });
        ASSERT_TRUE(handle);
    }
    // marked is read only after the handle has left its scope, and it must show that the job saw
    // itself on a worker thread.
    EXPECT_TRUE(marked);
}

TEST(WorkerThreads, AWorkerReachingForTheGuiStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled in debug builds only";
#else
    // The threadsafe style re-runs the test binary for the death statement instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    expectNotOnWorker("showMessage");  // fine on an unmarked thread
    // Inside the block a WorkerThreadMark marks this thread, so the same call must stop the
    // process with a message naming showMessage.
    EXPECT_DEATH(
        {
            WorkerThreadMark mark;
            expectNotOnWorker("showMessage");
        },
        "a worker thread called showMessage");
#endif
}

}  // namespace
}  // namespace rz
