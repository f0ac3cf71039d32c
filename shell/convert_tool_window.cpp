/*
 * Builds the format conversion tool's window on the ToolWindow base: a source group (the base's
 * folder row, format boxes, subfolder box) and an output group (folder, target format row,
 * keep-extension box, progress bar and start button). reloadOptions fills the controls from the
 * stored ConvertOptions, and form reads them back into a ConvertForm. start checks, stores and
 * gathers through checkStoreGather, then hands the files to runJobs with a worker lambda that
 * calls runConvertPictures. The base calls the protected overrides to switch inputs, find a
 * control by id and learn what to ask once a run ends.
 */
#include "shell/convert_tool_window.h"
#include "shell/utf8_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "batch/batch_run.h"
#include "batch/folders.h"
#include "batch/path_rules.h"
#include "services/preferences_store.h"

namespace rz {
ConvertToolWindow::ConvertToolWindow(QWidget* mainWindow, PreferencesStore& store,
                                     UserChannel* channel)
    : ToolWindow(mainWindow, QStringLiteral("Vendaro图片批量格式转换工具"), QSize(671, 339),
                 channel),
      store_(store) {
    // makeSourceRow comes first so that sourceField and sourceButton exist when the source grid
    // places them.
    makeSourceRow(QStringLiteral("源图片文件夹："));
    auto* page = new QVBoxLayout(this);

    sourceGroup_ = new QGroupBox(QStringLiteral("源图片文件夹"), this);
    auto* source = new QGridLayout(sourceGroup_);
    source->addWidget(sourceField(), 0, 0, 1, 2);
    source->addWidget(sourceButton(), 0, 2);
    formatsLabel_ = new QLabel(QStringLiteral("原格式："), sourceGroup_);
    formats_ = new SourceFormatBoxes(sourceGroup_);
    source->addWidget(formatsLabel_, 1, 0);
    source->addWidget(formats_, 1, 1, 1, 2);
    subfolders_ = new QCheckBox(QStringLiteral("同时处理所有子文件夹里的图片"), sourceGroup_);
    source->addWidget(subfolders_, 2, 0, 1, 3);
    page->addWidget(sourceGroup_);

    outputGroup_ = new QGroupBox(QStringLiteral("格式转换后保存到"), this);
    auto* output = new QGridLayout(outputGroup_);
    outputField_ = new QLineEdit(outputGroup_);
    outputField_->setReadOnly(true);
    outputField_->setAccessibleName(QStringLiteral("格式转换后保存到"));
    outputButton_ = new QPushButton(QStringLiteral("选择..."), outputGroup_);
    outputButton_->setAccessibleName(QStringLiteral("选择保存的文件夹"));
    output->addWidget(outputField_, 0, 0, 1, 2);
    output->addWidget(outputButton_, 0, 2);
    auto* formatCaption = new QLabel(QStringLiteral("格式转换为："), outputGroup_);
    outputFormat_ = new OutputFormatRow(outputGroup_);
    formatCaption->setBuddy(outputFormat_->formatList());
    output->addWidget(formatCaption, 1, 0);
    output->addWidget(outputFormat_, 1, 1, 1, 2);
    keepExtension_ = new QCheckBox(outputGroup_);
    output->addWidget(keepExtension_, 2, 0, 1, 3);
    start_ = new QPushButton(QStringLiteral("开始转换"), outputGroup_);
    output->addWidget(progressBar(), 3, 0, 1, 2);
    output->addWidget(start_, 3, 2);
    page->addWidget(outputGroup_);

    // The keep-extension caption depends on the chosen output format, so it is rebuilt from a
    // ConvertOptions holding only that format, once now and again on each format change.
    auto updateKeepText = [this] {
        ConvertOptions options;
        options.format = outputFormat_->toJpg() ? "JPG" : "PNG";
        keepExtension_->setText(qs(keepExtensionText(options)));
    };
    connect(outputFormat_, &OutputFormatRow::formatChanged, this, updateKeepText);
    updateKeepText();
    connect(outputButton_, &QPushButton::clicked, this, [this] {
        QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("图片处理后保存到："), outputField_->text());
        // An empty result means the dialog was cancelled, and the previous folder stays.
        if (!folder.isEmpty())
            outputField_->setText(folder);
    });
    connect(start_, &QPushButton::clicked, this, &ConvertToolWindow::start);
}

