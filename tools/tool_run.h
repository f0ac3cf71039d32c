#pragma once
// The shape every tool has (convert, crop, join, slice, png, ...):
//
//   struct ConvertOptions { ... };            // the window's inputs as plain values
//
//   // The check: reads the options, tells the user what is wrong through the
//   // channel (naming controls by the tool's own enum) and returns the
//   // resolved jobs (source, target path, everything the work needs), or
//   // nothing when the run must not start. Questions are asked here, before
//   // the run, never by a worker.
//   std::optional<std::vector<ConvertJob>> checkConvert(const ConvertOptions&, UserChannel&);
//
//   // One job's work, on a worker thread. Reports trouble with `logInfo` (the
//   // entries become the job's log lines) and touches nothing but its job.
//   ToolJobOutcome convertOne(const ConvertJob& job);
//
//   // The worker: every job on the shared parallel runner.
//   ToolRunOutcome runConvert(const std::vector<ConvertJob>& jobs, int workers,
//                             ToolProgress& progress, std::stop_token stop) {
//       return runToolJobs(jobs, {workers, {}}, convertOne, progress, stop);
//   }
//
// The desktop starts the worker on a RunHandle (services/run_handle.h) and owns
// the handle; its ToolProgress posts each value to the GUI thread. The headless
// front end calls the worker directly. Results are the same for any number of
// workers: jobs are taken up in order and results arrive in job order.

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "services/image_library.h"
#include "services/parallel_runner.h"
#include "services/user_channel.h"

namespace rz {

enum class ToolStatus {
    Written,  // the job's result is on disk at `written`
    Failed,   // nothing was written; the log lines say why
    Skipped,  // nothing to do for this job (left as it was on purpose)
};

// What one job's work returns.
struct ToolJobOutcome {
    ToolStatus status = ToolStatus::Failed;
    std::string written;  // the written file; empty unless Written
};

// One job's result as the front end sees it.
struct ToolResult {
    std::size_t index = 0;  // the job's place in the list the check returned
    ToolStatus status = ToolStatus::Failed;
    std::string written;
    std::vector<std::string> logs;  // the job's log entries, in order
};

// Where a tool run's progress goes, as values. Called one call at a time from a
// worker thread, never while the runner holds its lock; must not block on
// another thread (a desktop implementation posts and returns).
class ToolProgress {
public:
    // `started` jobs of `total` have been taken up, this one included.
    virtual void jobStarted(std::size_t index, long started, std::size_t total) {
        (void)index, (void)started, (void)total;
    }
    // Every finished job, in job order.
    virtual void jobFinished(const ToolResult& result) = 0;

protected:
    virtual ~ToolProgress() = default;
};

struct ToolRunOptions {
    int workers = 1;
    // Empty, or one key per job: jobs with the same key go one at a time in job
    // order (jobs whose targets are named during the run, say).
    std::vector<std::string> serialKeys;
};

struct ToolRunOutcome {
    bool stopped = false;  // a stop request came before every job had run
    long written = 0;
    long failed = 0;
    long skipped = 0;
    std::vector<ToolResult> results;  // every job that ran, in job order
};

namespace detail {

class ToolSink : public ParallelSink<ToolResult> {
public:
    ToolSink(ToolProgress& progress, std::size_t total) : progress_(progress), total_(total) {}
    void itemStarted(std::size_t index, long started) override {
        progress_.jobStarted(index, started, total_);
    }
    void itemFinished(std::size_t index, ToolResult result) override;

    ToolRunOutcome outcome;

private:
    ToolProgress& progress_;
    std::size_t total_;
};

// Runs `one` with the thread's log entries collected into the result.
ToolResult runCapturingLogs(std::size_t index, const std::function<ToolJobOutcome()>& one);

}  // namespace detail

// Runs `doJob(jobs[i])` for every job on `options.workers` workers and returns
// every result. `doJob` must be safe to call from several threads at once.
template <typename Job, typename DoJob>
ToolRunOutcome runToolJobs(const std::vector<Job>& jobs, const ToolRunOptions& options,
                           DoJob&& doJob, ToolProgress& progress, std::stop_token stop) {
    const ParallelPlan plan{jobs.size(), options.workers, options.serialKeys};
    ImageLibraryThreadShare share(parallelWorkerCount(plan.workers, plan.count));
    detail::ToolSink sink(progress, jobs.size());
    ParallelOutcome ran = runParallel<ToolResult>(
        plan, std::move(stop),
        [&](std::size_t index, int) {
            return detail::runCapturingLogs(index, [&] { return doJob(jobs[index]); });
        },
        sink);
    sink.outcome.stopped = ran.stopped;
    return std::move(sink.outcome);
}

}  // namespace rz
