/*
 * Builds the PNG batch tool window under a painted banner, with a source folder row and subfolder
 * option, an optional resize row, and a save row that either writes to an output folder or
 * overwrites the originals, plus transparency, PNG-8 and palette size. reloadOptions fills the
 * controls from stored settings, form reads them back into a PngToolForm, and start checks that
 * form, stores its settings, gathers files and hands them to runJobs. The two save radios are kept
 * exclusive by hand, and rememberedOutput_ holds the output folder derived from the source or
 * picked by dialog.
 */
#include "shell/png_tool_window.h"
#include "shell/utf8_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "batch/batch_run.h"
#include "batch/folders.h"
#include "batch/path_rules.h"
#include "services/preferences_store.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

constexpr const char* kSlogan = "转换成PNG-8格式，让PNG图片变的更小!";

// The banner: our own artwork, a strip of ever fewer colour squares with the
// slogan across it.
class PngBanner : public QWidget {
public:
    explicit PngBanner(QWidget* parent) : QWidget(parent) {
        setFixedSize(600, 100);
        setAccessibleName(QString::fromUtf8(kSlogan));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient sky(0, 0, width(), 0);
        sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
        sky.setColorAt(1, QColor(0x3a, 0x9b, 0xd9));
        p.fillRect(rect(), sky);
        // Squares that lose colours from left to right, as a palette does.
        for (int i = 0; i < 8; ++i) {
            const int levels = 8 - i;
            for (int row = 0; row < 3; ++row) {
                // Column i has levels = 8 - i. For i = 0 the three rows get 255*0/7 = 0, 255*1/7 =
                // 36 and 255*2/7 = 72. For i = 7, levels is 1, (row+7)%1 is 0 and std::max keeps
                // the divisor at 1, so every row is 0.
                const int shade = 255 * ((row + i) % levels) / std::max(1, levels - 1);
                // Squares are 14 by 18 with an 18-pixel column step, so the last column ends at x
                // = 20+7*18+14 = 160, clear of the slogan, which starts at x = 175.
                p.fillRect(20 + i * 18, 18 + row * 22, 14, 18,
                           QColor(255, shade, 64 + shade / 2, 220));
            }
        }
        QFont font = p.font();
        font.setPointSize(17);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(175, 0, width() - 185, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(kSlogan));
    }
};

}  // namespace

