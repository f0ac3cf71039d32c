/*
 * Builds the slice tool's window as a column of a source group, two division panels (horizontal
 * and vertical), an output group and a start row. Each panel's check box and radios call
 * updateDivision, which enables only the field of the chosen radio, and only while the box is
 * checked and the panel is enabled. reloadOptions fills the controls from stored SliceSettings,
 * and form reads them back into a SliceForm. start passes that form to checkStoreGather and then
 * to runJobs. setInputsEnabled locks the groups during a run and reapplies the division rules.
 */
#include "shell/slice_tool_window.h"
#include "shell/utf8_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "batch/batch_run.h"
#include "batch/folders.h"
#include "batch/path_rules.h"
#include "services/preferences_store.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// The validator accepts from none up to `digits` decimal digits, so the field may be left empty.
// For example, digits 3 gives the pattern \d{0,3}, a maximum length of 3 and a width of 44; any
// other count gets a width of 52.
QLineEdit* digitsField(QWidget* parent, int digits, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(digits);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), field));
    field->setFixedWidth(digits == 3 ? 44 : 52);
    field->setAccessibleName(name);
    return field;
}

}  // namespace

SliceToolWindow::SliceToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel)
    : ToolWindow(mainWindow, QStringLiteral("Vendaro图片批量切片工具"), QSize(601, 431), channel),
      store_(store) {
    // This is called before sourceField() and sourceButton() are placed in the source grid below.
    makeSourceRow(QStringLiteral("源图片文件夹："));
    auto* page = new QVBoxLayout(this);
    page->setSpacing(12);

    sourceGroup_ = new QGroupBox(QStringLiteral("源图片文件夹"), this);
    auto* source = new QGridLayout(sourceGroup_);
    source->addWidget(sourceField(), 0, 0, 1, 2);
    source->addWidget(sourceButton(), 0, 2);
    formats_ = new SourceFormatBoxes(sourceGroup_, kSliceSourceFormats);
    subfolders_ = new QCheckBox(QStringLiteral("同时处理所有子文件夹里的图片"), sourceGroup_);
    source->addWidget(formats_, 1, 0);
    source->addWidget(subfolders_, 1, 1, 1, 2);
    page->addWidget(sourceGroup_);

    auto* divisions = new QHBoxLayout;
    horizontal_ =
        makeDivision(QStringLiteral("水平划分为"), QStringLiteral("个纵向切片，均匀分隔"));
    vertical_ = makeDivision(QStringLiteral("垂直划分为"), QStringLiteral("个横向切片，均匀分隔"));
    divisions->addWidget(horizontal_.group);
    divisions->addWidget(vertical_.group);
    page->addLayout(divisions);

    outputGroup_ = new QGroupBox(QStringLiteral("处理后保存到"), this);
    auto* output = new QGridLayout(outputGroup_);
    outputField_ = new QLineEdit(outputGroup_);
    outputField_->setReadOnly(true);
    outputField_->setAccessibleName(QStringLiteral("处理后保存到"));
    outputButton_ = new QPushButton(QStringLiteral("选择..."), outputGroup_);
    outputButton_->setAccessibleName(QStringLiteral("选择保存的文件夹"));
    output->addWidget(outputField_, 0, 0, 1, 2);
    output->addWidget(outputButton_, 0, 2);
    auto* formatCaption = new QLabel(QStringLiteral("格式："), outputGroup_);
    outputFormat_ = new OutputFormatRow(outputGroup_);
    outputFormat_->formatList()->setAccessibleName(QStringLiteral("格式："));
    formatCaption->setBuddy(outputFormat_->formatList());
    output->addWidget(formatCaption, 1, 0);
    output->addWidget(outputFormat_, 1, 1, 1, 2);
    output->setColumnStretch(1, 1);
    page_ = new QCheckBox(QStringLiteral("生成HTML代码"), outputGroup_);
    output->addWidget(page_, 2, 0, 1, 3);
    page->addWidget(outputGroup_);

    auto* startRow = new QHBoxLayout;
    start_ = new QPushButton(QStringLiteral("开始处理"), this);
    startRow->addWidget(progressBar(), 1);
    startRow->addWidget(start_);
    page->addLayout(startRow);
    page->addStretch();

    // The dialog opens at the current output folder. An empty answer, such as from a cancelled
    // dialog, leaves the field as it was.
    connect(outputButton_, &QPushButton::clicked, this, [this] {
        QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("图片处理后保存到："), outputField_->text());
        if (!folder.isEmpty())
            outputField_->setText(folder);
    });
    connect(start_, &QPushButton::clicked, this, &SliceToolWindow::start);
    // This is only the starting state; reloadOptions sets it again from the stored savePage.
    page_->setChecked(true);
    // Passing false applies the starting enabled state without moving focus. Both boxes start
    // unchecked, so every radio and field starts disabled.
    updateDivision(horizontal_, false);
    updateDivision(vertical_, false);
}

