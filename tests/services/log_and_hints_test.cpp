/*
 * Checks the info log's entry format and trimming, the balloon hint list that closes older hints
 * once an eighth arrives, where a balloon points, and that a log capture gathers only its own
 * thread's entries.
 */
#include <gtest/gtest.h>

#include "services/balloon_hints.h"
#include "services/info_log.h"

namespace rz {
namespace {

TEST(InfoLog, AppendsEntryAndBlankLine) {
    std::u16string field;
    appendInfoLogEntry(field, u"图片读取失败:\r\n/a.jpg");
    appendInfoLogEntry(field, u"x");
    // Each entry is followed by a blank line, written as two CRLF pairs.
    EXPECT_EQ(field, u"图片读取失败:\r\n/a.jpg\r\n\r\nx\r\n\r\n");
}

TEST(InfoLog, ReachingTheLimitDropsTheOlderHalfFirst) {
    struct Case {
        std::u16string field, entry, expected;
    };
    const Case cases[] = {
        // n + m = 19 < 20: kept whole
        {u"0123456789", u"abcdefghi", u"0123456789abcdefghi\r\n\r\n"},
        // n + m = 20 reaches it: text from n/2 = 5 on
        {u"0123456789", u"abcdefghij", u"56789abcdefghij\r\n\r\n"},
        // odd length: n/2 rounds down
        {u"012345678", u"abcdefghijk", u"45678abcdefghijk\r\n\r\n"},
    };
    for (auto c : cases) {
        appendInfoLogEntry(c.field, c.entry, 20);
        EXPECT_EQ(c.field, c.expected);
    }
}

TEST(InfoLog, DefaultLimitIs64000MinusOne) {
    std::u16string field(63000, u'a');
    appendInfoLogEntry(field, std::u16string(998, u'b'));  // 63998: below the limit
    // 63000 + 998 = 63998 stays below 63999, so nothing is dropped and only the four characters of
    // the two line breaks are added.
    EXPECT_EQ(field.size(), 63000u + 998 + 4);
    std::u16string full(63000, u'a');
    appendInfoLogEntry(full, std::u16string(999, u'b'));  // 63999: reaches it
    // 63000 + 999 = 63999 reaches the limit, so the first 31500 characters of the field are
    // dropped before the entry is added.
    EXPECT_EQ(full.size(), 31500u + 999 + 4);
}

class CountingHint : public OpenHint {
public:
    explicit CountingHint(int& closed) : closed_(closed) {}
    void close() override { ++closed_; }

private:
    int& closed_;
};

TEST(BalloonHints, AnEighthHintClosesTheSevenBeforeIt) {
    RememberedHints hints;
    int closed = 0;
    for (int i = 0; i < 7; ++i)
        hints.remember(std::make_unique<CountingHint>(closed));
    EXPECT_EQ(hints.count(), 7u);
    EXPECT_EQ(closed, 0);
    hints.remember(std::make_unique<CountingHint>(closed));
    // The eighth hint closes all seven earlier ones and is then the only one remembered.
    EXPECT_EQ(closed, 7);
    EXPECT_EQ(hints.count(), 1u);
    hints.closeAll();
    EXPECT_EQ(closed, 8);
    EXPECT_EQ(hints.count(), 0u);
    hints.closeAll();  // empty list: nothing happens
    EXPECT_EQ(closed, 8);
}

TEST(BalloonHints, AnchorIsCentreBottomOrThePointersX) {
    ScreenRect r{100, 50, 201, 70};
    // With 100 and 201 as the side edges, the centre is 150 with the half dropped, and the anchor
    // sits on the bottom edge at 70.
    EXPECT_EQ(balloonAnchor(r, 5, false).x, 150);
    EXPECT_EQ(balloonAnchor(r, 5, false).y, 70);
    // When the pointer's x is used, it replaces the centre, but the anchor stays on the bottom
    // edge.
    EXPECT_EQ(balloonAnchor(r, 137, true).x, 137);
    EXPECT_EQ(balloonAnchor(r, 137, true).y, 70);
}

}  // namespace
}  // namespace rz

#include <thread>

#include "services/user_channel.h"
#include "support/recording_channel.h"

namespace rz {
namespace {

TEST(LogCapture, CollectsOnlyItsOwnThreadsEntries) {
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed(channel);
    std::vector<std::string> captured;
    {
        ScopedLogCapture capture;
        logInfo("mine");
        std::thread other([] { logInfo("theirs"); });
        other.join();
        // take is called while the capture is still alive; entries from the other thread and
        // entries made after the block reach the installed channel instead.
        captured = capture.take();
    }
    logInfo("after");
    EXPECT_EQ(captured, (std::vector<std::string>{"mine"}));
    EXPECT_EQ(channel.logs(), (std::vector<std::string>{"theirs", "after"}));
}

}  // namespace
}  // namespace rz