PngToolWindow::PngToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel)
    : ToolWindow(mainWindow, QStringLiteral("VendaroPNG图片批量处理工具"), QSize(600, 478),
                 channel),
      store_(store) {
    makeSourceRow(QStringLiteral("源图片文件夹："));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 8);
    banner_ = new PngBanner(this);
    page->addWidget(banner_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    page->addLayout(body);

    sourceGroup_ = new QGroupBox(QStringLiteral("源图片文件夹"), this);
    auto* source = new QGridLayout(sourceGroup_);
    source->addWidget(sourceField(), 0, 0);
    source->addWidget(sourceButton(), 0, 1);
    subfolders_ = new QCheckBox(QStringLiteral("同时处理所有子文件夹里的图片"), sourceGroup_);
    source->addWidget(subfolders_, 1, 0, 1, 2);
    body->addWidget(sourceGroup_);

    resizeGroup_ = new QGroupBox(QStringLiteral("图片缩放"), this);
    auto* resize = new QHBoxLayout(resizeGroup_);
    resize_ = new QCheckBox(resizeGroup_);
    resize_->setAccessibleName(QStringLiteral("图片缩放"));
    mode_ = new QComboBox(resizeGroup_);
    mode_->addItems(
        {QStringLiteral("图片缩小"), QStringLiteral("图片放大"), QStringLiteral("图片缩放")});
    mode_->setAccessibleName(QStringLiteral("缩放方式"));
    side_ = new QComboBox(resizeGroup_);
    side_->addItems({QStringLiteral("图片宽："), QStringLiteral("图片高：")});
    side_->setAccessibleName(QStringLiteral("图片宽或高"));
    target_ = new QLineEdit(resizeGroup_);
    target_->setMaxLength(4);
    // The length and the validator keep the typed value between 0 and 9999; an empty field reads
    // as 0 through toInt in form.
    target_->setValidator(new QIntValidator(0, 9999, target_));
    target_->setFixedWidth(60);
    target_->setAccessibleName(QStringLiteral("像素"));
    keepRatio_ = new QCheckBox(resizeGroup_);
    help_ = new QPushButton(QStringLiteral("?"), resizeGroup_);
    help_->setAccessibleName(QStringLiteral("缩放说明"));
    help_->setFixedWidth(28);
    for (QWidget* w :
         std::initializer_list<QWidget*>{resize_, mode_, side_, target_, keepRatio_, help_})
        resize->addWidget(w);
    resize->addStretch();
    body->addWidget(resizeGroup_);

    saveGroup_ = new QGroupBox(this);
    auto* save = new QGridLayout(saveGroup_);
    saveToFolder_ = new QRadioButton(QStringLiteral("处理后保存到"), saveGroup_);
    overwrite_ = new QRadioButton(QStringLiteral("直接覆盖原图"), saveGroup_);
    // Both may be unticked (after a run), which a button group would not allow.
    saveToFolder_->setAutoExclusive(false);
    overwrite_->setAutoExclusive(false);
    outputField_ = new QLineEdit(saveGroup_);
    outputField_->setReadOnly(true);
    outputField_->setAccessibleName(QStringLiteral("处理后保存到的文件夹"));
    outputButton_ = new QPushButton(QStringLiteral("选择..."), saveGroup_);
    outputButton_->setAccessibleName(QStringLiteral("选择保存的文件夹"));
    save->addWidget(saveToFolder_, 0, 0);
    save->addWidget(overwrite_, 0, 1);
    save->addWidget(outputField_, 1, 0, 1, 2);
    save->addWidget(outputButton_, 1, 2);
    transparent_ = new QCheckBox(QStringLiteral("透明度"), saveGroup_);
    png8_ = new QCheckBox(QStringLiteral("PNG-8"), saveGroup_);
    coloursCaption_ = new QLabel(QStringLiteral("颜色："), saveGroup_);
    colours_ = new QComboBox(saveGroup_);
    colours_->setAccessibleName(QStringLiteral("颜色："));
    coloursCaption_->setBuddy(colours_);
    fillColourList(colours_);
    // The list starts at 256 here; reloadOptions later sets it from the stored settings.
    setColourListValue(colours_, 256);
    auto* formatRow = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{transparent_, png8_, coloursCaption_, colours_})
        formatRow->addWidget(w);
    formatRow->addStretch();
    save->addLayout(formatRow, 2, 0, 1, 3);
    body->addWidget(saveGroup_);

    auto* startRow = new QHBoxLayout;
    start_ = new QPushButton(QStringLiteral("开始处理"), this);
    startRow->addWidget(progressBar());
    startRow->addWidget(start_);
    body->addLayout(startRow);
    page->addStretch();

    // The png8 toggled handler is connected only below, so these calls do not run it; the caption
    // and list stay at their default visibility until reloadOptions sets it.
    transparent_->setChecked(true);
    png8_->setChecked(true);

    // Ticking resize enables its row and moves the focus to the length. Unticking only disables
    // the row.
    connect(resize_, &QCheckBox::toggled, this, [this](bool on) {
        updateResizeControls();
        if (on)
            target_->setFocus();
    });
    auto choiceMade = [this] {
        updateResizeControls();
        target_->setFocus();
    };
    // activated fires only on a user's choice, so setCurrentIndex in reloadOptions moves no focus.
    // The keep-ratio label follows the new mode and side.
    connect(mode_, &QComboBox::activated, this, choiceMade);
    connect(side_, &QComboBox::activated, this, choiceMade);
    connect(help_, &QPushButton::clicked, this, [this] {
        this->channel().showMessage(kPngResizeHelpText, "提示", MessageIcon::Information,
                                    MessageButtons::Ok);
    });
    connect(png8_, &QCheckBox::toggled, this, [this](bool on) {
        coloursCaption_->setVisible(on);
        colours_->setVisible(on);
    });
    connect(saveToFolder_, &QRadioButton::clicked, this, [this] { chooseSaveToFolder(); });
    connect(overwrite_, &QRadioButton::clicked, this, [this] { chooseOverwrite(); });
    // A picked folder becomes the remembered output and switches to saving into a folder.
    // Cancelling the dialog leaves the field and radios untouched.
    connect(outputButton_, &QPushButton::clicked, this, [this] {
        QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("图片处理后保存到："), outputField_->text());
        if (folder.isEmpty())
            return;
        outputField_->setText(folder);
        rememberedOutput_ = folder;
        if (!saveToFolder_->isChecked())
            chooseSaveToFolder();
    });
    connect(start_, &QPushButton::clicked, this, &PngToolWindow::start);
    updateResizeControls();
}

