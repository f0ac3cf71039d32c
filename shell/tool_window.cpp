/*
 * Builds the widgets the batch tool windows share and drives a run's life on the window's thread.
 * PostedProgress is what the worker reports to: it only queues calls onto the window, which move
 * the progress bar and write the run's logs to the channel. startRun disables the inputs, sets the
 * busy cursor and starts the work on a RunHandle; the work's outcome is queued back to finishRun,
 * which undoes all of that, shows the end message and emits runEnded. running_, stopAsked_ and
 * run_ are the state that drags, closing and the end sequence read.
 */
#include "shell/tool_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QThread>

#include "batch/batch_run.h"
#include "batch/path_rules.h"
#include "shell/balloon_hint.h"
#include "shell/qt_user_channel.h"
#include "shell/utf8_text.h"
#include "tools/source_formats.h"
#include "tools/tool_output.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// Progress of a run as values: each call posts to the window and returns.
class PostedProgress : public ToolProgress {
public:
    PostedProgress(QObject* window, QProgressBar* bar, UserChannel* channel)
        : window_(window), bar_(bar), channel_(channel) {}
    // The bar is set to one less than started, so started 3 shows 2 and the picture just begun is
    // not counted yet; the QPointer copy lets a bar deleted before the queued call runs be
    // skipped.
    void jobStarted(std::size_t, long started, std::size_t) override {
        QPointer<QProgressBar> bar = bar_;
        QMetaObject::invokeMethod(
            window_,
            [bar, started] {
                if (bar)
                    bar->setValue(static_cast<int>(started - 1));
            },
            Qt::QueuedConnection);
    }
    // A job with no log lines costs no queued call. The lines are copied into the call, which runs
    // on the window's thread and writes each to the channel in order.
    void jobFinished(const ToolResult& result) override {
        if (result.logs.empty())
            return;
        UserChannel* channel = channel_;
        QMetaObject::invokeMethod(
            window_,
            [channel, logs = result.logs] {
                for (const std::string& entry : logs)
                    channel->logInfo(entry);
            },
            Qt::QueuedConnection);
    }

private:
    QObject* window_;
    QPointer<QProgressBar> bar_;
    UserChannel* channel_;
};

}  // namespace

// Only formats that are shown and whose bit is in offered get a box; the default -1 has every bit
// set. Each box is stored with its mask, so a format at bit 2 is kept as 4 and is offered by
// 0b101.
SourceFormatBoxes::SourceFormatBoxes(QWidget* parent, int offered) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (const SourceFormatBox& format : sourceFormatBoxes()) {
        if (!format.shown || (offered & (1 << format.bit)) == 0)
            continue;
        auto* box = new QCheckBox(qs(std::string(format.box)), this);
        row->addWidget(box);
        boxes_.emplace_back(1 << format.bit, box);
    }
    row->addStretch();
}

// Starts from the bits that have no box and ORs in each checked box's mask, so bits of formats
// this tool does not show survive a round trip through setBits.
int SourceFormatBoxes::bits() const {
    int bits = hiddenBits_;
    for (const auto& [bit, box] : boxes_)
        if (box->isChecked())
            bits |= bit;
    return bits;
}

// Each boxed bit is taken out of the hidden ones after its box is set: setBits(0b1011) with boxes
// for masks 2 and 4 checks the first, clears the second and keeps 0b1001 hidden, so bits() gives
// 0b1011 back.
void SourceFormatBoxes::setBits(int bits) {
    hiddenBits_ = bits;
    for (const auto& [bit, box] : boxes_) {
        box->setChecked((bits & bit) != 0);
        hiddenBits_ &= ~bit;
    }
}

// Matched on the shown caption: the first box whose text equals name, or null when this tool shows
// no such format.
QCheckBox* SourceFormatBoxes::box(std::string_view name) const {
    for (const auto& [bit, box] : boxes_)
        if (box->text() == qs(std::string(name)))
            return box;
    return nullptr;
}

