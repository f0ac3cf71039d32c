#pragma once
// Makes previews on a worker of their own: the effect preview and its
// original's pane, the picture viewer, the crop and join previews. Each request
// supersedes the one before it: a request still waiting is replaced, and the
// result of one that is no longer the newest is thrown away on arrival, so
// typing into a field never queues a backlog of previews. The window's thread
// never waits; the work never touches a widget, it hands back what to do on
// the window's thread.

#include <QObject>
#include <functional>
#include <stop_token>

#include "services/latest_job_worker.h"

namespace rz {

class PreviewRunner : public QObject {
    Q_OBJECT
public:
    // Runs on the worker and gives back what to do on the window's thread. The
    // token stops once the request is superseded or cancelled, or the runner
    // goes: long work may give up early, its answer is not wanted.
    using Delivery = std::function<void()>;
    using Make = std::function<Delivery(std::stop_token)>;

    explicit PreviewRunner(QObject* parent = nullptr);
    ~PreviewRunner() override;

    // False when no thread could be started.
    bool request(Make make);
    // Results of earlier requests are no longer wanted.
    void cancel();
    // A request is on its way.
    bool waiting() const { return pending_ != 0; }

signals:
    // The newest request's delivery has run (or it was cancelled); for tests
    // and the desktop flows.
    void settled();

private:
    quint64 generation_ = 0;
    quint64 pending_ = 0;
    std::stop_source current_;  // the newest request's
    LatestJobWorker worker_;    // last: joined before the rest goes
};

}  // namespace rz