void PngToolWindow::updateResizeControls() {
    const bool on = resize_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{mode_, side_, target_, keepRatio_})
        w->setEnabled(on && start_->isEnabled());
    keepRatio_->setText(
        QString::fromUtf8(pngKeepRatioLabel(mode_->currentIndex(), side_->currentIndex())));
}

void PngToolWindow::chooseSaveToFolder() {
    saveToFolder_->setChecked(true);
    overwrite_->setChecked(false);
    outputField_->setEnabled(true);
    outputButton_->setEnabled(true);
    // The folder is derived from the source only when none is remembered and a source is set;
    // otherwise the remembered folder, possibly empty, goes into the field.
    if (rememberedOutput_.isEmpty() && !sourceField()->text().isEmpty())
        rememberedOutput_ = qs(deriveOutputFolder(utf8(sourceField()->text())));
    outputField_->setText(rememberedOutput_);
}

void PngToolWindow::chooseOverwrite() {
    // The question is asked only while the output row is in use; once it is
    // given up, ticking the radio again changes nothing.
    if (!outputButton_->isEnabled()) {
        overwrite_->setChecked(true);
        saveToFolder_->setChecked(false);
        return;
    }
    const MessageAnswer answer = channel().showMessage(
        "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要覆盖原图吗？", "注意",
        MessageIcon::Warning, MessageButtons::OkCancel);
    // Declining the warning falls back to saving into a folder, which also puts the remembered
    // output back in the field.
    if (answer != MessageAnswer::Ok) {
        overwrite_->setChecked(false);
        chooseSaveToFolder();
        return;
    }
    overwrite_->setChecked(true);
    saveToFolder_->setChecked(false);
    // Overwrite empties and disables the output row but keeps rememberedOutput_, so switching back
    // restores it.
    outputField_->clear();
    outputField_->setEnabled(false);
    outputButton_->setEnabled(false);
}

void PngToolWindow::reloadOptions() {
    PngToolSettings settings = loadPngToolSettings(store_);
    // Subfolders and the remembered output are not stored, so they are reset on each reload. The
    // save choice always comes back as saving into a folder, with an empty field.
    subfolders_->setChecked(false);
    rememberedOutput_.clear();
    resize_->setChecked(settings.resize != 0);
    mode_->setCurrentIndex(settings.resizeMode);
    side_->setCurrentIndex(settings.resizeSide);
    // A stored length of 0 or less shows as an empty field.
    target_->setText(settings.targetLength > 0 ? QString::number(settings.targetLength)
                                               : QString());
    keepRatio_->setChecked(settings.keepRatio != 0);
    transparent_->setChecked(settings.keepTransparency != 0);
    png8_->setChecked(settings.png8 != 0);
    coloursCaption_->setVisible(settings.png8 != 0);
    colours_->setVisible(settings.png8 != 0);
    setColourListValue(colours_, settings.colours);
    overwrite_->setChecked(false);
    saveToFolder_->setChecked(true);
    outputField_->setEnabled(true);
    outputButton_->setEnabled(true);
    outputField_->clear();
    updateResizeControls();
}

