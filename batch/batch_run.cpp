#include "batch/batch_run.h"

#include <algorithm>
#include <thread>

#include <unistd.h>

#include "batch/output_naming.h"
#include "batch/sharding.h"
#include "services/atomic_file.h"
#include "services/file_system.h"
#include "services/image_library.h"
#include "services/parallel_runner.h"
#include "services/user_channel.h"

namespace rz {
namespace {

struct PictureOutcome {
    bool written = false;
    std::string output;
    std::vector<std::string> logs;
};

// Turns the runner's notices into the run's progress calls and counts.
class BatchSink : public ParallelSink<PictureOutcome> {
public:
    explicit BatchSink(RunProgress& progress) : progress_(progress) {}

    void itemStarted(std::size_t, long started) override { progress_.pictureStarted(started); }
    void itemFinished(std::size_t index, PictureOutcome result) override {
        result.written ? ++outcome.written : ++outcome.failed;
        progress_.pictureFinished(index, result.written);
        progress_.pictureReported(index, result.written, result.output, result.logs);
        for (const std::string& entry : result.logs)
            logInfo(entry);
    }

    RunOutcome outcome;

private:
    RunProgress& progress_;
};

// Called while the runner holds the picture's group key, so nothing that could
// take the same name is written meanwhile.
PictureOutcome processOne(const RunItem& item, const RunOptions& options,
                          const PipelineContext& context) {
    PictureOutcome result;
    ScopedLogCapture capture;
    if (!options.overwrite) {
        result.output =
            chooseOutputName(options.outputFolder, item.relativeFolder, options.keepStructure,
                             baseNameOf(item.fileName), pathExists);
        result.written =
            processPicture(context, item.path, result.output, item.mirror, item.angle).outcome ==
            ProcessOutcome::Written;
    } else {
        result.output = item.path;
        ProcessedPicture processed =
            processPicture(context, item.path, "", item.mirror, item.angle);
        result.written = processed.picture && writeOverSource(processed.picture.get(), item.path);
    }
    result.logs = capture.take();
    return result;
}

}  // namespace

bool writeOverSource(MagickWand* picture, const std::string& path) {
    MagickSetImageFormat(picture, "JPEG");
    size_t length = 0;
    MagickBlobPtr blob(MagickGetImageBlob(picture, &length));
    if (!blob || length == 0) {
        logInfo("图片处理后保存到 '" + path + "', MagickGetImageBlob() 发生错误:\r\n" +
                takeMagickException(picture));
        return false;
    }
    AtomicWriteError error;
    if (writeFileAtomically(path, {reinterpret_cast<const char*>(blob.get()), length}, &error))
        return true;
    const std::string number = std::to_string(error.error);
    if (error.stage == AtomicWriteError::Stage::Open) {
        logInfo("图片处理后保存时, fopen('" + path + "') 失败, errno:" + number + "\r\n" +
                error.text);
    } else {
        logInfo("图片处理后保存时, fwrite('" + path + "') 失败 errno:" + number + "\r\n" +
                error.text);
    }
    return false;
}

int defaultWorkerCount() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

RunOutcome runBatch(const std::vector<RunItem>& items, const RunOptions& requested,
                    const PipelineContext& context, RunProgress& progress, std::stop_token stop) {
    RunOptions options = requested;
    if (!options.overwrite && !options.outputFolder.empty() && options.outputFolder.back() != '/')
        options.outputFolder += '/';
    ParallelPlan plan{items.size(), options.workers, {}};
    // Pictures that could take each other's names go one at a time, in list order.
    if (!options.overwrite) {
        plan.serialKeys.reserve(items.size());
        for (const RunItem& item : items)
            plan.serialKeys.push_back(runItemGroupKey(item, options));
    }
    const int workers = parallelWorkerCount(plan.workers, plan.count);
    ImageLibraryThreadShare share(workers);
    std::vector<PipelineContext> contexts;
    if (workers > 1)
        for (int i = 0; i < workers; ++i)
            contexts.push_back(workerCopy(context));

    BatchSink sink(progress);
    ParallelOutcome ran = runParallel<PictureOutcome>(
        plan, std::move(stop),
        [&](std::size_t index, int worker) {
            return processOne(items[index], options, workers > 1 ? contexts[worker] : context);
        },
        sink);
    sink.outcome.stopped = ran.stopped;
    return sink.outcome;
}

}  // namespace rz
