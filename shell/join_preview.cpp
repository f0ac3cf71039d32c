#include "shell/join_preview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <memory>

#include "net/reports.h"
#include "services/ascii_text.h"
#include "services/product_site.h"
#include "shell/effect_preview.h"
#include "shell/join_tool_window.h"
#include "shell/picture_canvas.h"
#include "shell/preview_runner.h"
#include "shell/utf8_text.h"
#include "tools/join/join_preview.h"
#include "tools/join/join_run.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

struct JoinPreviewResult {
    bool found = false;
    int index = 0;
    long width = 0, height = 0;
    bool png8Failed = false;
    JoinPane pane;
    QImage image;
};

}  // namespace

QImage joinPlaceholderPicture() {
    static const QImage placeholder = [] {
        QImage image(kJoinPlaceholderWidth, kJoinPlaceholderHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = QApplication::font();
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(kJoinPreviewOff));
        return image;
    }();
    return placeholder;
}

JoinPreviewController::JoinPreviewController(JoinToolWindow& window)
    : QObject(&window),
      window_(window),
      pane_(window.previewPane()),
      runner_(new PreviewRunner(this)) {
    pane_->installEventFilter(this);
    // A preview still in the making when a run starts is not shown.
    connect(&window, &ToolWindow::runStarted, this, [this] {
        runner_->cancel();
        pane_->unsetCursor();
    });
    pane_->viewport()->installEventFilter(this);
    window.installEventFilter(this);
    // The changes the window does not already follow.
    OutputFormatRow* format = window.outputFormat();
    connect(format, &OutputFormatRow::formatChanged, this, &JoinPreviewController::refresh);
    connect(format->qualitySlider(), &QSlider::sliderReleased, this,
            &JoinPreviewController::refresh);
    for (QCheckBox* box : {format->transparencyBox(), format->png8Box()})
        connect(box, &QCheckBox::toggled, this, &JoinPreviewController::refresh);
    connect(format->colourList(), &QComboBox::currentIndexChanged, this,
            &JoinPreviewController::refresh);
    connect(window.customSizeField(), &QLineEdit::editingFinished, this,
            &JoinPreviewController::refresh);
    for (std::string_view name : {"jpg", "png", "gif", "bmp"})
        if (QCheckBox* box = window.formatBoxes()->box(name))
            connect(box, &QCheckBox::toggled, this, &JoinPreviewController::refresh);
}

JoinPreviewController::~JoinPreviewController() = default;

void JoinPreviewController::setStatus(const QString& first, const QString& second) {
    window_.statusPart(0)->setText(first);
    window_.statusPart(1)->setText(second);
}

void JoinPreviewController::resetIndex() {
    index_ = 0;
}

void JoinPreviewController::refresh() {
    if (window_.running())
        return;
    make(0);
}

void JoinPreviewController::step(bool forward) {
    if (window_.running() || window_.listModeRadio()->isChecked() ||
        window_.previewOffBox()->isChecked() || groups_.size() < 2)
        return;
    index_ = stepPreviewIndex(index_, static_cast<int>(groups_.size()), forward);
    make(forward ? 1 : -1);
}

void JoinPreviewController::make(int direction) {
    const JoinForm form = window_.form();
    const bool listMode = form.settings.sourceType == 1;
    if (!listMode && form.sourceFolder != groupsOf_) {
        groupsOf_ = form.sourceFolder;
        groups_ = groupsOf_.empty() ? std::vector<std::string>{} : joinGroupFolders(groupsOf_);
    }
    if ((!listMode && groups_.empty()) || (listMode && form.pictureList.size() < 2)) {
        runner_->cancel();
        pane_->unsetCursor();
        setStatus(QStringLiteral("就绪..."), {});
        pane_->clear();
        return;
    }
    if (listMode)
        window_.statusPart(1)->clear();
    if (form.settings.previewOff) {
        runner_->cancel();
        pane_->unsetCursor();
        setStatus(QStringLiteral("就绪..."), {});
        pane_->setImage(joinPlaceholderPicture(), false);
        return;
    }
    window_.statusPart(0)->setText(QString::fromUtf8(kJoinMakingPreview));
    pane_->setCursor(Qt::BusyCursor);
    auto work = [groups = groups_, pictures = form.pictureList, listMode, current = index_,
                 direction, settings = form.settings] {
        auto r = std::make_shared<JoinPreviewResult>();
        JoinPreviewPicture p =
            makeJoinPreview(groups, pictures, listMode, current, direction, settings);
        r->found = p.found;
        r->index = p.index;
        r->png8Failed = p.png8Failed;
        r->width = static_cast<long>(MagickGetImageWidth(p.picture.get()));
        r->height = static_cast<long>(MagickGetImageHeight(p.picture.get()));
        r->pane = joinPaneJpeg(p.picture.get(), settings);
        if (r->pane.jpeg)
            r->image.loadFromData(reinterpret_cast<const uchar*>(r->pane.jpeg->data()),
                                  static_cast<qsizetype>(r->pane.jpeg->size()), "JPEG");
        return r;
    };
    const bool posted = runner_->request([this, work, listMode](std::stop_token) {
        std::shared_ptr<JoinPreviewResult> r = work();
        return PreviewRunner::Delivery([this, r, listMode] {
            pane_->unsetCursor();
            UserChannel& channel = window_.channel();
            std::string folder;
            if (!listMode && r->index >= 0 && r->index < static_cast<int>(groups_.size())) {
                index_ = r->index;
                folder = groups_[static_cast<std::size_t>(r->index)];
                window_.statusPart(1)->setText(qs(formatText(kJoinPreviewFolder, folder.c_str())));
            }
            if (r->png8Failed)
                channel.showMessage(kJoinPng8PreviewFailed, "预览", MessageIcon::Error);
            window_.statusPart(0)->setText(
                QString::asprintf(kJoinPreviewSize, int(r->width), int(r->height)));
            if (!r->pane.jpeg) {
                pane_->clear();
                channel.showMessage(r->pane.error, "错误", MessageIcon::Error);
                return;
            }
            if (r->image.isNull()) {
                const QString text = screenDecodeFailureText(r->pane.jpeg->size());
                reportError("loadPictureFromMW_join", text.toStdString());
                pane_->clear();
                channel.showMessage(text.toStdString(), "错误", MessageIcon::Error);
                channel.openWebPage(productSiteForMessages());
                return;
            }
            pane_->setImage(r->image, true);
            if (!r->pane.notice.empty())
                channel.showMessage(r->pane.notice, "提示", MessageIcon::Information);
            if (!listMode && !r->found)
                channel.showMessage(formatText(kJoinNothingInFolder, folder.c_str()), "预览",
                                    MessageIcon::Warning);
        });
    });
    if (!posted) {
        pane_->unsetCursor();
        window_.channel().showMessage("启动线程失败", "提示", MessageIcon::Error);
    }
}

bool JoinPreviewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == pane_ || watched == pane_->viewport() || watched == &window_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            switch (key->key()) {
                case Qt::Key_Left:
                case Qt::Key_Up:
                    step(false);
                    return true;
                case Qt::Key_Right:
                case Qt::Key_Down:
                    step(true);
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
