#include "batch/batch_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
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

// Where each result name's search for a free number starts, shared by the
// workers of one run.
class SharedNameStarts {
public:
    int startFor(const std::string& first) {
        std::lock_guard lock(lock_);
        return starts_.startFor(first);
    }
    void taken(const std::string& first, int number) {
        std::lock_guard lock(lock_);
        starts_.taken(first, number);
    }

private:
    std::mutex lock_;
    NameSearchStarts starts_;
};

// Folder mode: the result under the first free name of its candidates. Called
// while the runner holds the picture's group key, so nothing of this run that
// could take the same name is written meanwhile; another program writing into
// the folder at the same time only pushes it on to the next number.
std::string writeFolderResult(const RunItem& item, const RunOptions& options, MagickWand* picture,
                              SharedNameStarts& starts) {
    const std::string base = baseNameOf(item.fileName);
    auto candidate = [&](int number) {
        return outputCandidate(options.outputFolder, item.relativeFolder, options.keepStructure,
                               base, number);
    };
    const std::string first = candidate(1);
    const int start = starts.startFor(first);
    int number = start;
    const std::string written = writeNewResult(picture, item.path, [&](int attempt) {
        number = start + attempt;
        return candidate(number);
    });
    if (!written.empty())
        starts.taken(first, number);
    return written;
}

bool overwriteSource(const RunItem& item, const PipelineContext& context) {
    // Refused before the work: a write-protected original is the user's "keep this".
    if (isWriteProtected(item.path)) {
        logInfo(writeProtectedSourceText(item.path));
        return false;
    }
    // What was read, so that a file another program put there meanwhile is not
    // replaced by the old picture's result.
    const std::optional<FileIdentity> read = identityOf(item.path);
    ProcessedPicture processed = processPicture(context, item.path, "", item.mirror, item.angle);
    if (processed.picture && processed.damage) {
        // The decoder's filling would replace what a repair tool can still recover.
        logInfo(damagedOriginalKeptText(item.path, *processed.damage));
        return false;
    }
    return processed.picture && writeOverSource(processed.picture.get(), item.path, read);
}

PictureOutcome processOne(const RunItem& item, const RunOptions& options,
                          const PipelineContext& context, SharedNameStarts& starts) {
    PictureOutcome result;
    ScopedLogCapture capture;
    if (!options.overwrite) {
        ProcessedPicture processed =
            processPicture(context, item.path, "", item.mirror, item.angle);
        if (processed.picture) {
            if (processed.damage)
                logInfo(damagedPictureText(item.path, *processed.damage));
            result.output = writeFolderResult(item, options, processed.picture.get(), starts);
        }
        result.written = !result.output.empty();
    } else {
        result.output = item.path;
        result.written = overwriteSource(item, context);
    }
    result.logs = capture.take();
    return result;
}

}  // namespace

std::string writeProtectedSourceText(const std::string& path) {
    return "图片处理后保存时, 原图是只读文件, 没有覆盖:\r\n" + path;
}

bool writeOverSource(MagickWand* picture, const std::string& path,
                     const std::optional<FileIdentity>& read) {
    MagickSetImageFormat(picture, "JPEG");
    size_t length = 0;
    MagickBlobPtr blob(MagickGetImageBlob(picture, &length));
    if (!blob || length == 0) {
        logInfo("图片处理后保存到 '" + path + "', MagickGetImageBlob() 发生错误:\r\n" +
                takeMagickException(picture));
        return false;
    }
    auto failed = [&](const char* call, const char* separator, int err) {
        logInfo(std::string("图片处理后保存时, ") + call + "('" + path + "') 失败" + separator +
                "errno:" + std::to_string(err) + "\r\n" + std::strerror(err));
        return false;
    };
    PendingFile file;
    int err = 0;
    if (!file.open(path, err))
        return failed("fopen", ", ", err);
    if (!file.write({reinterpret_cast<const char*>(blob.get()), length}, err))
        return failed("fwrite", " ", err);
    if (file.replace(path, err, read, true))
        return true;
    if (err == ESTALE) {
        logInfo("图片处理后保存时, 原图在处理期间被其他程序修改, 没有覆盖:\r\n" + path);
        return false;
    }
    if (err == EACCES && isWriteProtected(path)) {
        logInfo(writeProtectedSourceText(path));
        return false;
    }
    return failed("fwrite", " ", err);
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

    SharedNameStarts starts;
    BatchSink sink(progress);
    ParallelOutcome ran = runParallel<PictureOutcome>(
        plan, std::move(stop),
        [&](std::size_t index, int worker) {
            return processOne(items[index], options, workers > 1 ? contexts[worker] : context,
                              starts);
        },
        sink);
    sink.outcome.stopped = ran.stopped;
    return sink.outcome;
}

}  // namespace rz