// The Division is returned by value, and the lambdas below capture a copy of it. The copies hold
// the same widget pointers, so they act on the same controls. Both radios share one frame as
// parent, which makes them auto-exclusive in Qt, and by-count starts checked.
SliceToolWindow::Division SliceToolWindow::makeDivision(const QString& caption,
                                                        const QString& countText) {
    Division d;
    d.group = new QWidget(this);
    auto* column = new QVBoxLayout(d.group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The check box heads the direction's frame; while it is off the frame's
    // radios and fields are out of use. A hint about it points at the box itself.
    d.box = new QCheckBox(caption, d.group);
    column->addWidget(d.box, 0, Qt::AlignLeft);
    auto* frame = new QFrame(d.group);
    frame->setFrameShape(QFrame::StyledPanel);
    column->addWidget(frame);
    auto* grid = new QGridLayout(frame);
    d.byCount = new QRadioButton(frame);
    d.byCount->setAccessibleName(countText);
    d.count = digitsField(frame, 3, countText);
    d.byPixels = new QRadioButton(frame);
    d.byPixels->setAccessibleName(QStringLiteral("像素/切片"));
    d.pixels = digitsField(frame, 4, QStringLiteral("像素/切片"));
    auto* countLabel = new QLabel(countText, frame);
    countLabel->setBuddy(d.count);
    auto* pixelsLabel = new QLabel(QStringLiteral("像素/切片"), frame);
    pixelsLabel->setBuddy(d.pixels);
    grid->addWidget(d.byCount, 0, 0);
    grid->addWidget(d.count, 0, 1);
    grid->addWidget(countLabel, 0, 2);
    grid->addWidget(d.byPixels, 1, 0);
    grid->addWidget(d.pixels, 1, 1);
    grid->addWidget(pixelsLabel, 1, 2);
    grid->setColumnStretch(2, 1);
    d.byCount->setChecked(true);

    // toggled fires for programmatic setChecked changes as well as clicks. Passing true moves
    // focus to the active field whenever the box ends up checked.
    connect(d.box, &QCheckBox::toggled, this, [this, d] { updateDivision(d, true); });
    for (QRadioButton* radio : {d.byCount, d.byPixels})
        connect(radio, &QRadioButton::clicked, this, [this, d] { updateDivision(d, true); });
    return d;
}

void SliceToolWindow::updateDivision(const Division& d, bool focusField) {
    // isEnabled is false when the group or any ancestor is disabled, so a run started through
    // setInputsEnabled switches the panel off here too. For example, with the box checked and
    // by-pixels chosen, both radios and the pixels field are enabled and the count field is
    // disabled. Focus then goes to the pixels field.
    const bool on = d.box->isChecked() && d.group->isEnabled();
    d.byCount->setEnabled(on);
    d.byPixels->setEnabled(on);
    d.count->setEnabled(on && d.byCount->isChecked());
    d.pixels->setEnabled(on && d.byPixels->isChecked());
    if (on && focusField)
        (d.byPixels->isChecked() ? d.pixels : d.count)->setFocus();
}

void SliceToolWindow::reloadOptions() {
    const SliceSettings s = loadSliceSettings(store_);
    formats_->setBits(s.loadFormats);
    // The subfolder choice and the output folder are reset on every reload rather than restored
    // from the settings.
    subfolders_->setChecked(false);
    outputField_->clear();
    auto apply = [this](const Division& d, int on, bool byPixels, const std::string& count,
                        const std::string& pixels) {
        d.box->setChecked(on != 0);
        (byPixels ? d.byPixels : d.byCount)->setChecked(true);
        d.count->setText(qs(count));
        d.pixels->setText(qs(pixels));
        updateDivision(d, false);
    };
    apply(horizontal_, s.horizontal, s.horizontalUsesPixels(), s.horizontalCount,
          s.horizontalPixels);
    apply(vertical_, s.vertical, s.verticalUsesPixels(), s.verticalCount, s.verticalPixels);
    outputFormat_->setFormat(s.format);
    outputFormat_->setQuality(s.quality);
    outputFormat_->setKeepTransparency(s.keepTransparency != 0);
    outputFormat_->setPng8(s.png8 != 0);
    outputFormat_->setColours(s.colours);
    page_->setChecked(s.savePage != 0);
}

// Choosing a source always overwrites the output folder with the one derived from it, replacing
// any folder picked earlier.
void SliceToolWindow::sourceChosen(const QString& path) {
    outputField_->setText(qs(deriveOutputFolder(utf8(path))));
}

// Disabled fields are still read, so the count and pixels texts of an unused direction or radio
// are also stored. Both radio flags are recorded separately.
SliceForm SliceToolWindow::form() const {
    SliceForm f;
    SliceSettings& s = f.settings;
    s.loadFormats = formats_->bits();
    s.horizontal = horizontal_.box->isChecked() ? 1 : 0;
    s.horizontalByCount = horizontal_.byCount->isChecked() ? 1 : 0;
    s.horizontalCount = utf8(horizontal_.count->text());
    s.horizontalByPixels = horizontal_.byPixels->isChecked() ? 1 : 0;
    s.horizontalPixels = utf8(horizontal_.pixels->text());
    s.vertical = vertical_.box->isChecked() ? 1 : 0;
    s.verticalByCount = vertical_.byCount->isChecked() ? 1 : 0;
    s.verticalCount = utf8(vertical_.count->text());
    s.verticalByPixels = vertical_.byPixels->isChecked() ? 1 : 0;
    s.verticalPixels = utf8(vertical_.pixels->text());
    // Any choice other than JPG is recorded as "PNG".
    s.format = outputFormat_->toJpg() ? "JPG" : "PNG";
    s.quality = outputFormat_->quality();
    s.keepTransparency = outputFormat_->keepTransparency() ? 1 : 0;
    s.png8 = outputFormat_->png8() ? 1 : 0;
    // When PNG8 is off, 256 is stored whatever the colour control shows.
    s.colours = s.png8 ? outputFormat_->colours() : 256;
    s.savePage = page_->isChecked() ? 1 : 0;
    f.sourceFolder = utf8(sourceField()->text());
    f.outputFolder = utf8(outputField_->text());
    f.includeSubfolders = subfolders_->isChecked();
    return f;
}

// checkStoreGather receives three steps in this order: check the form, store its settings, gather
// the files. An empty result means no run starts.
void SliceToolWindow::start() {
    const SliceForm f = form();
    // The walk, the output folder and its mirrored subfolders are made before
    // the worker starts.
    std::optional<std::vector<ToolFile>> files = checkStoreGather(
        [&] { return checkSliceStart(f, channel()); },
        [&] { storeSliceSettings(store_, f.settings); },
        [&](std::vector<ToolFile>& found) { return gatherSliceFiles(f, channel(), {}, found); });
    if (!files)
        return;
    // This keeps the output folder of the run being started for runEnd.
    runOutput_ = qs(f.outputFolder);
    // The job lambda holds its own copy of the settings, so the workers never read the widgets;
    // the stop token is passed through to runSlicePictures.
    runJobs(std::move(*files),
            [settings = f.settings](const std::vector<ToolFile>& jobs, int workers,
                                    ToolProgress& progress, std::stop_token stop) {
                return runSlicePictures(jobs, settings, workers, progress, std::move(stop));
            });
}

// In Qt, disabling a group disables its children, but a child disabled explicitly stays disabled
// when its parent is re-enabled. The updateDivision calls below therefore recompute each radio and
// field after the groups change.
void SliceToolWindow::setInputsEnabled(bool enabled) {
    for (QWidget* group : std::initializer_list<QWidget*>{sourceGroup_, horizontal_.group,
                                                          vertical_.group, outputGroup_})
        group->setEnabled(enabled);
    start_->setEnabled(enabled);
    updateDivision(horizontal_, false);
    updateDivision(vertical_, false);
}

// Maps an id to its widget; an id outside the listed cases returns nullptr.
QWidget* SliceToolWindow::controlWidget(ControlId id) const {
    switch (static_cast<SliceControl>(id)) {
        case SliceControl::SourceButton:
            return sourceButton();
        case SliceControl::JpgBox:
            return formats_->box("jpg");
        case SliceControl::HorizontalBox:
            return horizontal_.box;
        case SliceControl::VerticalBox:
            return vertical_.box;
        case SliceControl::HorizontalCountField:
            return horizontal_.count;
        case SliceControl::HorizontalPixelsField:
            return horizontal_.pixels;
        case SliceControl::VerticalCountField:
            return vertical_.count;
        case SliceControl::VerticalPixelsField:
            return vertical_.pixels;
    }
    return nullptr;
}

// Pairs the finished-run question with the output folder that the last start recorded.
ToolWindow::RunEnd SliceToolWindow::runEnd() const {
    return {QString::fromUtf8(kToolDoneQuestion), runOutput_};
}

}  // namespace rz
