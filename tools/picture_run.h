#pragma once
// A tool run over pictures on the shared runner, with the rule every tool keeps:
// a picture that cannot be read is logged and skipped, a picture that cannot be
// written ends the run. The end comes as a stop: pictures already in hand
// finish, no further one is taken up, and the first failed picture's error box
// text comes back for the front end to show.

#include <cstddef>
#include <limits>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "tools/tool_picture_result.h"
#include "tools/tool_run.h"

namespace rz {

struct PictureRunOutcome {
    ToolRunOutcome run;
    // Not empty when a picture could not be written: the text of the error box
    // (caption "错误") that ends the run.
    std::string failureText;
    // The user asked the run to stop before every picture was done.
    bool stoppedByUser = false;

    bool completed() const { return failureText.empty() && !stoppedByUser; }
};

// `work(job)` returns a ToolPictureResult; it runs on several threads at once.
template <typename Job, typename Work>
PictureRunOutcome runToolPictures(const std::vector<Job>& jobs, const ToolRunOptions& options,
                                  Work&& work, ToolProgress& progress, std::stop_token stop) {
    std::stop_source ending;
    std::stop_callback forward(stop, [&ending] { ending.request_stop(); });
    std::mutex lock;
    std::size_t failedAt = std::numeric_limits<std::size_t>::max();
    PictureRunOutcome outcome;
    outcome.run = runToolJobs(
        jobs, options,
        [&](const Job& job) -> ToolJobOutcome {
            ToolPictureResult result = work(job);
            switch (result.status) {
                case ToolPictureStatus::Written:
                    return {ToolStatus::Written, std::move(result.output)};
                case ToolPictureStatus::Skipped:
                    return {ToolStatus::Failed, {}};
                case ToolPictureStatus::NothingToDo:
                    return {ToolStatus::Skipped, {}};
                case ToolPictureStatus::Failed:
                    break;
            }
            {
                // With one worker the first failure in list order ends the run;
                // with several, a later picture in hand may fail too.
                std::lock_guard guard(lock);
                const auto index = static_cast<std::size_t>(&job - jobs.data());
                if (index < failedAt) {
                    failedAt = index;
                    outcome.failureText = std::move(result.failureText);
                }
            }
            ending.request_stop();
            return {ToolStatus::Failed, {}};
        },
        progress, ending.get_token());
    outcome.stoppedByUser = outcome.run.stopped && stop.stop_requested();
    return outcome;
}

}  // namespace rz