QStringList pickToolPictures(QWidget* parent, QString& startFolder) {
    QFileDialog dialog(parent, QStringLiteral("选择图片 - 支持多选"), startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Names on this system's disks match patterns case by case: both cases.
    dialog.setNameFilters({
        QStringLiteral("图片文件(*.JPG;*.GIF;*.PNG;*.BMP) (*.JPG *.JPEG *.GIF *.PNG *.BMP "
                       "*.jpg *.jpeg *.gif *.png *.bmp)"),
        QStringLiteral("JPG图片 (*.JPG) (*.jpg *.jpeg *.JPG *.JPEG)"),
        QStringLiteral("GIF图片 (*.GIF) (*.gif *.GIF)"),
        QStringLiteral("PNG图片 (*.PNG) (*.PNG *.png)"),
        QStringLiteral("BMP图片 (*.BMP) (*.bmp *.BMP)"),
    });
    // A cancel returns no files and leaves startFolder as it was.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // After an accept, startFolder becomes what pickerStartFolder gives for the first chosen file,
    // so the next picker opens there.
    if (!chosen.isEmpty())
        startFolder = qs(pickerStartFolder(utf8(chosen.front())));
    return chosen;
}

void fillColourList(QComboBox* list) {
    // Each item's data is its count, which colourListValue and setColourListValue read rather than
    // the text.
    for (int colours : kToolColourCounts)
        list->addItem(QString::number(colours), colours);
}

int colourListValue(const QComboBox* list) {
    return list->currentData().toInt();
}

void setColourListValue(QComboBox* list, int colours) {
    // A count the list lacks selects the last item; on an empty list that is index -1, no
    // selection.
    const int index = list->findData(colours);
    list->setCurrentIndex(index >= 0 ? index : list->count() - 1);
}

OutputFormatRow::OutputFormatRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    format_ = new QComboBox(this);
    format_->addItems({"JPG", "PNG"});
    format_->setAccessibleName(QStringLiteral("格式转换为："));
    qualityCaption_ = new QLabel(QStringLiteral("质量："), this);
    quality_ = new QSlider(Qt::Horizontal, this);
    // Index 0 of the format list is JPG and 1 is PNG, which toJpg and setFormat rely on; quality
    // runs 10 to 100 and starts at 90.
    quality_->setRange(10, 100);
    quality_->setValue(90);
    quality_->setAccessibleName(QStringLiteral("质量："));
    qualityValue_ = new QLabel(qs(toolQualityLabel(90)), this);
    transparent_ = new QCheckBox(QStringLiteral("透明度"), this);
    png8_ = new QCheckBox(QStringLiteral("PNG-8"), this);
    coloursCaption_ = new QLabel(QStringLiteral("颜色："), this);
    colours_ = new QComboBox(this);
    colours_->setAccessibleName(QStringLiteral("颜色："));
    coloursCaption_->setBuddy(colours_);
    fillColourList(colours_);
    // Starts at 256, or at the last count if 256 is not offered.
    setColourListValue(colours_, 256);
    for (QWidget* w :
         std::initializer_list<QWidget*>{format_, qualityCaption_, quality_, qualityValue_,
                                         transparent_, png8_, coloursCaption_, colours_})
        row->addWidget(w);
    row->addStretch();
    connect(quality_, &QSlider::valueChanged, this,
            [this](int value) { qualityValue_->setText(qs(toolQualityLabel(value))); });
    // The widgets are re-shown before formatChanged, so listeners see the row already laid out for
    // the new format.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] {
        updateShown();
        emit formatChanged();
    });
    connect(png8_, &QCheckBox::toggled, this, [this] { updateShown(); });
    updateShown();
}

// JPG shows the quality widgets; PNG shows transparency and PNG-8, and the colour list only while
// PNG-8 is checked.
void OutputFormatRow::updateShown() {
    const bool jpg = toJpg();
    qualityCaption_->setVisible(jpg);
    quality_->setVisible(jpg);
    qualityValue_->setVisible(jpg);
    transparent_->setVisible(!jpg);
    png8_->setVisible(!jpg);
    coloursCaption_->setVisible(!jpg && png8_->isChecked());
    colours_->setVisible(!jpg && png8_->isChecked());
}

bool OutputFormatRow::toJpg() const {
    // Any index but PNG's, including -1 for no selection, counts as JPG.
    return format_->currentIndex() != 1;
}
void OutputFormatRow::setFormat(const std::string& format) {
    // Any text but exactly "PNG" selects JPG; updateShown runs even when the index did not change
    // and no signal fired.
    format_->setCurrentIndex(format == "PNG" ? 1 : 0);
    updateShown();
}
int OutputFormatRow::quality() const {
    return quality_->value();
}
void OutputFormatRow::setQuality(int quality) {
    quality_->setValue(quality);
    // The label is set from the slider after it clamps, so setQuality(5) shows the text for 10; it
    // is set even when the value is unchanged and valueChanged does not fire.
    qualityValue_->setText(qs(toolQualityLabel(quality_->value())));
}
bool OutputFormatRow::keepTransparency() const {
    return transparent_->isChecked();
}
void OutputFormatRow::setKeepTransparency(bool on) {
    transparent_->setChecked(on);
}
bool OutputFormatRow::png8() const {
    return png8_->isChecked();
}
void OutputFormatRow::setPng8(bool on) {
    png8_->setChecked(on);
    updateShown();
}
int OutputFormatRow::colours() const {
    return colourListValue(colours_);
}
void OutputFormatRow::setColours(int colours) {
    setColourListValue(colours_, colours);
}

