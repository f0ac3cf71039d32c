/*
 * Shows the effect preview: a two-pane widget laid over the picture list's place, with the
 * original picture on the left and the processed one on the right, and a controller that makes
 * both pictures on worker threads. A request collects the settings, picks the picture (the stepped
 * index, else the first selected row) and posts a render to one runner. Its delivery,
 * takeProcessed, shows the result, opens the panel on the first success and only then asks for the
 * original, which comes from a small cache or from a second runner. The flags shown_ and opening_
 * and the value index_ are shared by request, the deliveries, dropForRun and close, and close
 * resets them all. attachEffectPreview wires the commands, settings panel, run signals and viewer
 * to one controller parented to the window.
 */
#include "shell/effect_preview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "batch/preview_render.h"
#include "batch/viewer_copy.h"
#include "net/reports.h"
#include "services/product_site.h"
#include "services/user_channel.h"
#include "shell/app_event_filter.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/picture_canvas.h"
#include "shell/picture_list.h"
#include "shell/picture_viewer.h"
#include "shell/preview_runner.h"
#include "shell/settings_panel.h"
#include "shell/utf8_text.h"

namespace rz {
namespace {

// A picture file whose reading fails once its decode is no longer wanted: the
// decoder gives up at its next read instead of finishing a large photo.
class CancellableFile final : public QFile {
public:
    // The token is the one a runner hands to the job; each later read checks it.
    CancellableFile(const QString& path, std::stop_token stop)
        : QFile(path), stop_(std::move(stop)) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Returning -1 is a read error to the image decoder, so a superseded decode stops at its
        // next read instead of reading the whole file.
        if (stop_.stop_requested())
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    std::stop_token stop_;
};

// The original as the screen shows it: the file itself when the screen can
// decode it, else the viewer's JPEG copy made in memory.
QImage decodeOriginal(const std::string& path, std::stop_token stop) {
    CancellableFile file(QString::fromStdString(path), stop);
    QImage image;
    // A file that cannot be opened leaves the image null, so the in-memory JPEG copy below is
    // tried.
    if (file.open(QIODevice::ReadOnly)) {
        QImageReader reader(&file);
        // Applies the orientation the file records, so the original is shown upright like the
        // processed picture.
        reader.setAutoTransform(true);
        image = reader.read();
    }
    // A stopped decode returns at once, even when null, rather than starting the slower fallback.
    if (!image.isNull() || stop.stop_requested())
        return image;
    // With no copy either, the null image goes back and takeOriginal shows the "cannot be shown"
    // text.
    if (std::optional<std::string> bytes = viewerCopyBytes(path))
        image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                           static_cast<int>(bytes->size()), "JPEG");
    return image;
}

// Which picture file an original on screen was made from: a file changed by a
// run is decoded again.
QString originalKeyOf(const std::string& path) {
    // Path, size and modification time in ms, e.g. "/p/a.jpg|52311|1234567", so a file rewritten
    // by a run gets a new key and misses the cache.
    const QFileInfo info(qs(path));
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) +
           QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch());
}

QLabel* caption(QWidget* parent, const QString& name) {
    auto* label = new QLabel(name, parent);
    label->setAccessibleName(name);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // A minimum width of 1 lets a long caption be cut off instead of widening its pane.
    label->setMinimumWidth(1);
    return label;
}

}  // namespace

QString previewTitle(int count, const QString& fileName) {
    // With fewer than two pictures the arrow keys only beep, so the title leaves out the key hint.
    if (count < 2)
        return QString::asprintf("%s(V%0.1f) - 效果预览 - ", kProductTitle, kProductVersion) +
               fileName;
    return QString::asprintf(
               "%s(V%0.1f) - 效果预览(提示:按ESC退出预览,按方向键可预览上一张,下一张图片) - ",
               kProductTitle, kProductVersion) +
           fileName;
}

