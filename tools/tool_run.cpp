/*
 * Gathers each job's result into the run's tallies. ToolSink counts each status, reports the
 * result to progress and then moves it into the results list. runCapturingLogs runs one job under
 * a log capture and keeps the written path only when the status is Written.
 */
#include "tools/tool_run.h"

namespace rz::detail {

void ToolSink::itemFinished(std::size_t, ToolResult result) {
    switch (result.status) {
        case ToolStatus::Written:
            ++outcome.written;
            break;
        case ToolStatus::Failed:
            ++outcome.failed;
            break;
        case ToolStatus::Skipped:
            ++outcome.skipped;
            break;
    }
    progress_.jobFinished(result);
    outcome.results.push_back(std::move(result));
}

ToolResult runCapturingLogs(std::size_t index, const std::function<ToolJobOutcome()>& one) {
    ScopedLogCapture capture;
    ToolJobOutcome done = one();
    ToolResult result;
    result.index = index;
    result.status = done.status;
    if (done.status == ToolStatus::Written)
        result.written = std::move(done.written);
    result.logs = capture.take();
    return result;
}

}  // namespace rz::detail
