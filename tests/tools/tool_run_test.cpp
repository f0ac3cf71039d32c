/*
 * Exercises runToolJobs through a minimal copy tool. checkCopy validates the options and turns
 * them into one CopyJob per file. copyOne performs a single job and reports it as written, skipped
 * or failed. Recorder is the ToolProgress: it records each start count and each finished index,
 * and can request a stop when a chosen count starts. The fixture builds twelve sources, one empty
 * and one missing, so every status occurs. The tests compare one worker with two, and check what a
 * stop part-way through leaves on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "services/atomic_file.h"
#include "services/file_system.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/tool_run.h"

namespace rz {
namespace {

namespace fs = std::filesystem;

// The smallest tool with the common shape: copies files into a folder.
struct CopyOptions {
    std::vector<std::string> files;
    std::string outputFolder;
};

struct CopyJob {
    std::string source;
    std::string target;
};

// A missing output folder gives one warning through the channel and no jobs. Otherwise the jobs
// follow the order of files, and each target is the source's file name inside the output folder.
std::optional<std::vector<CopyJob>> checkCopy(const CopyOptions& options, UserChannel& channel) {
    if (!folderExists(options.outputFolder)) {
        channel.showMessage("请选择保存的文件夹", "提示", MessageIcon::Warning);
        return std::nullopt;
    }
    std::vector<CopyJob> jobs;
    for (const std::string& file : options.files)
        jobs.push_back({file, joinPath(options.outputFolder, fs::path(file).filename().string())});
    return jobs;
}

// An unreadable source logs one line and fails. An empty one is skipped and nothing is written. A
// failed write logs the error and fails. Only a written job carries its target path.
ToolJobOutcome copyOne(const CopyJob& job) {
    std::string bytes;
    if (!readWholeFile(job.source, bytes)) {
        logInfo("无法读取 " + job.source);
        return {ToolStatus::Failed, {}};
    }
    if (bytes.empty())
        return {ToolStatus::Skipped, {}};
    std::string error;
    if (!writeFileAtomically(job.target, bytes, &error)) {
        logInfo("无法写入 " + job.target + ": " + error);
        return {ToolStatus::Failed, {}};
    }
    return {ToolStatus::Written, job.target};
}

class Recorder : public ToolProgress {
public:
    // started is the running count of jobs begun. Asking for a stop from inside the callback lets
    // a test stop the run at a known point; with the default stopAt of -1, no count matches.
    void jobStarted(std::size_t, long started, std::size_t total) override {
        starts.push_back(started);
        EXPECT_EQ(total, expectedTotal);
        if (started == stopAt && stop)
            stop->request_stop();
    }
    // Finished indexes are recorded in arrival order, which the tests expect to be sorted.
    void jobFinished(const ToolResult& result) override { finished.push_back(result.index); }

    std::vector<long> starts;
    std::vector<std::size_t> finished;
    std::size_t expectedTotal = 0;
    long stopAt = -1;
    std::stop_source* stop = nullptr;
};

class ToolRun : public ::testing::Test {
protected:
    // Twelve files, one empty (skipped), one missing (failed).
    CopyOptions optionsInto(const std::string& folder) {
        // The output folder is created first so that checkCopy accepts it.
        fs::create_directories(dir.file(folder));
        CopyOptions options{{}, dir.file(folder)};
        for (int i = 0; i < 12; ++i) {
            std::string path = dir.file("src/f" + std::to_string(i) + ".txt");
            if (i == 3)
                test::writeTestFile(path, "");
            else if (i != 7)
                test::writeTestFile(path, std::string(1000 + i, static_cast<char>('a' + i)));
            options.files.push_back(path);
        }
        return options;
    }

    test::TempFolder dir;
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
};

TEST_F(ToolRun, TheCheckSpeaksThroughTheChannelAndStartsNothing) {
    CopyOptions options{{dir.file("a.txt")}, dir.file("no such folder")};
    EXPECT_FALSE(checkCopy(options, channel));
    auto messages = channel.eventsOf(test::ChannelEvent::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "请选择保存的文件夹");
}

// Each worker count writes into its own folder so the two runs' files can be compared. Ten are
// written: twelve minus the skipped file 3 and the failed file 7.
TEST_F(ToolRun, SeveralWorkersGiveTheSameResultsAsOne) {
    std::vector<ToolRunOutcome> outcomes;
    std::vector<std::string> folders = {"one", "two"};
    for (int workers : {1, 2}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        auto jobs = checkCopy(optionsInto(folders[workers - 1]), channel);
        ASSERT_TRUE(jobs);
        Recorder progress;
        progress.expectedTotal = jobs->size();
        outcomes.push_back(runToolJobs(*jobs, {workers, {}}, copyOne, progress, {}));
        const ToolRunOutcome& outcome = outcomes.back();
        EXPECT_FALSE(outcome.stopped);
        EXPECT_EQ(outcome.written, 10);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_EQ(outcome.skipped, 1);
        // The last start count equals the job total, and counts never go down, even with two
        // workers.
        EXPECT_EQ(progress.starts.back(), 12);
        EXPECT_TRUE(std::is_sorted(progress.starts.begin(), progress.starts.end()));
        EXPECT_EQ(progress.finished.size(), 12u);
        EXPECT_TRUE(std::is_sorted(progress.finished.begin(), progress.finished.end()));
    }
    const auto& one = outcomes[0].results;
    const auto& two = outcomes[1].results;
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE("job " + std::to_string(i));
        EXPECT_EQ(one[i].index, i);
        EXPECT_EQ(two[i].index, i);
        EXPECT_EQ(one[i].status, two[i].status);
        // The folders differ, so only the written file names are compared.
        EXPECT_EQ(fs::path(one[i].written).filename(), fs::path(two[i].written).filename());
        if (one[i].status == ToolStatus::Written) {
            EXPECT_EQ(test::readTestFile(one[i].written), test::readTestFile(two[i].written));
        }
        // Only job 7 logs anything, namely its read failure. The skip of job 3 logs nothing.
        EXPECT_EQ(one[i].logs.size(), i == 7 ? 1u : 0u);
        EXPECT_EQ(two[i].logs.size(), one[i].logs.size());
    }
    EXPECT_EQ(one[7].status, ToolStatus::Failed);
    EXPECT_TRUE(one[7].written.empty());
    EXPECT_EQ(one[3].status, ToolStatus::Skipped);
    // Log entries belong to their job's result; none leak to the channel.
    EXPECT_TRUE(channel.logs().empty());
}

// A stop is requested when the second job starts. At least two results come back and fewer than
// twelve. The files on disk match the written count, and the results run from index 0 with no
// gaps.
TEST_F(ToolRun, StopWithSeveralWorkersKeepsWhatWasDoneAndReportsIt) {
    for (int workers : {1, 2, 3}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const std::string folder = "stop" + std::to_string(workers);
        auto jobs = checkCopy(optionsInto(folder), channel);
        ASSERT_TRUE(jobs);
        std::stop_source stop;
        Recorder progress;
        progress.expectedTotal = jobs->size();
        progress.stopAt = 2;
        progress.stop = &stop;
        ToolRunOutcome outcome =
            runToolJobs(*jobs, {workers, {}}, copyOne, progress, stop.get_token());
        EXPECT_TRUE(outcome.stopped);
        EXPECT_GE(outcome.results.size(), 2u);
        EXPECT_LT(outcome.results.size(), jobs->size());
        std::size_t onDisk = 0;
        for (auto& e : fs::directory_iterator(dir.file(folder)))
            onDisk += e.is_regular_file();
        EXPECT_EQ(onDisk, static_cast<std::size_t>(outcome.written));
        for (std::size_t i = 0; i < outcome.results.size(); ++i)
            EXPECT_EQ(outcome.results[i].index, i);
    }
}

}  // namespace
}  // namespace rz