// Example: count 5, index 4 forward gives 0, index 0 back gives (0+5-1)%5 = 4; an index of -1
// starts at 0; fewer than two pictures gives -1, which step answers with a beep.
int steppedPreviewIndex(int index, int count, bool forward) {
    if (count < 2)
        return -1;
    if (index < 0 || index >= count)
        return 0;
    return forward ? (index + 1) % count : (index + count - 1) % count;
}

QString previewFieldTip(bool arrowKeys) {
    // The first text is for fields that also take the ↑↓ keys.
    return arrowKeys ? QStringLiteral("按方向键↑↓可修改此项。修改此项后，按回车键(Enter)使之生效。")
                     : QStringLiteral("修改此项后，按回车键(Enter)使之生效。");
}

QString screenDecodeFailureText(std::size_t bytes) {
    // The byte count is the size of the processed JPEG the screen decoder rejected.
    return QStringLiteral("QImage::loadFromData() Fail: JPEG, %1 字节\n\n请进入官网联系客服。")
        .arg(static_cast<qulonglong>(bytes));
}

// ---------------------------------------------------------------- the panes

EffectPreview::EffectPreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("effectPreview"));
    setAccessibleName(QStringLiteral("效果预览"));
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Builds one captioned column, storing the new label and canvas through the member references;
    // both columns get stretch 1 and so split the width evenly.
    auto column = [this, row](QLabel*& label, PictureCanvas*& canvas, const QString& name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        label = caption(this, name);
        canvas = new PictureCanvas(this);
        canvas->setAccessibleName(name);
        canvas->setExitEntry(QStringLiteral("退出预览"));
        // Double clicks arrive on the canvas's viewport, so the filter sits there; eventFilter
        // turns them into originalDoubleClicked.
        canvas->viewport()->installEventFilter(this);
        connect(canvas, &PictureCanvas::exitRequested, this, &EffectPreview::exitRequested);
        box->addWidget(label);
        box->addWidget(canvas, 1);
        row->addLayout(box, 1);
    };
    column(originalCaption_, original_, QStringLiteral("原图"));
    column(processedCaption_, processed_, QStringLiteral("处理后图片"));
}