// A top-level window whatever mainWindow is, with only minimise and close boxes, at a fixed size
// until makeResizable lifts it.
ToolWindow::ToolWindow(QWidget* mainWindow, const QString& title, QSize clientSize,
                       UserChannel* channel)
    : QWidget(nullptr, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow) {
    setWindowTitle(title);
    setFixedSize(clientSize);
    setAcceptDrops(true);
    if (channel) {
        channel_ = channel;
    } else {
        // The lookup defers to controlWidget, which is pure virtual here, so the channel must not
        // call it while this constructor runs.
        channel_ = new QtUserChannel(this, [this](ControlId id) { return controlWidget(id); });
    }
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->setValue(0);
}

ToolWindow::~ToolWindow() {
    // The run's thread stops and is joined before the widgets it posts to go.
    run_.reset();
}

void ToolWindow::makeSourceRow(const QString& pickerTitle, const QString& buttonText,
                               bool refuseRoot) {
    pickerTitle_ = pickerTitle;
    refuseRoot_ = refuseRoot;
    sourceField_ = new QLineEdit(this);
    // Read-only: the source changes only through chooseSource, from the picker, a drop or a direct
    // call.
    sourceField_->setReadOnly(true);
    sourceField_->setAccessibleName(QStringLiteral("源图片文件夹"));
    sourceButton_ = new QPushButton(buttonText, this);
    sourceButton_->setAccessibleName(QStringLiteral("选择源图片文件夹"));
    connect(sourceButton_, &QPushButton::clicked, this, &ToolWindow::pickSource);
}

void ToolWindow::openTool() {
    if (mainWindow_)
        mainWindow_->hide();
    if (sourceField_)
        sourceField_->clear();
    reloadOptions();
    // A minimised window is restored before show, raise and activate bring it to the front.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void ToolWindow::pickSource() {
    for (;;) {
        // Each round starts in the folder the field shows; an empty answer is a cancel and leaves
        // the source as it was.
        QString folder =
            QFileDialog::getExistingDirectory(this, pickerTitle_, sourceField_->text());
        if (folder.isEmpty())
            return;
        // The root is refused and the picker opens again.
        if (refuseRoot_ && refuseRootInToolPicker(*channel_, utf8(folder)))
            continue;
        chooseSource(folder);
        return;
    }
}

void ToolWindow::chooseSource(const QString& path) {
    // The field is set before sourceChosen, so the subclass can read the new path from it.
    sourceField_->setText(path);
    sourceChosen(path);
}

