#pragma once
// The workers of a batch run: every listed picture through processPicture, its
// result saved under a new name in the output folder or written over the source.
//
// Several pictures may be processed at once. The results cannot be told apart
// from a run with one worker: names are chosen in list order just before a
// picture is processed (a result written earlier in the run counts), a picture
// waits while an earlier one whose name could collide with it is still in hand,
// log entries and results come out in list order, progress only moves forward,
// and a stop request lets only the pictures already in hand finish. The work is
// shared out by the parallel runner (services/parallel_runner.h).

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/pipeline/process_picture.h"
#include "services/atomic_file.h"

namespace rz {

struct RunItem {
    std::string path;
    std::string fileName;
    std::string relativeFolder;  // empty for pictures added as single files
    int mirror = 0;              // 0 none, 1 or 2 mirrored
    int angle = 0;               // pending turn, clockwise
};

struct RunOptions {
    bool overwrite = false;
    std::string outputFolder;  // folder mode; a trailing '/' is added when missing
    bool keepStructure = false;
    int workers = 1;
};

// Where a run's progress goes, as values. Called one call at a time from a
// worker thread, never while the run holds its lock; results come in list
// order. An implementation must not block on another thread: a desktop one
// posts the values to the GUI thread and returns.
class RunProgress {
public:
    // `started` pictures have been taken up so far, this one included.
    virtual void pictureStarted(long started) = 0;
    // The picture at `index` is finished. Overwrite mode: the source changed
    // when `written` (the list refreshes its thumbnail and clears the pending turn).
    virtual void pictureFinished(std::size_t index, bool written) { (void)index, (void)written; }
    // The same moment, with the result's name (the source in overwrite mode;
    // empty when the picture failed before a name was chosen) and the picture's
    // log entries, for a per-picture report.
    virtual void pictureReported(std::size_t index, bool written, const std::string& output,
                                 const std::vector<std::string>& logs) {
        (void)index, (void)written, (void)output, (void)logs;
    }

protected:
    virtual ~RunProgress() = default;
};

struct RunOutcome {
    bool stopped = false;
    long written = 0;
    long failed = 0;
};

// Each picture's log entries go to `logInfo` in list order, right after its
// `pictureReported`. Stops taking up pictures once `stop` is requested.
RunOutcome runBatch(const std::vector<RunItem>& items, const RunOptions& options,
                    const PipelineContext& context, RunProgress& progress, std::stop_token stop);

// Writes a processed picture's JPEG bytes over `path` (beside it first, then
// renamed over it: the source is either the old file or the new one). A
// symbolic link stays and the file it points at gets the result. Nothing is
// replaced when the file is write-protected, or when it is no longer the file
// `read` describes (another program changed it while it was processed). Logs
// the failure and returns false.
bool writeOverSource(MagickWand* picture, const std::string& path,
                     const std::optional<FileIdentity>& read = std::nullopt);

// The log line of a source left alone because its permissions forbid writing.
std::string writeProtectedSourceText(const std::string& path);

// Worker count for a run on this machine when none is asked for.
int defaultWorkerCount();

}  // namespace rz
