/*
 * Exercises runBatch and writeOverSource against real files in a temporary folder, with a
 * recording channel installed for the process so logged lines can be compared. The Progress double
 * records every started count and finished flag and can trigger the stop token at a chosen count,
 * which the stopping tests use. Each test writes its sources under src/ through item, runs, and
 * then checks the written names, bytes, logs and outcome counts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "batch/batch_run.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

namespace fs = std::filesystem;

class Progress : public RunProgress {
public:
    // Requests the stop from inside the report of the stopAt-th start, so the test decides when
    // the run learns of it; cancel must be set whenever stopAt is.
    void pictureStarted(long started) override {
        counts.push_back(started);
        if (started == stopAt)
            cancel->request_stop();
    }
    // Keyed by the item's index, so a second report for one index replaces the first rather than
    // adding.
    void pictureFinished(std::size_t index, bool written) override { finished[index] = written; }

    std::vector<long> counts;
    std::map<std::size_t, bool> finished;
    long stopAt = -1;
    std::stop_source* cancel = nullptr;
};

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        test::startImageLibraryForTests();
        // The out folder is made here so tests writing into it start from an empty existing
        // folder.
        context.settings = readerPresets();
        fs::create_directories(dir.file("out"));
    }

    RunItem item(const std::string& relativePath, const std::string& bytes,
                 const std::string& relativeFolder = "") {
        std::string path = dir.file("src/" + relativePath);
        test::writeTestFile(path, bytes);
        // The name is the file part of the path only; the two trailing zeros are the same for
        // every item here.
        return {path, fs::path(path).filename().string(), relativeFolder, 0, 0};
    }
    std::string png(const char* colour = "red") {
        return test::solidPictureBytes(16, 8, colour, "PNG");
    }

    RunOutcome run(const std::vector<RunItem>& items, RunOptions options) {
        return runBatch(items, options, context, progress, cancel.get_token());
    }
    // Relative paths of every file below folder, sorted, so subfolders show as "trip/s/y.jpg" and
    // the order does not depend on the directory walk.
    std::vector<std::string> namesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                names.push_back(fs::relative(e.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder dir;
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
    PipelineContext context;
    Progress progress;
    std::stop_source cancel;
};

TEST_F(BatchRun, SameBaseNamesAreNumberedAndNothingIsOverwritten) {
    std::vector<RunItem> items = {
        item("a.png", png()), item("a.gif", test::solidPictureBytes(8, 8, "blue", "GIF")),
        item("a.jpg", test::solidPictureBytes(8, 8, "green", "JPEG")), item("x.y.png", png())};
    // Going by how each test uses them: whether to overwrite, the output folder, whether to keep
    // structure, and the worker count.
    RunOptions options{false, dir.file("out"), false, 1};
    EXPECT_EQ(run(items, options).written, 4);
    // Every result becomes a JPEG; three sources share the base a, so the later ones get a(2) and
    // a(3), and x.y keeps its inner dot.
    EXPECT_EQ(namesIn(dir.file("out")),
              (std::vector<std::string>{"a(2).jpg", "a(3).jpg", "a.jpg", "x.y.jpg"}));
    // A second run into the same folder keeps every earlier file and numbers on from the names
    // taken: a(4) to a(6) and x.y(2).
    EXPECT_EQ(run(items, options).written, 4);
    EXPECT_EQ(namesIn(dir.file("out")),
              (std::vector<std::string>{"a(2).jpg", "a(3).jpg", "a(4).jpg", "a(5).jpg", "a(6).jpg",
                                        "a.jpg", "x.y(2).jpg", "x.y.jpg"}));
    // Started counts begin at 1 again for each run.
    EXPECT_EQ(progress.counts, (std::vector<long>{1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST_F(BatchRun, KeepStructurePutsResultsBelowTheirRelativeFolders) {
    fs::create_directories(dir.file("out/trip/s"));
    std::vector<RunItem> items = {item("trip/x.jpg", png(), "trip"),
                                  item("trip/s/y.jpg", png(), "trip/s"), item("single.png", png())};
    // The trailing slash on the folder is accepted, and the item with no relative folder lands at
    // the top.
    EXPECT_EQ(run(items, {false, dir.file("out") + "/", true, 1}).written, 3);
    EXPECT_EQ(namesIn(dir.file("out")),
              (std::vector<std::string>{"single.jpg", "trip/s/y.jpg", "trip/x.jpg"}));
}

TEST_F(BatchRun, OverwriteModeLeavesJpegBytesUnderTheSourceName) {
    std::vector<RunItem> items = {item("b.png", png()), item("broken.png", "not a picture")};
    RunOutcome outcome = run(items, {true, "", false, 1});
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.failed, 1);
    std::string bytes = test::readTestFile(items[0].path);
    ASSERT_GE(bytes.size(), 3u);
    // FF D8 FF starts a JPEG file, though the name stays b.png.
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(test::readTestFile(items[1].path), "not a picture");  // a failure loses nothing
    EXPECT_EQ(namesIn(dir.file("src")), (std::vector<std::string>{"b.png", "broken.png"}));
    EXPECT_EQ(progress.finished, (std::map<std::size_t, bool>{{0, true}, {1, false}}));
}

TEST_F(BatchRun, DamagedAndUndecodablePicturesCountAsFailedAndKeepTheirOriginals) {
    std::vector<RunItem> items = {item("good.png", png())};
    for (const test::NamedBytes& picture : test::unreadablePictures())
        items.push_back(item(picture.name, picture.bytes));
    items.push_back(item("cut.jpg", test::truncatedJpegBytes()));
    std::vector<std::string> before;
    for (const RunItem& i : items)
        before.push_back(test::readTestFile(i.path));

    RunOutcome outcome = run(items, {true, "", false, 1});
    EXPECT_EQ(outcome.written, 1);
    EXPECT_EQ(outcome.failed, static_cast<long>(items.size()) - 1);
    for (std::size_t i = 1; i < items.size(); ++i)
        EXPECT_EQ(test::readTestFile(items[i].path), before[i]) << items[i].fileName;
    ASSERT_EQ(channel.logs().size(), items.size() - 1);
    // rfind with position 0 returning 0 means the last log line starts with that text followed by
    // the cut JPEG's path.
    EXPECT_EQ(channel.logs().back().rfind("图片已损坏，未覆盖原图:\r\n" + items.back().path, 0),
              0u);

    // Into a folder the cut-off JPEG is still processed; the others are not.
    channel.clear();
    outcome = run(items, {false, dir.file("out"), false, 1});
    // Two results: good.jpg and the cut JPEG; every other source still fails and logs.
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(namesIn(dir.file("out")), (std::vector<std::string>{"cut.jpg", "good.jpg"}));
    ASSERT_EQ(channel.logs().size(), items.size() - 1);
    EXPECT_EQ(
        channel.logs().back().rfind("图片已损坏，已按读出的部分处理:\r\n" + items.back().path, 0),
        0u);
}

TEST_F(BatchRun, StoppingFinishesThePictureInHandOnly) {
    std::vector<RunItem> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(item("p" + std::to_string(i) + ".png", png()));
    // The stop is requested as the fifth picture starts; with one worker that picture still
    // completes, so five are written and five files exist.
    progress.stopAt = 5;
    progress.cancel = &cancel;
    RunOutcome outcome = run(items, {false, dir.file("out"), false, 1});
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.written, 5);
    EXPECT_EQ(namesIn(dir.file("out")).size(), 5u);
}

TEST_F(BatchRun, StoppingWithSeveralWorkersLeavesOnlyWholeResults) {
    std::vector<RunItem> items;
    for (int i = 0; i < 16; ++i)
        items.push_back(item("p" + std::to_string(i) + ".png", png()));
    progress.stopAt = 4;
    progress.cancel = &cancel;
    // With three workers others may have begun pictures before the stop was seen, so only a range
    // is fixed: at least the four started, fewer than all 16.
    RunOutcome outcome = run(items, {false, dir.file("out"), false, 3});
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_GE(outcome.written, 4);
    EXPECT_LT(outcome.written, 16);
    // What was reported is exactly what is on disk, each a whole picture.
    std::vector<std::string> names = namesIn(dir.file("out"));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(outcome.written));
    EXPECT_EQ(progress.finished.size(), names.size());
    // Width 16 is the sources' width, so each file decodes as a whole picture.
    for (const auto& name : names)
        EXPECT_EQ(test::decodePixels(test::readTestFile(dir.file("out/" + name))).width, 16)
            << name;
}

TEST_F(BatchRun, SeveralWorkersGiveTheSameFilesAndLogsAsOne) {
    // Names that interact: equal bases, a failure between two equal bases (one
    // worker hands its name to the next), a base that already looks numbered.
    std::vector<RunItem> items = {
        item("d1/a.png", png("red")),
        item("d2/a.png", "damaged"),
        item("d3/a.png", png("blue")),
        item("a(2).png", png("green")),
        item("b.png", png("white")),
        item("d4/b.bmp", test::solidPictureBytes(9, 9, "red", "BMP")),
        item("c.gif", test::animatedGifBytes()),
        item("d5/a.jpg", png("yellow")),
    };
    for (int i = 0; i < 12; ++i)
        items.push_back(
            item("many/m" + std::to_string(i % 4) + "_" + std::to_string(i) + ".png", png()));
    fs::create_directories(dir.file("out1"));
    fs::create_directories(dir.file("out3"));

    // The same items go into two folders, one worker then three, each run with its own Progress.
    runBatch(items, {false, dir.file("out1"), false, 1}, context, progress, cancel.get_token());
    std::vector<std::string> oneWorkerLogs = channel.logs();
    channel.clear();
    Progress parallelProgress;
    runBatch(items, {false, dir.file("out3"), false, 3}, context, parallelProgress,
             cancel.get_token());

    std::vector<std::string> names = namesIn(dir.file("out1"));
    // Same names and same bytes, so the numbering does not depend on which worker finishes first.
    EXPECT_EQ(namesIn(dir.file("out3")), names);
    for (const auto& name : names)
        EXPECT_EQ(test::readTestFile(dir.file("out3/" + name)),
                  test::readTestFile(dir.file("out1/" + name)))
            << name;
    EXPECT_EQ(channel.logs(), oneWorkerLogs);
    EXPECT_EQ(oneWorkerLogs.size(), 2u);  // the damaged picture and the animation
    // Started counts come in order even from several workers and end at the item count.
    EXPECT_TRUE(std::is_sorted(parallelProgress.counts.begin(), parallelProgress.counts.end()));
    EXPECT_EQ(parallelProgress.counts.back(), static_cast<long>(items.size()));
    // The failed second a.png handed its name on: a(2).jpg belongs to the blue one.
    test::Pixels blue = test::decodePixels(test::readTestFile(dir.file("out3/a(2).jpg")));
    // Channel 2 above 200 at (2, 2) tells the blue picture from the red one and the damaged one.
    EXPECT_GT(blue.at(2, 2)[2], 200);
}

TEST_F(BatchRun, TwoRunsIntoOneFolderAtOnceLoseNoResult) {
    // Every picture has the same name, so both runs reach for a.jpg, a(2).jpg...
    // at the same moment.
    const int perRun = 12;
    std::vector<RunItem> items;
    for (int i = 0; i < perRun; ++i)
        items.push_back(item("d" + std::to_string(i) + "/a.png", png()));
    std::vector<RunOutcome> outcomes(2);
    std::vector<std::thread> runs;
    // Two concurrent runs, two workers each, each with a default token that is never stopped.
    for (int r = 0; r < 2; ++r)
        runs.emplace_back([&, r] {
            Progress own;
            outcomes[r] = runBatch(items, {false, dir.file("out"), false, 2}, context, own, {});
        });
    for (auto& t : runs)
        t.join();
    EXPECT_EQ(outcomes[0].written + outcomes[1].written, 2 * perRun);
    // The expected names are a.jpg and a(2) to a(24), sorted as strings to match namesIn.
    std::vector<std::string> expected{"a.jpg"};
    for (int i = 2; i <= 2 * perRun; ++i)
        expected.push_back("a(" + std::to_string(i) + ").jpg");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.file("out")), expected);
}

TEST_F(BatchRun, OverwriteLeavesWhatTheUserProtected) {
    const std::string original = png();
    std::vector<RunItem> items = {item("readonly.png", original), item("real.png", original),
                                  item("plain.png", original)};
    // Read-only for everyone: overwriting must fail, be logged and leave the bytes.
    chmod(items[0].path.c_str(), 0444);
    // A relative link beside its target; the run reaches real.png only through it.
    fs::create_symlink("real.png", dir.file("src/link.png"));
    items.push_back({dir.file("src/link.png"), "link.png", "", 0, 0});
    items.erase(items.begin() + 1);  // real.png is reached through the link only

    RunOutcome outcome = run(items, {true, "", false, 1});
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(test::readTestFile(dir.file("src/readonly.png")), original);
    EXPECT_EQ(channel.logs(),
              (std::vector<std::string>{"图片处理后保存时, 原图是只读文件, 没有覆盖:\r\n" +
                                        dir.file("src/readonly.png")}));
    // The link itself stays a link while its target gets JPEG bytes (FF D8), as does plain.png.
    EXPECT_TRUE(fs::is_symlink(dir.file("src/link.png")));
    EXPECT_EQ(test::readTestFile(dir.file("src/real.png")).substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(test::readTestFile(dir.file("src/plain.png")).substr(0, 2), "\xFF\xD8");
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir.file("src")))
        names.insert(e.path().filename().string());
    // No temporary or extra file is left beside the sources.
    EXPECT_EQ(names, (std::set<std::string>{"link.png", "plain.png", "readonly.png", "real.png"}));
}

TEST_F(BatchRun, ASourceChangedWhileProcessedIsNotReplaced) {
    const std::string path = dir.file("src/photo.jpg");
    test::writeTestFile(path, test::solidPictureBytes(16, 8, "red", "JPEG"));
    // Taken before the edit, so it describes the file as the processing read it.
    const auto read = identityOf(path);
    MagickWandPtr processed = test::solidPicture(8, 4, "blue");
    // Another program saves a new version of the photo in the meantime.
    const std::string edited = test::solidPictureBytes(20, 10, "green", "JPEG");
    test::writeTestFile(path, edited);
    // The file changed since it was read, so writeOverSource returns false, logs once and leaves
    // the edited bytes.
    EXPECT_FALSE(writeOverSource(processed.get(), path, read));
    EXPECT_EQ(test::readTestFile(path), edited);
    EXPECT_EQ(channel.logs(),
              (std::vector<std::string>{
                  "图片处理后保存时, 原图在处理期间被其他程序修改, 没有覆盖:\r\n" + path}));
    EXPECT_EQ(namesIn(dir.file("src")), (std::vector<std::string>{"photo.jpg"}));
}

}  // namespace
}  // namespace rz
