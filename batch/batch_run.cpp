#include "batch/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "batch/output_naming.h"
#include "batch/sharding.h"
#include "services/atomic_file.h"
#include "services/file_system.h"
#include "services/user_channel.h"

namespace rz {
namespace {

// While a run uses several workers, the library's own threads are shared out
// among them so the cores are not oversubscribed.
class LibraryThreadShare {
public:
    explicit LibraryThreadShare(int workers) : active_(workers > 1) {
        if (!active_)
            return;
        previous_ = MagickGetResourceLimit(ThreadResource);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        MagickSetResourceLimit(ThreadResource, std::max<unsigned>(1, cores / workers));
    }
    ~LibraryThreadShare() {
        if (active_)
            MagickSetResourceLimit(ThreadResource, previous_);
    }

private:
    bool active_;
    MagickSizeType previous_ = 0;
};

class Scheduler {
public:
    Scheduler(const std::vector<RunItem>& items, const RunOptions& options, RunProgress& progress,
              const std::atomic<bool>& cancel)
        : items_(items),
          options_(options),
          progress_(progress),
          cancel_(cancel),
          logs_(items.size()),
          finished_(items.size(), false) {
        if (!options_.overwrite) {
            keys_.reserve(items.size());
            for (const RunItem& item : items)
                keys_.push_back(runItemGroupKey(item, options_));
        }
    }

    // Worker loop body: takes the next picture in list order, or nullopt at the end.
    std::optional<std::size_t> take() {
        std::unique_lock lock(lock_);
        if (next_ >= items_.size() || cancel_.load())
            return std::nullopt;
        const std::size_t index = next_++;
        if (!options_.overwrite) {
            // An earlier picture that may take this one's name must be written first.
            // Pictures that could take each other's names go one at a time, in list order.
            std::deque<std::size_t>& queue = keyQueues_[keys_[index]];
            queue.push_back(index);
            wake_.wait(lock, [&] { return queue.front() == index || cancel_.load(); });
            if (cancel_.load()) {
                leaveQueue(index);
                finishLocked(index, {});
                wake_.notify_all();
                return std::nullopt;
            }
        }
        progress_.pictureStarted(++started_);
        return index;
    }

    // Chooses the output name of a taken picture; called with its key held, so
    // nothing that could collide is written meanwhile.
    std::string outputName(std::size_t index) const {
        const RunItem& item = items_[index];
        return chooseOutputName(options_.outputFolder, item.relativeFolder, options_.keepStructure,
                                baseNameOf(item.fileName), pathExists);
    }

    void finish(std::size_t index, bool written, const std::string& output,
                std::vector<std::string> logs) {
        std::lock_guard lock(lock_);
        if (!options_.overwrite)
            leaveQueue(index);
        written ? ++outcome_.written : ++outcome_.failed;
        progress_.pictureFinished(index, written);
        progress_.pictureReported(index, written, output, logs);
        finishLocked(index, std::move(logs));
        wake_.notify_all();
    }

    RunOutcome outcome() {
        std::lock_guard lock(lock_);
        outcome_.stopped = cancel_.load() && next_ < items_.size();
        return outcome_;
    }

private:
    void leaveQueue(std::size_t index) {
        auto it = keyQueues_.find(keys_[index]);
        std::deque<std::size_t>& queue = it->second;
        queue.erase(std::find(queue.begin(), queue.end(), index));
        if (queue.empty())
            keyQueues_.erase(it);
    }

    // Log entries leave in list order: a picture's entries wait for every
    // earlier picture to finish.
    void finishLocked(std::size_t index, std::vector<std::string> logs) {
        logs_[index] = std::move(logs);
        finished_[index] = true;
        while (flushed_ < items_.size() && finished_[flushed_]) {
            for (const std::string& entry : logs_[flushed_])
                logInfo(entry);
            logs_[flushed_].clear();
            ++flushed_;
        }
    }

    const std::vector<RunItem>& items_;
    const RunOptions& options_;
    RunProgress& progress_;
    const std::atomic<bool>& cancel_;
    std::vector<std::string> keys_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::map<std::string, std::deque<std::size_t>> keyQueues_;
    std::size_t next_ = 0;
    long started_ = 0;
    std::vector<std::vector<std::string>> logs_;
    std::vector<bool> finished_;
    std::size_t flushed_ = 0;
    RunOutcome outcome_;
};

bool processOne(const RunItem& item, std::size_t index, const Scheduler& scheduler,
                const RunOptions& options, const PipelineContext& context, std::string& output) {
    if (!options.overwrite) {
        output = scheduler.outputName(index);
        return processPicture(context, item.path, output, item.mirror, item.angle).outcome ==
               ProcessOutcome::Written;
    }
    output = item.path;
    ProcessedPicture result = processPicture(context, item.path, "", item.mirror, item.angle);
    return result.picture && writeOverSource(result.picture.get(), item.path);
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
                    const PipelineContext& context, RunProgress& progress,
                    const std::atomic<bool>& cancel) {
    RunOptions options = requested;
    if (!options.overwrite && !options.outputFolder.empty() && options.outputFolder.back() != '/')
        options.outputFolder += '/';
    const int workers =
        std::clamp<int>(options.workers, 1, std::max<int>(1, static_cast<int>(items.size())));
    LibraryThreadShare share(workers);
    Scheduler scheduler(items, options, progress, cancel);

    auto work = [&](const PipelineContext& own) {
        while (auto index = scheduler.take()) {
            bool written = false;
            std::string output;
            std::vector<std::string> logs;
            {
                ScopedLogCapture capture;
                written = processOne(items[*index], *index, scheduler, options, own, output);
                logs = capture.take();
            }
            scheduler.finish(*index, written, output, std::move(logs));
        }
    };
    if (workers == 1) {
        work(context);
    } else {
        std::vector<PipelineContext> contexts;
        for (int i = 0; i < workers; ++i)
            contexts.push_back(workerCopy(context));
        std::vector<std::thread> threads;
        try {
            for (int i = 0; i < workers; ++i)
                threads.emplace_back(work, std::cref(contexts[i]));
        } catch (const std::system_error&) {
            // Fewer workers than asked for still finish the run; with none, this
            // thread does the work.
            if (threads.empty())
                work(contexts[0]);
        }
        for (auto& t : threads)
            t.join();
    }
    return scheduler.outcome();
}

}  // namespace rz
