/*
 * Runs preview jobs on a LatestJobWorker and hands each result back to the window's thread,
 * dropping any result that a newer request or cancel() has overtaken. Each request bumps
 * generation_; a delivery runs only while its number is still current, and pending_ stays set
 * until then.
 */
#include "shell/preview_runner.h"

namespace rz {

PreviewRunner::PreviewRunner(QObject* parent) : QObject(parent) {}

PreviewRunner::~PreviewRunner() {
    // The job in hand gives up; the worker's own stop and join follow.
    current_.request_stop();
}

bool PreviewRunner::request(Make make) {
    const quint64 generation = ++generation_;
    pending_ = generation;
    current_.request_stop();
    current_ = std::stop_source();
    const bool posted = worker_.post([this, generation, source = current_,
                                      make = std::move(make)](std::stop_token leaving) {
        // Stopping the worker also stops this request's token, so make() can give up.
        std::stop_callback stopWithWorker(leaving, [source]() mutable { source.request_stop(); });
        Delivery deliver = make(source.get_token());
        if (source.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, deliver = std::move(deliver)] {
                // A later request or cancel() has changed generation_, so this result is stale.
                if (generation != generation_)
                    return;
                pending_ = 0;
                if (deliver)
                    deliver();
                emit settled();
            },
            Qt::QueuedConnection);
    });
    if (!posted)
        pending_ = 0;
    return posted;
}

void PreviewRunner::cancel() {
    current_.request_stop();
    ++generation_;
    pending_ = 0;
    worker_.dropWaiting();
}

}  // namespace rz