void ConvertToolWindow::reloadOptions() {
    ConvertOptions options = loadConvertOptions(store_);
    formats_->setBits(options.loadFormats);
    // The subfolder box and the output folder are not taken from the store: each load starts with
    // them cleared.
    subfolders_->setChecked(false);
    outputField_->clear();
    outputFormat_->setFormat(options.format);
    outputFormat_->setQuality(options.quality);
    outputFormat_->setKeepTransparency(options.keepTransparency != 0);
    outputFormat_->setPng8(options.png8 != 0);
    outputFormat_->setColours(options.colours);
    keepExtension_->setChecked(options.keepExtension != 0);
}

void ConvertToolWindow::sourceChosen(const QString& path) {
    outputField_->setText(qs(deriveOutputFolder(utf8(path), true)));
}

ConvertForm ConvertToolWindow::form() const {
    ConvertForm f;
    f.sourceFolder = utf8(sourceField()->text());
    f.outputFolder = utf8(outputField_->text());
    f.includeSubfolders = subfolders_->isChecked();
    f.options.loadFormats = formats_->bits();
    f.options.format = outputFormat_->toJpg() ? "JPG" : "PNG";
    f.options.quality = outputFormat_->quality();
    f.options.keepTransparency = outputFormat_->keepTransparency() ? 1 : 0;
    f.options.png8 = outputFormat_->png8() ? 1 : 0;
    // The colour count is read from the row only when PNG-8 is ticked; otherwise 256 is stored.
    f.options.colours = f.options.png8 ? outputFormat_->colours() : 256;
    f.options.keepExtension = keepExtension_->isChecked() ? 1 : 0;
    return f;
}

void ConvertToolWindow::start() {
    const ConvertForm f = form();
    // The walk and the mirrored folders are made before the worker starts.
    std::optional<std::vector<ToolFile>> files = checkStoreGather(
        [&] { return checkConvertStart(f, channel()); },
        [&] { storeConvertOptions(store_, f.options); },
        [&](std::vector<ToolFile>& found) { return gatherConvertFiles(f, channel(), {}, found); });
    // An empty optional stops here without starting a run; runOutput_ then keeps the previous
    // run's folder.
    if (!files)
        return;
    // Kept for runEnd, so the end-of-run question names the folder this run wrote to, even if the
    // field changes later.
    runOutput_ = qs(f.outputFolder);
    // The lambda captures a copy of the options, so the worker never reads the widgets.
    runJobs(std::move(*files), [options = f.options](const std::vector<ToolFile>& jobs, int workers,
                                                     ToolProgress& progress, std::stop_token stop) {
        return runConvertPictures(jobs, options, workers, progress, std::move(stop));
    });
}

void ConvertToolWindow::setInputsEnabled(bool enabled) {
    sourceGroup_->setEnabled(enabled);
    // The group itself stays enabled, because disabling it would also grey out the progress bar it
    // holds; its inputs are switched one by one below.
    outputGroup_->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{outputField_, outputButton_, outputFormat_,
                                                      keepExtension_, start_})
        w->setEnabled(enabled);
}

QWidget* ConvertToolWindow::controlWidget(ControlId id) const {
    switch (static_cast<ConvertControl>(id)) {
        case ConvertControl::SourceButton:
            return sourceButton();
        case ConvertControl::SourceFormatsLabel:
            return formatsLabel_;
    }
    // Ids this window does not map return null.
    return nullptr;
}

ToolWindow::RunEnd ConvertToolWindow::runEnd() const {
    return {qs(kConvertDoneQuestion), runOutput_};
}

}  // namespace rz