void ToolWindow::dropPaths(const QStringList& paths) {
    // Handled with the window on top, so the boxes are not hidden behind the
    // file manager the drop came from.
    raise();
    activateWindow();
    // Exactly one path, and it must be a folder; several paths, a file, or a non-local URL (which
    // gives an empty path) get the warning and nothing changes.
    if (paths.size() != 1 || !QFileInfo(paths.front()).isDir()) {
        channel_->showMessage(kOneFolderDropText, "提示", MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    const std::string path = utf8(paths.front());
    if (isRootFolder(path)) {
        channel_->showMessage(rootDropOnToolText(path), "提示", MessageIcon::Warning,
                              MessageButtons::Ok);
        return;
    }
    chooseSource(droppedFolder(paths.front()));
}

QString ToolWindow::droppedFolder(const QString& path) {
    QString folder = path;
    // Trailing slashes go but a lone slash stays: "/a/b//" gives "/a/b", while "/" stays "/".
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

void ToolWindow::makeResizable(int minimumWidth, int minimumHeight) {
    // Lifts the fixed size set in the constructor.
    setMinimumSize(minimumWidth, minimumHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Sized to most of the screen for when the user restores it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->availableGeometry().size();
        // Eight tenths of the available area but never under the minimum: a 1920 by 1040 area
        // gives 1536 by 832.
        resize(std::max(minimumWidth, area.width() * 8 / 10),
               std::max(minimumHeight, area.height() * 8 / 10));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ToolWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Drags are refused during a run, so the source cannot change under the worker, and only drags
    // carrying URLs are taken.
    if (!running_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ToolWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << url.toLocalFile();
    event->acceptProposedAction();
    dropPaths(paths);
}

bool ToolWindow::walkReady(ToolFilesOutcome walked) {
    // Any outcome but Ready stops the start; an over-long path also goes to exitAfterOverlongPath
    // first.
    if (walked == ToolFilesOutcome::PathTooLong)
        exitAfterOverlongPath();
    return walked == ToolFilesOutcome::Ready;
}

int ToolWindow::workerCount() const {
    // Zero, the default, or a negative count falls back to defaultWorkerCount.
    return workers_ > 0 ? workers_ : defaultWorkerCount();
}

bool ToolWindow::startRun(long total, RunWork work) {
    setInputsEnabled(false);
    // The range is at least 0 to 1: a total of 0 would make minimum equal maximum, which
    // QProgressBar shows as a busy bar rather than a value.
    progress_->setRange(0, static_cast<int>(std::max(1L, total)));
    progress_->setValue(0);
    running_ = true;
    stopAsked_ = false;
    // Paired with restoreOverrideCursor in finishRun or in the failure branch below, so each start
    // leaves no extra cursor on the stack.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The queued finish checks self, so a window deleted before the call arrives is not touched.
    QPointer<ToolWindow> self(this);
    // Shared so the worker's lambda keeps the progress object alive for the whole run.
    auto progress = std::make_shared<PostedProgress>(this, progress_, channel_);
    run_ = RunHandle::start([self, progress, work = std::move(work)](std::stop_token stop) {
        PictureRunOutcome outcome = work(*progress, std::move(stop));
        // Queued to qApp, so finishRun runs on the GUI thread, not on the worker.
        QMetaObject::invokeMethod(
            qApp,
            [self, outcome = std::move(outcome)] {
                if (self)
                    self->finishRun(outcome);
            },
            Qt::QueuedConnection);
    });
    // RunHandle::start gave no handle: the cursor and flag are undone before the error box, and
    // the program then exits, so the return below is only reached after a start.
    if (!run_) {
        QApplication::restoreOverrideCursor();
        running_ = false;
        channel_->showMessage(kStartThreadFailedText, "错误", MessageIcon::Error,
                              MessageButtons::Ok);
        // Without a worker the program cannot do what it is for.
        std::exit(-1);
    }
    // Emitted only after run_ and running_ are set, so listeners see running() true.
    emit runStarted();
    return true;
}

void ToolWindow::finishRun(const PictureRunOutcome& outcome) {
    // Reset first, so the close check and the next start see no run in progress.
    run_.reset();
    running_ = false;
    QApplication::restoreOverrideCursor();
    setInputsEnabled(true);
    // A failure text wins over a stop; stopAsked_ counts as a stop even when the work itself did
    // not report one.
    if (!outcome.failureText.empty()) {
        channel_->showMessage(outcome.failureText, "错误", MessageIcon::Error, MessageButtons::Ok);
    } else if (outcome.stoppedByUser || stopAsked_) {
        channel_->showMessage(kRunStoppedText, "提示", MessageIcon::Information,
                              MessageButtons::Ok);
        progress_->setValue(0);
        // Only the stopped branch goes back to the main window; afterRun runs before the hide, and
        // runEnded comes last.
        afterRun();
        stopAsked_ = false;
        backToMainWindow();
        emit runEnded();
        return;
    } else {
        // Filled to the maximum while the question is asked, then reset to 0 below.
        progress_->setValue(progress_->maximum());
        if (isMinimized())
            showNormal();
        const RunEnd end = runEnd();
        if (channel_->showMessage(utf8(end.question), "完成", MessageIcon::Question,
                                  MessageButtons::YesNo) == MessageAnswer::Yes)
            channel_->openFolder(utf8(end.folder));
    }
    progress_->setValue(0);
    afterRun();
    emit runEnded();
}

void ToolWindow::backToMainWindow() {
    // Balloon hints at this window's controls are closed before it hides.
    BalloonHints::instance().closeAll();
    hide();
    if (mainWindow_)
        mainWindow_->show();
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // Always ignored: the window is only hidden and kept for the next opening.
    event->ignore();
    if (!running_) {
        backToMainWindow();
        return;
    }
    // Restored so the question appears over a visible window.
    if (isMinimized())
        showNormal();
    if (channel_->showMessage(kCloseWhileRunningText, "询问", MessageIcon::Question,
                              MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    // The worker ends after the pictures in hand; its end hides the window.
    if (running_ && run_) {
        stopAsked_ = true;
        run_->requestStop();
    } else {
        backToMainWindow();
    }
}

}  // namespace rz
