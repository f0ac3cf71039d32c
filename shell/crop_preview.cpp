#include "shell/crop_preview.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <memory>

#include "net/reports.h"
#include "services/ascii_text.h"
#include "services/product_site.h"
#include "shell/crop_tool_window.h"
#include "shell/effect_preview.h"
#include "shell/picture_canvas.h"
#include "shell/preview_runner.h"
#include "shell/utf8_text.h"
#include "tools/crop/crop_preview.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

// What the worker hands back.
struct CropPreviewResult {
    bool found = false;
    int index = 0;
    std::string path;
    long originalWidth = 0, originalHeight = 0, croppedWidth = 0, croppedHeight = 0;
    bool png8Failed = false;
    std::string encodeError;  // the pane's JPEG could not be made
    std::size_t bytes = 0;
    QImage image;  // null when the screen could not decode the bytes
};

QImage whiteDot() {
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::white);
    return dot;
}

}  // namespace

CropPreviewController::CropPreviewController(CropToolWindow& window)
    : QObject(&window),
      window_(window),
      pane_(window.previewPane()),
      runner_(new PreviewRunner(this)) {
    connect(&window, &CropToolWindow::cropSettingsChanged, this, &CropPreviewController::refresh);
    // A preview still in the making when a run starts is not shown.
    connect(&window, &ToolWindow::runStarted, this, [this] {
        runner_->cancel();
        pane_->unsetCursor();
    });
    pane_->installEventFilter(this);
    pane_->viewport()->installEventFilter(this);
    window.installEventFilter(this);
}

CropPreviewController::~CropPreviewController() = default;

bool CropPreviewController::waiting() const {
    return runner_->waiting();
}

void CropPreviewController::reset() {
    runner_->cancel();
    list_.clear();
    listKey_.clear();
    shownPath_.clear();
    index_ = 0;
    pane_->clear();
    pane_->unsetCursor();
}

void CropPreviewController::rebuildList() {
    const CropForm form = window_.form();
    const bool listMode = form.settings.sourceType == 1;
    // The list is rebuilt only when the source changed: a changed crop field
    // shows the same picture again.
    std::string key = listMode ? "list\n" : "folder\n";
    if (listMode) {
        for (const std::string& p : form.pictureList)
            key += p + '\n';
    } else {
        key += form.sourceFolder + '\n' + std::to_string(form.settings.loadFormats) +
               (form.includeSubfolders ? "+sub" : "");
    }
    if (key == listKey_)
        return;
    listKey_ = std::move(key);
    if (listMode) {
        list_ = form.pictureList;
    } else if (form.sourceFolder.empty()) {
        list_.clear();
    } else {
        list_ = cropPreviewFolderList(
            window_.channel(), form.sourceFolder, form.settings.loadFormats, form.includeSubfolders,
            [this] {
                window_.statusPart(2)->setText(QString::fromUtf8(kCropWalkingSubfolders));
                QApplication::setOverrideCursor(Qt::WaitCursor);
            });
        if (QApplication::overrideCursor()) {
            QApplication::restoreOverrideCursor();
            window_.statusPart(2)->clear();
        }
    }
    // The picture on show stays current when it is still listed.
    const auto at = std::find(list_.begin(), list_.end(), shownPath_);
    index_ = at == list_.end() ? 0 : static_cast<int>(at - list_.begin());
}

void CropPreviewController::refresh() {
    if (window_.running())
        return;
    rebuildList();
    make(0);
}

void CropPreviewController::step(bool forward) {
    if (window_.running() || list_.size() < 2)
        return;
    index_ = stepPreviewIndex(index_, static_cast<int>(list_.size()), forward);
    make(forward ? 1 : -1);
}

