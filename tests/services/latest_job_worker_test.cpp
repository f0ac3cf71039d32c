/*
 * Checks that the worker keeps at most one job waiting behind the one it runs: newer posts replace
 * the waiting job, dropWaiting discards it, and destroying the worker stops the running job
 * through its stop token without starting the waiting one. A shared Journal records the order in
 * which jobs ran and holds the first job until the test opens its gate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "services/latest_job_worker.h"

namespace rz {
namespace {

using namespace std::chrono_literals;

// What the jobs did, and a gate that holds the first job until the test opens it.
struct Journal {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> ran;
    bool gateOpen = false;
    bool firstInHand = false;

    void record(int id) {
        std::lock_guard lock(mutex);
        ran.push_back(id);
        changed.notify_all();
    }
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock lock(mutex);
        // Gives up after ten seconds and returns false, so a stuck worker fails the test instead
        // of hanging it.
        return changed.wait_for(lock, 10s, pred);
    }
};

TEST(LatestJobWorker, JobsPostedWhileOneRunsCollapseIntoTheNewest) {
    Journal j;
    LatestJobWorker worker;
    ASSERT_TRUE(worker.post([&](std::stop_token) {
        std::unique_lock lock(j.mutex);
        j.firstInHand = true;
        j.changed.notify_all();
        j.changed.wait(lock, [&] { return j.gateOpen; });
        // This job already holds the mutex, so it appends directly; record would lock the same
        // std::mutex a second time.
        j.ran.push_back(1);
        j.changed.notify_all();
    }));
    ASSERT_TRUE(j.waitFor([&] { return j.firstInHand; }));
    // Posting while a job is in hand returns at once and replaces what waits.
    for (int id = 2; id <= 5; ++id)
        ASSERT_TRUE(worker.post([&j, id](std::stop_token) { j.record(id); }));
    {
        std::lock_guard lock(j.mutex);
        j.gateOpen = true;
        j.changed.notify_all();
    }
    // Two runs are expected: the gated job 1 and only the newest of jobs 2 to 5.
    ASSERT_TRUE(j.waitFor([&] { return j.ran.size() == 2; }));
    std::this_thread::sleep_for(50ms);  // nothing else may follow
    std::lock_guard lock(j.mutex);
    EXPECT_EQ(j.ran, (std::vector<int>{1, 5}));
}

TEST(LatestJobWorker, LettingGoStopsTheJobInHandAndDropsTheWaitingOne) {
    std::atomic<bool> started{false}, sawStop{false}, secondRan{false};
    {
        LatestJobWorker worker;
        worker.post([&](std::stop_token stop) {
            started = true;
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            sawStop = true;
        });
        while (!started)
            std::this_thread::sleep_for(1ms);
        worker.post([&](std::stop_token) { secondRan = true; });
    }
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(secondRan);
}

TEST(LatestJobWorker, DroppedJobNeverRunsAndTheWorkerTakesLaterOnes) {
    Journal j;
    LatestJobWorker worker;
    worker.post([&](std::stop_token) {
        std::unique_lock lock(j.mutex);
        j.firstInHand = true;
        j.changed.notify_all();
        j.changed.wait(lock, [&] { return j.gateOpen; });
    });
    ASSERT_TRUE(j.waitFor([&] { return j.firstInHand; }));
    worker.post([&](std::stop_token) { j.record(2); });
    // Job 2 is discarded while job 1 still holds the gate.
    worker.dropWaiting();
    {
        std::lock_guard lock(j.mutex);
        j.gateOpen = true;
        j.changed.notify_all();
    }
    // Job 3 is posted after the drop and must still run, which shows the worker keeps taking work.
    worker.post([&](std::stop_token) { j.record(3); });
    ASSERT_TRUE(j.waitFor([&] { return !j.ran.empty(); }));
    std::lock_guard lock(j.mutex);
    EXPECT_EQ(j.ran, (std::vector<int>{3}));
}

}  // namespace
}  // namespace rz
