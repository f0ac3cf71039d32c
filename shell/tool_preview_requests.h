#pragma once
// What the crop and join windows' previews share: each change hands a request
// to a worker of its own; only the newest request's answer is shown, and none
// that comes back after a run of the tool started. The pane wears the busy
// cursor while a request is on its way, the arrow keys (in the window or in the
// pane) step through the previews, and a click gives the pane the focus.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

#include "services/jpeg_codec.h"

class QLabel;

namespace rz {

class PictureCanvas;
class PreviewRunner;
class SpareRows;
class ToolWindow;

// The pane's picture of the screen's rows, taken over without a copy; made on
// the worker.
QImage paneImage(ScreenPixels&& pixels);
// The same, handing the memory to `spare` once the image lets go of it.
QImage paneImage(ScreenPixels&& pixels, std::shared_ptr<SpareRows> spare);

class ToolPreviewRequests : public QObject {
    Q_OBJECT
public:
    // `step(forward)` is called for the arrow keys.
    ToolPreviewRequests(ToolWindow& window, PictureCanvas* pane, std::function<void(bool)> step);
    ~ToolPreviewRequests() override;

    // Runs `work` on the worker and `show` with its answer on the window's
    // thread, unless a newer request or a run came first. False (after the
    // error box) when no thread could be started.
    template <typename Answer>
    bool request(std::function<Answer()> work, std::function<void(Answer&)> show) {
        return post([work = std::move(work), show = std::move(show)]() -> std::function<void()> {
            auto answer = std::make_shared<Answer>(work());
            return [answer, show] { show(*answer); };
        });
    }
    // Whatever is on its way is no longer wanted.
    void drop();
    // `part` of the status bar says `text` while the request is on its way;
    // a dropped request gives the part back the text it had.
    void busyStatus(QLabel* part, const QString& text);

    // The pane's error box for a picture the pane could not be given.
    void paneFailed(const std::string& reason);

    bool waiting() const;
    PreviewRunner* runner() const { return runner_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs on the worker; gives back what to do on the window's thread.
    using Work = std::function<std::function<void()>()>;
    bool post(Work work);

    ToolWindow& window_;
    PictureCanvas* pane_;
    std::function<void(bool)> step_;
    PreviewRunner* runner_;
    QPointer<QLabel> busyPart_;
    QString textBeforeBusy_;
};

}  // namespace rz
