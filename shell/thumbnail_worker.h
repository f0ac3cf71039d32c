#pragma once
// Makes the list's 96 x 96 thumbnails in the background, on as many threads as
// the machine has cores (two here), while no batch run is going. It never
// touches a widget: each finished icon travels to the GUI thread as a QImage
// value with the job it answers, and the list decides there whether it is still
// wanted (the picture may have been removed, turned again, or thumbnails
// switched off meanwhile).

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rz {

struct ThumbnailJob {
    std::size_t row = 0;  // where the picture was when asked for; checked on the answer
    std::string path;
    int mirror = 0;
    int angle = 0;
    quint64 generation = 0;  // the list's state when the job was asked for
};

class ThumbnailWorker : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailWorker(int threads = 0, QObject* parent = nullptr);
    ~ThumbnailWorker() override;

    // Replaces the waiting jobs with `jobs` (the list asks afresh after every
    // change) and wakes the threads. GUI thread.
    void request(std::vector<ThumbnailJob> jobs);
    // Drops the waiting jobs; a job in hand still answers (and is dropped there).
    void cancelWaiting();
    // While paused (a batch run owns the cores) no new job is taken up.
    void setPaused(bool paused);
    int threadCount() const { return static_cast<int>(threads_.size()); }
    // Jobs left (waiting and in hand) right now; 0 when the pass is over.
    int pending();

signals:
    // `result`: 1 made, 0 unreadable, -1 animated GIF. Queued to the GUI thread.
    void thumbnailMade(qulonglong row, QString path, int mirror, int angle, quint64 generation,
                       int result, QImage icon);
    // The jobs left changed: read `pending()` on arrival. The signal carries no
    // count because two threads finishing together could deliver their counts
    // out of order and leave a finished pass looking unfinished.
    void pendingChanged();

private:
    void threadMain(std::stop_token stop);

    std::mutex lock_;
    std::condition_variable_any wake_;
    std::deque<ThumbnailJob> jobs_;
    int inHand_ = 0;
    bool paused_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace rz
