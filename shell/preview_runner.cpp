#include "shell/preview_runner.h"

namespace rz {

PreviewRunner::PreviewRunner(QObject* parent) : QObject(parent) {}

PreviewRunner::~PreviewRunner() = default;

bool PreviewRunner::request(Make make) {
    const quint64 generation = ++generation_;
    pending_ = generation;
    const bool posted =
        worker_.post([this, generation, make = std::move(make)](std::stop_token stop) {
            Delivery deliver = make(stop);
            if (stop.stop_requested())
                return;
            QMetaObject::invokeMethod(
                this,
                [this, generation, deliver = std::move(deliver)] {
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
    ++generation_;
    pending_ = 0;
    worker_.dropWaiting();
}

}  // namespace rz