// Serves two sources: the list area, whose filter attachEffectPreview installs, and the original
// pane's viewport.
bool EffectPreview::eventFilter(QObject* watched, QEvent* event) {
    // Over the list's place, whatever size the window gives it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched == original_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        emit originalDoubleClicked();
        // Consuming the double click keeps the canvas from also acting on it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the controller

struct PreviewController::Result {
    // Built on the worker and copied into the delivery closure; the GUI thread only reads it.
    bool ok = false;
    QImage image;
    // Size of the processed JPEG, kept for the screen decode failure text.
    std::size_t bytes = 0;
    QString processedText;
    QString originalText;
    QString fileName;
    std::string path;
    QString originalKey;
};

namespace {

// The originals kept for the screen: a few pictures, and no more pixels than a
// few large photos hold, the newest always.
constexpr std::size_t kKeptOriginals = 3;
// With photos of 24, 12 and 8 million pixels, keepOriginal keeps the first two (36 million); the
// third would reach 44 million.
constexpr qint64 kKeptOriginalPixels = 40'000'000;

}  // namespace

PreviewController::PreviewController(MainWindow& window, PictureList& list, QObject* parent)
    : QObject(parent),
      window_(window),
      list_(list),
      overlays_(std::make_shared<TextOverlayCache>()),
      processedRunner_(new PreviewRunner(this)),
      originalRunner_(new PreviewRunner(this)) {
    // The panel is a hidden child of the list area, sized to cover it; showPanel resizes it again
    // before showing.
    preview_ = new EffectPreview(window.listArea());
    preview_->setGeometry(window.listArea()->rect());
    preview_->hide();
    connect(preview_, &EffectPreview::exitRequested, this, &PreviewController::close);
    // Any run drops pending preview work; see dropForRun.
    connect(&window, &MainWindow::runStarted, this, &PreviewController::dropForRun);
    window.helpTable().set(preview_,
                           QStringLiteral("这是根据图片相关设置对图片处理后的效果预览窗口。\n\n"
                                          "1.按ESC键或点右键退出预览窗口。\n"
                                          "2.按方向键预览上一张或下一张图片。"));
}

PreviewController::~PreviewController() {
    // The workers go first: nothing they deliver may meet a half-gone controller.
    delete processedRunner_;
    // Deleting a child also takes it off this object's child list, so QObject's own cleanup does
    // not delete these again.
    delete originalRunner_;
}

bool PreviewController::waiting() const {
    return processedRunner_->waiting();
}

bool PreviewController::originalWaiting() const {
    return originalRunner_->waiting();
}

int PreviewController::textOverlaysDrawn() const {
    return overlays_->drawn();
}

void PreviewController::setTipFields(std::vector<QWidget*> arrowKeyFields,
                                     std::vector<QWidget*> otherFields) {
    // Kept as QPointer copies, so a field deleted later is skipped by attachTips and removeTips.
    arrowFields_.assign(arrowKeyFields.begin(), arrowKeyFields.end());
    otherFields_.assign(otherFields.begin(), otherFields.end());
}

void PreviewController::toggle() {
    // A press while the first picture is still being made cancels the opening too.
    if (shown_ || opening_) {
        close();
        return;
    }
    request(true);
}

void PreviewController::refreshIfShown() {
    if (shown_)
        request(false);
}

void PreviewController::step(bool forward) {
    const int next = steppedPreviewIndex(index_, list_.count(), forward);
    if (next < 0) {
        QApplication::beep();
        return;
    }
    index_ = next;
    request(false);
}

// toggle is true only for the toolbar command; refreshes and steps pass false and never set
// opening_.
void PreviewController::request(bool toggle) {
    // Checks and copies only: the text overlay is drawn on the worker.
    std::optional<ProcessingSetup> setup =
        window_.collectSettingsNow(MainWindow::CollectFor::Preview);
    // Collection fails on invalid settings; a press that opened nothing leaves the button
    // unchecked.
    if (!setup) {
        if (toggle && !shown_)
            releaseButton();
        emit settled();
        return;
    }
    // index_ is -1 until a picture is chosen and after close or a failed render, so the selection
    // decides anew.
    if (index_ < 0 || index_ >= list_.count()) {
        const std::vector<std::size_t> rows = list_.selectedRows();
        if (rows.empty()) {
            // Only offered while a picture is selected; a list emptied meanwhile
            // leaves nothing to show.
            if (shown_)
                close();
            else
                releaseButton();
            emit settled();
            return;
        }
        index_ = static_cast<int>(rows.front());
    }
    // The record's values are copied here on the GUI thread; the worker gets only these copies.
    const PictureRecord& record = list_.store().at(static_cast<std::size_t>(index_));
    const std::string path = record.path;
    const int mirror = record.mirror;
    const int angle = record.angle;
    const QString fileName = qs(record.name);
    const QString key = originalKeyOf(path);
    if (toggle)
        opening_ = true;
    // The button shows checked at once, before any result arrives.
    if (QAction* a = window_.toolbarAction(cmd::Preview))
        a->setChecked(true);

    setBusy(true);
    // Posting again supersedes the running job through its stop token; overlays is shared so the
    // cache outlives any job still running.
    const bool posted = processedRunner_->request(
        [this, context = pipelineContextFor(*setup), fonts = setup->fonts, overlays = overlays_,
         path, mirror, angle, fileName, key](std::stop_token superseded) mutable {
            // A newer request stops this one where the library can stop.
            context.cancel = superseded;
            // The text overlay is drawn here, on the worker, into the shared cache.
            completeTextOverlay(context, fonts, *overlays);
            Result r;
            r.fileName = fileName;
            r.path = path;
            r.originalKey = key;
            const PreviewPicture picture = renderPreview(context, path, mirror, angle);
            r.ok = picture.ok;
            if (picture.ok) {
                r.bytes = picture.jpeg.size();
                r.processedText = qs(processedDescription(picture));
                r.originalText = qs(originalDescription(path));
                // Decoded here for the screen, as the screen decoder sees the bytes.
                r.image.loadFromData(reinterpret_cast<const uchar*>(picture.jpeg.data()),
                                     static_cast<int>(picture.jpeg.size()), "JPEG");
            }
            // The worker returns a closure instead of touching widgets; takeProcessed runs when
            // the runner delivers it.
            return PreviewRunner::Delivery([this, r] { takeProcessed(r); });
        });
    // Not posted means no worker thread started: the opening is undone and the user is told.
    if (!posted) {
        setBusy(false);
        window_.userChannel().showMessage("启动线程失败", "错误", MessageIcon::Error);
        if (!shown_)
            releaseButton();
        opening_ = false;
        emit settled();
    }
}

void PreviewController::takeProcessed(const Result& r) {
    setBusy(false);
    if (!r.ok) {
        // The pipeline has logged why; an open preview keeps its last picture.
        index_ = -1;
        if (opening_ && !shown_)
            releaseButton();
        opening_ = false;
        emit settled();
        return;
    }
    if (r.image.isNull()) {
        screenDecoderFailed(r.bytes);
        emit settled();
        return;
    }
    // setImage is told whether the panel was already showing before this picture.
    const bool refresh = shown_;
    preview_->processed()->setImage(r.image, refresh);
    if (!shown_)
        showPanel();
    const QString original = QStringLiteral("原图") + r.originalText;
    const QString processed = QStringLiteral("处理后图片") + r.processedText;
    preview_->originalCaption()->setText(original);
    preview_->originalCaption()->setAccessibleName(original);
    preview_->processedCaption()->setText(processed);
    preview_->processedCaption()->setAccessibleName(processed);
    window_.statusPart(0)->setText(original);
    window_.statusPart(1)->setText(processed);
    window_.setWindowTitle(previewTitle(list_.count(), r.fileName));
    // Tips go on only once, when the panel first opens; refreshes keep them.
    if (opening_) {
        attachTips();
        opening_ = false;
    }
    // The original is asked for only after the processed picture is shown, so a failed render
    // never decodes it.
    showOriginal(r.path, r.originalKey);
    emit settled();
}

void PreviewController::showOriginal(const std::string& path, const QString& key) {
    // The same file unchanged is already on screen: nothing to do.
    if (key == originalKey_)
        return;
    for (auto it = originals_.begin(); it != originals_.end(); ++it) {
        if (it->key != key)
            continue;
        const Original kept = *it;
        originals_.erase(it);
        originals_.push_front(kept);
        // A cache hit cancels any pending decode so an older picture cannot replace this one
        // later.
        originalRunner_->cancel();
        originalKey_ = key;
        preview_->original()->setImage(kept.image, true);
        return;
    }
    // Counts each decode started, cache hits excluded.
    ++originalDecodes_;
    originalRunner_->request([this, path, key](std::stop_token superseded) {
        QImage image = decodeOriginal(path, superseded);
        return PreviewRunner::Delivery([this, key, image] { takeOriginal(key, image); });
    });
}

void PreviewController::takeOriginal(const QString& key, const QImage& image) {
    if (!shown_)
        return;
    // Set even for a null image, so a refresh of the same file does not decode it again.
    originalKey_ = key;
    if (image.isNull()) {
        preview_->original()->clear(QStringLiteral("原图无法在屏幕上显示"));
        return;
    }
    keepOriginal(key, image);
    preview_->original()->setImage(image, true);
}

// Newest first; the loop keeps a prefix of the list and drops the rest.
void PreviewController::keepOriginal(const QString& key, const QImage& image) {
    originals_.push_front({key, image});
    qint64 pixels = 0;
    std::size_t kept = 0;
    for (const Original& o : originals_) {
        const qint64 more = qint64(o.image.width()) * o.image.height();
        // kept > 0 keeps the newest even when it alone exceeds the pixel limit; otherwise at most
        // kKeptOriginals pictures, stopping before the sum passes kKeptOriginalPixels.
        if (kept > 0 && (kept == kKeptOriginals || pixels + more > kKeptOriginalPixels))
            break;
        pixels += more;
        ++kept;
    }
    originals_.resize(kept);
}

void PreviewController::dropForRun() {
    // A run may change the pictures: what was being made for the preview is no
    // longer wanted. The end of the run refreshes an open preview.
    processedRunner_->cancel();
    originalRunner_->cancel();
    setBusy(false);
    // A preview still opening is abandoned; one already open keeps its last pictures until the run
    // ends.
    if (opening_ && !shown_) {
        index_ = -1;
        releaseButton();
    }
    opening_ = false;
}

void PreviewController::screenDecoderFailed(std::size_t bytes) {
    // Ending the program here would lose the user's list for one picture the
    // screen cannot show: say so and leave the preview instead.
    const QString text = screenDecodeFailureText(bytes);
    // The same text goes to the error report, the message box and then the product site.
    reportError("loadPictureFromMW", text.toStdString());
    window_.userChannel().showMessage(text.toStdString(), "错误", MessageIcon::Error);
    window_.userChannel().openWebPage(productSiteForMessages());
    // An open preview closes; one that was opening just unwinds its flags and button.
    if (shown_) {
        close();
    } else {
        opening_ = false;
        index_ = -1;
        releaseButton();
    }
}

void PreviewController::showPanel() {
    shown_ = true;
    // Holds the status bar so list updates do not overwrite the preview texts set in
    // takeProcessed.
    window_.holdStatus(true);
    preview_->setGeometry(window_.listArea()->rect());
    list_.hide();
    window_.listHint()->hide();
    preview_->show();
    preview_->raise();
    // Adding and removing pictures are off while the preview covers the list; close turns the add
    // commands back on and leaves the rest to setListState.
    for (int id : {cmd::AddPictures, cmd::AddFolder, cmd::RemovePictures})
        if (QAction* a = window_.toolbarAction(id))
            a->setEnabled(false);
    // Focus on the processed pane so the arrow keys and Escape reach handleKey's targets.
    preview_->processed()->setFocus();
}

// Safe to call whatever the state: it also undoes a preview still opening.
void PreviewController::close() {
    processedRunner_->cancel();
    originalRunner_->cancel();
    setBusy(false);
    opening_ = false;
    index_ = -1;
    originalKey_.clear();
    originals_.clear();
    if (shown_) {
        shown_ = false;
        preview_->hide();
        preview_->original()->clear();
        preview_->processed()->clear();
        list_.show();
    }
    window_.setWindowTitle(mainWindowTitle());
    // Puts back each field's own tooltip saved by attachTips.
    removeTips();
    releaseButton();
    // The list's own texts and toolbar states come back.
    window_.setListState(list_.count(), static_cast<int>(list_.selectedRows().size()));
    for (int id : {cmd::AddPictures, cmd::AddFolder})
        if (QAction* a = window_.toolbarAction(id))
            a->setEnabled(true);
    window_.holdStatus(false);
    list_.refreshStatus();
    list_.setFocus();
    emit settled();
}

bool PreviewController::handleKey(QWidget* target, QKeyEvent* key) {
    // Returns true only for a key it used; Ctrl or Alt combinations are always passed on.
    if (!shown_ || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Keys reach a widget of the active window only: one of the main window's
    // own is enough to tell that it is the active one.
    if (!target || target->window() != &window_)
        return false;
    // Keys on the preview, the window, buttons or the toolbar are taken; a key in a settings field
    // such as a line edit is left alone so the arrows still edit it.
    const bool aimedHere = target == &window_ || preview_->isAncestorOf(target) ||
                           target == preview_ || qobject_cast<QAbstractButton*>(target) ||
                           target->inherits("QToolBar");
    if (!aimedHere)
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
        case Qt::Key_Escape:
            close();
            return true;
        default:
            return false;
    }
}

void PreviewController::releaseButton() {
    if (QAction* a = window_.toolbarAction(cmd::Preview))
        a->setChecked(false);
}

void PreviewController::setBusy(bool busy) {
    // The busy pointer over the list's place says a picture is being made; the
    // window itself stays usable.
    if (busy)
        window_.listArea()->setCursor(Qt::BusyCursor);
    else
        window_.listArea()->unsetCursor();
}

void PreviewController::attachTips() {
    // Removing first makes a second call save the real tooltips, not the preview tip.
    removeTips();
    auto attach = [this](const std::vector<QPointer<QWidget>>& fields, bool arrows) {
        const QString tip = QStringLiteral("<b>提示:</b><br>") + previewFieldTip(arrows);
        for (const QPointer<QWidget>& f : fields) {
            if (!f)
                continue;
            // The field's current tooltip is saved so removeTips can restore it.
            savedTips_.emplace_back(f, f->toolTip());
            f->setToolTip(tip);
        }
    };
    attach(arrowFields_, true);
    attach(otherFields_, false);
}

void PreviewController::removeTips() {
    for (auto& [field, tip] : savedTips_)
        if (field)
            field->setToolTip(tip);
    savedTips_.clear();
}

// ---------------------------------------------------------------- wiring

PreviewController* attachEffectPreview(MainWindow& window, PictureList& list, SettingsPanel& panel,
                                       PictureViewer& viewer) {
    // Parented to the window, which therefore deletes it.
    auto* preview = new PreviewController(window, list, &window);
    // The first list takes the ↑↓ tip text, the second the plain one.
    preview->setTipFields({panel.textHOffset(), panel.textVOffset(), panel.pictureHOffset(),
                           panel.pictureVOffset(), panel.ratioEdit()},
                          {panel.sizeEdit(), panel.paddingLeftRight(), panel.paddingTopBottom(),
                           panel.textRotation(), panel.pictureRotation(), panel.dpiEdit()});
    window.setCommandHandler(cmd::Preview, [preview] { preview->toggle(); });
    QObject::connect(&panel, &SettingsPanel::previewRefreshRequested, preview,
                     &PreviewController::refreshIfShown);
    // A turn or mirror of the listed picture shows at once.
    const std::pair<int, TurnCommand> turns[] = {
        {cmd::RotateLeft, TurnCommand::RotateLeft},
        {cmd::RotateRight, TurnCommand::RotateRight},
        {cmd::FlipHorizontal, TurnCommand::FlipHorizontal},
        {cmd::FlipVertical, TurnCommand::FlipVertical},
    };
    for (auto [id, turn] : turns)
        window.setCommandHandler(id, [&list, preview, turn = turn] {
            list.turnSelected(turn);
            preview->refreshIfShown();
        });
    // An overwrite run may have changed the picture shown.
    QObject::connect(&window, &MainWindow::runEnded, preview, &PreviewController::refreshIfShown);
    // Lets EffectPreview::eventFilter follow the list area's resizes.
    window.listArea()->installEventFilter(preview->widget());
    auto showViewer = [&list, &viewer](std::size_t row) {
        // A stale row, e.g. after pictures were removed, is ignored.
        if (row >= list.store().size())
            return;
        const PictureRecord& r = list.store().at(row);
        viewer.showInViewer(qs(r.path), qs(r.name));
    };
    window.setCommandHandler(cmd::ViewOriginal, [&list, showViewer] {
        const std::vector<std::size_t> rows = list.selectedRows();
        if (!rows.empty())
            showViewer(rows.front());
    });
    QObject::connect(preview->widget(), &EffectPreview::originalDoubleClicked, preview,
                     [preview, showViewer] {
                         // Opens the viewer on the picture being previewed; -1 means none is
                         // chosen.
                         if (preview->index() >= 0)
                             showViewer(static_cast<std::size_t>(preview->index()));
                     });
    return preview;
}

}  // namespace rz
