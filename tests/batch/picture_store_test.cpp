/*
 * Checks how the mirror and angle state of a picture changes under turn commands, and how
 * PictureStore adds, refuses, deduplicates and removes pictures while numbering them with a
 * sequence counter. The store tests install a recording channel as the process channel in SetUp
 * and remove it in TearDown, so refusals logged by addPicture are captured per test. Also checks
 * when the question about adding many pictures is asked.
 */
#include "batch/picture_store.h"

#include <gtest/gtest.h>

#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

TEST(PictureTurns, TableOfCommands) {
    struct Row {
        const char* name;
        // In these rows mirror is 0 for none, 1 after a horizontal flip and 2 after a vertical
        // flip; angle is in degrees, in steps of 90.
        int mirror, angle;
        TurnCommand command;
        int newMirror, newAngle;
    };
    // With a mirror set, turns go the other way: left on (1, 0) gives 90, not 270, and right on
    // (2, 180) gives 90, not 270. A horizontal flip from plain turns 90 into 270, a vertical flip
    // keeps the angle, and flipping an already mirrored state sets mirror back to 0.
    const Row rows[] = {
        {"left, plain", 0, 0, TurnCommand::RotateLeft, 0, 270},
        {"left, mirrored", 1, 0, TurnCommand::RotateLeft, 1, 90},
        {"left wraps", 0, 180, TurnCommand::RotateLeft, 0, 90},
        {"right, plain", 0, 270, TurnCommand::RotateRight, 0, 0},
        {"right on a mirrored 180", 2, 180, TurnCommand::RotateRight, 2, 90},
        {"flip h from plain", 0, 90, TurnCommand::FlipHorizontal, 1, 270},
        {"flip h from mirrored", 2, 270, TurnCommand::FlipHorizontal, 0, 90},
        {"flip v from plain", 0, 90, TurnCommand::FlipVertical, 2, 90},
        {"flip v from mirrored", 1, 180, TurnCommand::FlipVertical, 0, 180},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        int mirror = r.mirror, angle = r.angle;
        applyTurn(r.command, mirror, angle);
        EXPECT_EQ(mirror, r.newMirror);
        EXPECT_EQ(angle, r.newAngle);
    }
    // Flipping horizontally twice comes back to where it started.
    int mirror = 0, angle = 90;
    applyTurn(TurnCommand::FlipHorizontal, mirror, angle);
    applyTurn(TurnCommand::FlipHorizontal, mirror, angle);
    EXPECT_EQ(mirror, 0);
    EXPECT_EQ(angle, 90);
}

class PictureStoreTest : public testing::Test {
protected:
    // Starts the image library once for the whole suite.
    static void SetUpTestSuite() { test::startImageLibraryForTests(); }
    // Installed before each test so the refusal in addPicture is recorded, and cleared in TearDown
    // before channel is destroyed with the fixture.
    void SetUp() override { setProcessChannel(&channel); }
    void TearDown() override { setProcessChannel(nullptr); }

    std::string picture(const std::string& name) {
        const std::string path = folder.file(name);
        // Every picture is an 8x8 red PNG, whatever extension its name has.
        test::writeTestFile(path, test::solidPictureBytes(8, 8, "red", "PNG"));
        return path;
    }

    test::TempFolder folder;
    test::RecordingChannel channel;
    PictureStore store;
};

TEST_F(PictureStoreTest, DuplicatesAreSilentAndRefusalsGiveTheirNumberBack) {
    const std::string a = picture("a.png");
    const std::string b = picture("b.jpg");  // PNG bytes: the content decides
    EXPECT_EQ(store.addPicture(a, "", true), PictureStore::AddResult::Added);
    EXPECT_EQ(store.addPicture(a, "", true), PictureStore::AddResult::Duplicate);
    test::writeTestFile(folder.file("bad.png"), "not a picture");
    EXPECT_EQ(store.addPicture(folder.file("bad.png"), "", true), PictureStore::AddResult::Refused);
    EXPECT_EQ(store.addPicture(b, "F/Sub", true), PictureStore::AddResult::Added);

    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.at(0).sequence, 0);
    // The refused file's sequence number is handed to the next added picture.
    EXPECT_EQ(store.at(1).sequence, 1);  // the refused file gave its number back
    EXPECT_EQ(store.at(1).name, "b.jpg");
    EXPECT_EQ(store.at(1).relativeFolder, "F/Sub");
    // A new entry has no image index (-1) and no thumbnail yet.
    EXPECT_EQ(store.at(1).imageIndex, -1);
    EXPECT_FALSE(store.at(1).thumbnailDone);
    EXPECT_EQ(channel.logs().size(), 1u);  // only the refusal, never the duplicate

    std::vector<RunItem> items = store.runItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].path, b);
    EXPECT_EQ(items[1].relativeFolder, "F/Sub");
}

TEST_F(PictureStoreTest, RemovingEveryPictureResetsTheCounter) {
    for (const char* n : {"1.png", "2.png", "3.png", "4.png"})
        store.addPicture(picture(n), "", false);
    // Indices refer to positions before removal and may come in any order; {2, 0} removes 3.png
    // and 1.png.
    store.remove({2, 0});
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.at(0).name, "2.png");
    EXPECT_EQ(store.at(1).name, "4.png");
    EXPECT_FALSE(store.contains(folder.file("1.png")));
    // The counter stays at 4 after a partial removal; only emptying the store resets it, as shown
    // below.
    EXPECT_EQ(store.sequenceCounter(), 4);
    // A removed picture may come back.
    EXPECT_EQ(store.addPicture(folder.file("1.png"), "", false), PictureStore::AddResult::Added);
    store.remove({0, 1, 2});
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.sequenceCounter(), 0);
}

TEST(LargeCountQuestion, AskedAbove2000WithThumbnailsOn) {
    // Asked only above 2000 pictures, with thumbnails on and the third flag false.
    EXPECT_FALSE(asksLargeCountQuestion(2000, true, false));
    EXPECT_TRUE(asksLargeCountQuestion(2001, true, false));
    EXPECT_FALSE(asksLargeCountQuestion(2001, false, false));
    EXPECT_FALSE(asksLargeCountQuestion(5000, true, true));
}

}  // namespace
}  // namespace rz
