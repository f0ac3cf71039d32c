/*
 * Runs the crop window's preview. rebuildList turns the form's source into a list of paths. make
 * packs that list, the index, the output settings and the shared sources into a worker job, and
 * its show callback puts the answer into the pane and the status bar on the GUI thread.
 * ToolPreviewRequests carries the job and the answer, and calls step for the arrow keys. refresh
 * and step are the entry points and both do nothing while a run is busy; reset drops any
 * outstanding request and empties everything.
 */
#include "shell/crop_preview.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <memory>

#include "services/ascii_text.h"
#include "shell/crop_tool_window.h"
#include "shell/picture_canvas.h"
#include "shell/tool_preview_requests.h"
#include "shell/utf8_text.h"
#include "tools/crop/crop_preview.h"
#include "tools/tool_preview.h"

namespace rz {
namespace {

// What the worker hands back.
struct CropPreviewAnswer {
    // Empty when no picture of the list could be made; the show side then blanks the pane and
    // warns.
    std::optional<CropPreviewPicture> made;
    std::string paneError;  // the pane's picture could not be made
    QImage image;
};

// A 1×1 white picture that blanks the pane when no picture could be made.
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
      sources_(std::make_shared<CropPreviewSources>()),
      requests_(new ToolPreviewRequests(window, window.previewPane(),
                                        [this](bool forward) { step(forward); })) {
    connect(&window, &CropToolWindow::cropSettingsChanged, this, &CropPreviewController::refresh);
    window.installEventFilter(this);
}

bool CropPreviewController::eventFilter(QObject* watched, QEvent* event) {
    // A camera photo kept for the preview is a good part of the library's
    // memory: it goes with the window (a worker still cutting it keeps its own
    // hold until done).
    if (watched == &window_ && event->type() == QEvent::Hide && !window_.isMinimized())
        sources_ = std::make_shared<CropPreviewSources>();
    return QObject::eventFilter(watched, event);
}

CropPreviewController::~CropPreviewController() = default;

bool CropPreviewController::waiting() const {
    return requests_->waiting();
}

PreviewRunner* CropPreviewController::runner() const {
    return requests_->runner();
}

void CropPreviewController::reset() {
    // Any request still outstanding is dropped before the state it would update is cleared.
    requests_->drop();
    sources_ = std::make_shared<CropPreviewSources>();
    list_.clear();
    listKey_.clear();
    shownPath_.clear();
    index_ = 0;
    pane_->clear();
}

void CropPreviewController::rebuildList() {
    const CropForm form = window_.form();
    // A sourceType of 1 is the picture list; any other value walks the source folder.
    const bool listMode = form.settings.sourceType == 1;
    // The list is rebuilt only when the source changed: a changed crop field
    // shows the same picture again.
    std::string key = listMode ? "list\n" : "folder\n";
    if (listMode) {
        for (const std::string& p : form.pictureList)
            key += p + '\n';
    } else {
        // For folder D with formats 5 and subfolders ticked, the key is "folder\nD\n5+sub";
        // changing the formats or the subfolder box therefore walks the folder again.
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
        // The walk may take long. The callback, when called, sets a status text and a wait cursor,
        // and both are undone right after the walk.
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
    // With shownPath_ at position 3 of the new list, index_ becomes 3; a path that is no longer
    // listed starts again at 0.
    index_ = at == list_.end() ? 0 : static_cast<int>(at - list_.begin());
}

void CropPreviewController::refresh() {
    if (window_.running())
        return;
    rebuildList();
    // A settings change makes the current picture again with direction 0, while step passes 1 or
    // -1.
    make(0);
}

void CropPreviewController::step(bool forward) {
    // With a single picture there is nothing to step to.
    if (window_.running() || list_.size() < 2)
        return;
    index_ = stepPreviewIndex(index_, static_cast<int>(list_.size()), forward);
    make(forward ? 1 : -1);
}

void CropPreviewController::make(int direction) {
    if (list_.empty()) {
        requests_->drop();
        shownPath_.clear();
        pane_->clear();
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

    // The job captures copies of the list, the index and the output, plus a share of sources_. It
    // never reads the window, and it keeps its sources even if reset replaces sources_ meanwhile.
    std::function<CropPreviewAnswer()> work = [list = list_, current = index_, direction, output,
                                               sources = sources_] {
        CropPreviewAnswer a;
        a.made = makeCropPreview(list, current, direction, output, *sources);
        if (!a.made)
            return a;
        std::optional<ScreenPixels> shown = cropPreviewPane(*a.made, *sources, a.paneError);
        // The picture member is emptied once the pane's pixels are made, so the answer does not
        // carry it back.
        a.made->picture = {};
        if (shown)
            a.image = paneImage(std::move(*shown), sources->spareRows());
        return a;
    };
    // Runs on the GUI thread with the worker's answer; listMode and folder are the values at
    // request time and are used only for the warning text.
    std::function<void(CropPreviewAnswer&)> show = [this, listMode, folder](CropPreviewAnswer& a) {
        UserChannel& channel = window_.channel();
        if (!a.made) {
            shownPath_.clear();
            pane_->setImage(whiteDot(), false);
            window_.statusPart(1)->clear();
            channel.showMessage(listMode ? std::string(kCropNoPicture)
                                         : formatText(kCropNoPictureInFolder, folder.c_str()),
                                "预览", MessageIcon::Warning);
            return;
        }
        const CropPreviewPicture& p = *a.made;
        // index_ is taken from the answer, which reports which list entry was actually made.
        index_ = p.index;
        shownPath_ = p.path;
        window_.statusPart(0)->setText(
            QString::asprintf(kCropOriginalSize, int(p.originalWidth), int(p.originalHeight)));
        window_.statusPart(1)->setText(
            QString::asprintf(kCropCroppedSize, int(p.croppedWidth), int(p.croppedHeight)));
        window_.statusPart(2)->setText(QStringLiteral("图片: ") + qs(p.path));
        // A PNG-8 failure is reported, but the pane is still filled below.
        if (p.png8Failed)
            channel.showMessage(formatText(kCropPng8PreviewFailed, p.path.c_str()), "预览",
                                MessageIcon::Error);
        if (a.image.isNull()) {
            // The reason when the pane's JPEG failed; otherwise no memory was
            // left for the screen's copy.
            requests_->paneFailed(a.paneError.empty() ? "out of memory" : a.paneError);
            return;
        }
        pane_->setImage(a.image, true);
    };
    requests_->request(std::move(work), std::move(show));
    requests_->busyStatus(window_.statusPart(1), QString::fromUtf8(kCropMakingPreview));
}

}  // namespace rz
