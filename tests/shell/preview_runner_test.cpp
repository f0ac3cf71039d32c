// The previews' runner: a request superseded or cancelled while its work runs
// is told so through its token, gives up early, and its answer never arrives.

#include "shell/preview_runner.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace rz {
namespace {

using namespace std::chrono_literals;

// Work that runs until its token stops (or a generous while), saying whether
// the token stopped it.
PreviewRunner::Make waitForStop(std::atomic<int>& started, std::atomic<bool>& stopped,
                                bool& delivered) {
    // The lambda holds the three variables by reference, so they must outlive the work. It polls
    // the token every millisecond and gives up after ten seconds, so a runner that never stops the
    // token fails the five-second checks instead of hanging the test.
    return [&](std::stop_token stop) {
        ++started;
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        // Taken after the loop, this is true only if the token, not the ten-second limit, ended
        // the wait.
        stopped = stop.stop_requested();
        // The delivery sets the flag only if it is run, so a false flag later shows this answer
        // was dropped.
        return PreviewRunner::Delivery([&delivered] { delivered = true; });
    };
}

TEST(PreviewRunnerTokens, SupersededOrCancelledWorkIsToldToStop) {
    // The same checks run twice: first a newer request supersedes the running one, then cancel
    // ends it.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "superseded");
        PreviewRunner runner;
        std::atomic<int> started{0};
        std::atomic<bool> stopped{false};
        bool firstDelivered = false;
        ASSERT_TRUE(runner.request(waitForStop(started, stopped, firstDelivered)));
        // Waiting until the work has started means the token is stopped while the loop is running,
        // not before it begins.
        ASSERT_TRUE(QTest::qWaitFor([&] { return started == 1; }, 5000));

        const auto before = std::chrono::steady_clock::now();
        bool secondDelivered = false;
        if (cancelled) {
            runner.cancel();
            ASSERT_TRUE(QTest::qWaitFor([&] { return stopped.load(); }, 5000));
        } else {
            QSignalSpy settled(&runner, &PreviewRunner::settled);
            ASSERT_TRUE(runner.request([&](std::stop_token) {
                return PreviewRunner::Delivery([&] { secondDelivered = true; });
            }));
            // The second request ignores its token and returns at once; settled fires when its
            // answer has been delivered.
            ASSERT_TRUE(settled.wait(5000));
            EXPECT_TRUE(secondDelivered);
        }
        EXPECT_TRUE(stopped);
        // Well under the work's ten-second limit, so the token, not the time limit, ended the
        // first work.
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
        // The pause leaves time for a late delivery of the first answer to arrive before the check
        // that it never did.
        QTest::qWait(50);
        EXPECT_FALSE(firstDelivered);
        EXPECT_FALSE(runner.waiting());
    }
}

TEST(PreviewRunnerTokens, LettingTheRunnerGoStopsTheWorkInHand) {
    std::atomic<int> started{0};
    std::atomic<bool> stopped{false};
    bool delivered = false;
    const auto before = std::chrono::steady_clock::now();
    {
        PreviewRunner runner;
        ASSERT_TRUE(runner.request(waitForStop(started, stopped, delivered)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return started == 1; }, 5000));
    }
    // The scope has just ended and destroyed the runner, and nothing waits here, so the work must
    // already have been stopped and finished by then.
    EXPECT_TRUE(stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

}  // namespace
}  // namespace rz
