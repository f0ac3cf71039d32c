#include "shell/tool_preview_requests.h"

#include <QKeyEvent>
#include <QLabel>

#include "services/ascii_text.h"
#include "services/user_channel.h"
#include "shell/picture_canvas.h"
#include "shell/preview_runner.h"
#include "shell/tool_window.h"
#include "tools/tool_preview.h"

namespace rz {

QImage paneImage(ScreenPixels&& pixels, std::shared_ptr<SpareRows> spare) {
    if (pixels.width <= 0 || pixels.height <= 0)
        return {};
    // The image takes the rows over; its last copy hands their memory to
    // `spare` for the next picture.
    struct Held {
        std::vector<std::uint8_t> rows;
        std::shared_ptr<SpareRows> spare;
    };
    auto* held = new Held{std::move(pixels.bytes), std::move(spare)};
    return QImage(
        held->rows.data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height),
        static_cast<qsizetype>(pixels.width * 4), QImage::Format_RGB32,
        [](void* data) {
            std::unique_ptr<Held> going(static_cast<Held*>(data));
            if (going->spare)
                going->spare->give(std::move(going->rows));
        },
        held);
}

QImage paneImage(ScreenPixels&& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0)
        return {};
    // The image takes the rows over; they go with its last copy.
    auto* rows = new std::vector<std::uint8_t>(std::move(pixels.bytes));
    return QImage(
        rows->data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height),
        static_cast<qsizetype>(pixels.width * 4), QImage::Format_RGB32,
        [](void* held) { delete static_cast<std::vector<std::uint8_t>*>(held); }, rows);
}

ToolPreviewRequests::ToolPreviewRequests(ToolWindow& window, PictureCanvas* pane,
                                         std::function<void(bool)> step)
    : QObject(&window),
      window_(window),
      pane_(pane),
      step_(std::move(step)),
      runner_(new PreviewRunner(this)) {
    pane_->installEventFilter(this);
    pane_->viewport()->installEventFilter(this);
    window.installEventFilter(this);
    // A preview asked for before the run started would show the pictures as
    // they were then, over a pane the run leaves alone.
    connect(&window, &ToolWindow::runStarted, this, &ToolPreviewRequests::drop);
}

ToolPreviewRequests::~ToolPreviewRequests() = default;

bool ToolPreviewRequests::waiting() const {
    return runner_->waiting();
}

void ToolPreviewRequests::drop() {
    const bool wasWaiting = runner_->waiting();
    runner_->cancel();
    pane_->unsetCursor();
    if (wasWaiting && busyPart_)
        busyPart_->setText(textBeforeBusy_);
    busyPart_.clear();
}

void ToolPreviewRequests::busyStatus(QLabel* part, const QString& text) {
    // A request that replaces one still on its way keeps the text from before
    // that one.
    if (!runner_->waiting() || busyPart_ != part) {
        busyPart_ = part;
        textBeforeBusy_ = part->text();
    }
    part->setText(text);
}

bool ToolPreviewRequests::post(Work work) {
    pane_->setCursor(Qt::BusyCursor);
    const bool posted = runner_->request([this, work = std::move(work)](std::stop_token) {
        std::function<void()> show = work();
        return PreviewRunner::Delivery([this, show = std::move(show)] {
            pane_->unsetCursor();
            busyPart_.clear();
            if (!window_.running())
                show();
        });
    });
    if (!posted) {
        pane_->unsetCursor();
        window_.channel().showMessage("启动线程失败", "提示", MessageIcon::Error);
    }
    return posted;
}

void ToolPreviewRequests::paneFailed(const std::string& reason) {
    pane_->clear();
    window_.channel().showMessage(formatText(kPaneEncodeFailed, reason.c_str()), "错误",
                                  MessageIcon::Error);
}

bool ToolPreviewRequests::eventFilter(QObject* watched, QEvent* event) {
    const bool ours = watched == pane_ || watched == pane_->viewport() || watched == &window_;
    // The pane would scroll with the arrow keys; here they step through the
    // previews, in the pane and in the window alike.
    if (ours && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            switch (key->key()) {
                case Qt::Key_Left:
                case Qt::Key_Up:
                    step_(false);
                    return true;
                case Qt::Key_Right:
                case Qt::Key_Down:
                    step_(true);
                    return true;
                default:
                    break;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched == pane_->viewport())
        pane_->setFocus(Qt::MouseFocusReason);
    return QObject::eventFilter(watched, event);
}

}  // namespace rz