void PngToolWindow::sourceChosen(const QString& path) {
    // A new source replaces the remembered output even when it was picked by dialog, but the field
    // shows the new folder only while overwrite is not ticked.
    rememberedOutput_ = qs(deriveOutputFolder(utf8(path)));
    if (!overwrite_->isChecked())
        outputField_->setText(rememberedOutput_);
}

PngToolForm PngToolWindow::form() const {
    PngToolForm f;
    f.sourceFolder = utf8(sourceField()->text());
    f.includeSubfolders = subfolders_->isChecked();
    f.targetLengthText = utf8(target_->text());
    f.saveToFolder = saveToFolder_->isChecked();
    f.overwrite = overwrite_->isChecked();
    f.outputFolder = utf8(outputField_->text());
    f.settings.resize = resize_->isChecked() ? 1 : 0;
    f.settings.resizeMode = mode_->currentIndex();
    f.settings.resizeSide = side_->currentIndex();
    // Empty or unparsable text gives 0 here; the raw text goes along as well in targetLengthText.
    f.settings.targetLength = target_->text().toInt();
    f.settings.keepRatio = keepRatio_->isChecked() ? 1 : 0;
    f.settings.keepTransparency = transparent_->isChecked() ? 1 : 0;
    f.settings.png8 = png8_->isChecked() ? 1 : 0;
    // Without PNG-8 the colour count is sent as 256, whatever the list shows.
    f.settings.colours = f.settings.png8 ? colourListValue(colours_) : 256;
    return f;
}

void PngToolWindow::start() {
    const PngToolForm f = form();
    // checkStoreGather is given three steps: checking the form, storing its settings and gathering
    // the files. No value back means no run is started.
    std::optional<std::vector<ToolFile>> files = checkStoreGather(
        [&] { return checkPngStart(f, channel()); },
        [&] { storePngToolSettings(store_, f.settings); },
        [&](std::vector<ToolFile>& found) { return gatherPngFiles(f, channel(), {}, found); });
    if (!files)
        return;
    // The folder the run writes into is kept for runEnd: the source folder when overwriting, else
    // the output folder.
    runOverwrote_ = f.overwrite;
    runFolder_ = qs(f.overwrite ? f.sourceFolder : f.outputFolder);
    runJobs(std::move(*files),
            [settings = pngRunSettings(f)](const std::vector<ToolFile>& jobs, int workers,
                                           ToolProgress& progress, std::stop_token stop) {
                return runPngPictures(jobs, settings, workers, progress, std::move(stop));
            });
}

void PngToolWindow::setInputsEnabled(bool enabled) {
    sourceGroup_->setEnabled(enabled);
    resizeGroup_->setEnabled(enabled);
    saveGroup_->setEnabled(enabled);
    start_->setEnabled(enabled);
    // This runs last because it reads the enabled state of start_ that was just set.
    updateResizeControls();
}

QWidget* PngToolWindow::controlWidget(ControlId id) const {
    // Only three controls have ids here; any other id gives nullptr.
    switch (static_cast<PngControl>(id)) {
        case PngControl::SourceButton:
            return sourceButton();
        case PngControl::TargetLength:
            return target_;
        case PngControl::SaveToFolderRadio:
            return saveToFolder_;
    }
    return nullptr;
}

ToolWindow::RunEnd PngToolWindow::runEnd() const {
    return {qs(kToolDoneQuestion), runFolder_};
}

void PngToolWindow::afterRun() {
    // Both radios end unticked, which auto-exclusive radios would not allow, and the output row is
    // enabled again. After an overwrite run, the remembered output is dropped so that the next
    // choice derives it again from the source.
    saveToFolder_->setChecked(false);
    overwrite_->setChecked(false);
    outputField_->setEnabled(true);
    outputButton_->setEnabled(true);
    if (runOverwrote_)
        rememberedOutput_.clear();
}

}  // namespace rz