void CropPreviewController::make(int direction) {
    if (list_.empty()) {
        runner_->cancel();
        shownPath_.clear();
        pane_->clear();
        pane_->unsetCursor();
        window_.statusPart(0)->setText(QStringLiteral("就绪..."));
        window_.statusPart(1)->clear();
        window_.statusPart(2)->clear();
        return;
    }
    const CropForm form = window_.form();
    CropPreviewOutput output;
    output.settings = form.settings;
    output.saveToFolder = form.saveMode != CropSaveMode::Overwrite;
    output.keepFormat = form.keepFormat;
    const bool listMode = form.settings.sourceType == 1;
    const std::string folder = form.sourceFolder;

    window_.statusPart(1)->setText(QString::fromUtf8(kCropMakingPreview));
    pane_->setCursor(Qt::BusyCursor);
    auto work = [list = list_, current = index_, direction,
                 output](std::stop_token) -> std::shared_ptr<CropPreviewResult> {
        auto r = std::make_shared<CropPreviewResult>();
        std::optional<CropPreviewPicture> p = makeCropPreview(list, current, direction, output);
        if (!p)
            return r;
        r->found = true;
        r->index = p->index;
        r->path = p->path;
        r->originalWidth = p->originalWidth;
        r->originalHeight = p->originalHeight;
        r->croppedWidth = p->croppedWidth;
        r->croppedHeight = p->croppedHeight;
        r->png8Failed = p->png8Failed;
        std::optional<std::string> jpeg =
            paneJpeg(p->picture.get(), kCropPaneQuality, r->encodeError);
        if (!jpeg)
            return r;
        r->bytes = jpeg->size();
        r->image.loadFromData(reinterpret_cast<const uchar*>(jpeg->data()),
                              static_cast<qsizetype>(jpeg->size()), "JPEG");
        return r;
    };
    const bool posted = runner_->request([this, work, listMode, folder](std::stop_token stop) {
        std::shared_ptr<CropPreviewResult> r = work(stop);
        return PreviewRunner::Delivery([this, r, listMode, folder] {
            pane_->unsetCursor();
            UserChannel& channel = window_.channel();
            if (!r->found) {
                shownPath_.clear();
                pane_->setImage(whiteDot(), false);
                window_.statusPart(1)->clear();
                channel.showMessage(listMode ? std::string(kCropNoPicture)
                                             : formatText(kCropNoPictureInFolder, folder.c_str()),
                                    "预览", MessageIcon::Warning);
                return;
            }
            index_ = r->index;
            shownPath_ = r->path;
            window_.statusPart(0)->setText(QString::asprintf(
                kCropOriginalSize, int(r->originalWidth), int(r->originalHeight)));
            window_.statusPart(1)->setText(
                QString::asprintf(kCropCroppedSize, int(r->croppedWidth), int(r->croppedHeight)));
            window_.statusPart(2)->setText(QStringLiteral("图片: ") + qs(r->path));
            if (r->png8Failed)
                channel.showMessage(formatText(kCropPng8PreviewFailed, r->path.c_str()), "预览",
                                    MessageIcon::Error);
            if (!r->encodeError.empty() || r->bytes == 0) {
                pane_->clear();
                channel.showMessage(
                    formatText("生成预览图片时发生错误：\n\n%s\n\n请检查内存或硬盘空间是否用完。",
                               r->encodeError.c_str()),
                    "错误", MessageIcon::Error);
                return;
            }
            if (r->image.isNull()) {
                // Ending the program here would throw away the user's settings
                // for one picture the screen cannot show: say so, leave the
                // pane empty and go on.
                const QString text = screenDecodeFailureText(r->bytes);
                reportError("loadPictureFromMW_crop", text.toStdString());
                pane_->clear();
                channel.showMessage(text.toStdString(), "错误", MessageIcon::Error);
                channel.openWebPage(productSiteForMessages());
                return;
            }
            pane_->setImage(r->image, true);
        });
    });
    if (!posted) {
        pane_->unsetCursor();
        window_.channel().showMessage("启动线程失败", "提示", MessageIcon::Error);
    }
}

bool CropPreviewController::arrowKey(QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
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
            return false;
    }
}

bool CropPreviewController::eventFilter(QObject* watched, QEvent* event) {
    // The pane would scroll with the arrow keys; here they step through the
    // pictures, in the pane and in the window alike.
    if (event->type() == QEvent::KeyPress &&
        (watched == pane_ || watched == pane_->viewport() || watched == &window_))
        if (arrowKey(static_cast<QKeyEvent*>(event)))
            return true;
    if (event->type() == QEvent::MouseButtonPress && watched == pane_->viewport())
        pane_->setFocus(Qt::MouseFocusReason);
    return QObject::eventFilter(watched, event);
}

}  // namespace rz
