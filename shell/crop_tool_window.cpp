/*
 * Builds the crop tool's resizable window: a preview pane on the left, a scrolling panel of
 * source, crop-rule and save groups on the right, and a three-part status bar below, with the
 * CropPreviewController made last. Controls that change the result emit cropSettingsChanged, which
 * the controller turns into a new preview; the numeric fields emit it only when a changed text is
 * left or confirmed. reloadOptions copies the stored CropSettings into the controls, and form
 * reads them back, with kFieldTexts pairing each entry of fields_ with its settings member by
 * position. start checks and gathers, stores the settings and hands the jobs to runJobs; the
 * ToolWindow base calls the other overrides around a run.
 */
#include "shell/crop_tool_window.h"

#include <algorithm>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include "batch/batch_run.h"
#include "batch/folders.h"
#include "batch/path_rules.h"
#include "services/preferences_store.h"
#include "shell/crop_preview.h"
#include "shell/picture_canvas.h"
#include "shell/utf8_text.h"
#include "tools/crop/crop_settings.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// The settings behind the numeric fields, in the fields' fixed order (the
// order Tab follows).
using S = CropSettings;
// makeRuleGroup creates the fields in exactly this order: fixed, percent and ratio width and
// height, then the pixel and percent margins as left, right, top, bottom. fields_[i] therefore
// belongs to kFieldTexts[i] in form, reloadOptions and fieldFor.
constexpr std::string S::*kFieldTexts[] = {
    &S::fixedWidth,  &S::fixedHeight,  &S::percentWidth, &S::percentHeight, &S::ratioWidth,
    &S::ratioHeight, &S::pixelLeft,    &S::pixelRight,   &S::pixelTop,      &S::pixelBottom,
    &S::percentLeft, &S::percentRight, &S::percentTop,   &S::percentBottom};

// Width of the scrolling control panel and of the smallest window; the preview pane gets what is
// left.
constexpr int kPanelWidth = 400;
constexpr int kMinimumWidth = 600;

constexpr const char* kPreviewHelpText =
    "图片裁剪预览时，最多会从【源图片文件夹】中加载 32 张图片。\n\n"
    "可以按键盘方向键来切换图片，查看不同的图片裁剪效果。\n\n"
    "提示：如果按方向键不能切换图片，请先用鼠标点击一下图片预览区。\n\n"
    "注意：如果勾选了【PNG-8】选项，生成预览图片将需要更多的时间。";

// The picker's filters. Names on this system's disks match case by case, so
// each pattern is offered in both cases; the label stays the one users know.
QWidget* rowOf(QWidget* parent, std::initializer_list<QWidget*> widgets, bool stretch = true) {
    // Lays the widgets side by side without margins. A trailing stretch packs them to the left;
    // without it, they share the row's width.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    if (stretch)
        layout->addStretch();
    return row;
}

// Radios that may both be unticked (the save pair after a run), which a
// button group would not allow; they are kept exclusive by hand.
QRadioButton* looseRadio(const QString& text, QWidget* parent) {
    // Auto-exclusivity is off, so chooseSaveToFolder, chooseOverwrite and afterRun set both radios
    // themselves.
    auto* radio = new QRadioButton(text, parent);
    radio->setAutoExclusive(false);
    return radio;
}

}  // namespace

CropToolWindow::CropToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel)
    : ToolWindow(mainWindow, QStringLiteral("Vendaro图片批量裁剪工具"), QSize(kMinimumWidth, 500),
                 channel),
      store_(store) {
    // The folder picker of this tool takes the root too.
    makeSourceRow(QStringLiteral("源图片文件夹："), QStringLiteral("选择"), false);
    makeResizable(kMinimumWidth, 480);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    page->addLayout(body, 1);

    // The preview pane: the kept part of one picture, lit on the darkened rest.
    previewArea_ = new PictureCanvas(this);
    previewArea_->setAccessibleName(QStringLiteral("效果预览"));
    // It takes the focus after a source is chosen, for the arrow keys.
    previewArea_->setFocusPolicy(Qt::StrongFocus);
    // With the 400-pixel panel, the pane keeps at least 600 − 400 − 20 = 180 pixels.
    previewArea_->setMinimumWidth(kMinimumWidth - kPanelWidth - 20);
    body->addWidget(previewArea_, 1);

    // The panel scrolls when the screen is lower than its controls.
    auto* scroller = new QScrollArea(this);
    scroller->setFixedWidth(kPanelWidth);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFrameShape(QFrame::NoFrame);
    panel_ = new QWidget(scroller);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(8, 8, 8, 8);
    column->addWidget(makeSourceGroup());
    column->addWidget(makeRuleGroup());
    column->addWidget(makeSaveGroup());
    start_ = new QPushButton(QStringLiteral("开始裁剪"), panel_);
    column->addWidget(rowOf(panel_, {progressBar(), start_}, false));
    auto* help = new QLabel(QStringLiteral("<a href=\"#\">预览说明</a>"), panel_);
    help->setAccessibleName(QStringLiteral("预览说明"));
    help->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    column->addWidget(rowOf(panel_, {help}));
    column->addStretch();
    scroller->setWidget(panel_);
    body->addWidget(scroller);

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(true);
    // Part 0 takes the ready text or the original size, part 1 the cropped size and part 2 the
    // path. Part 2 gets stretch 2, twice the share of each other part.
    for (int i = 0; i < 3; ++i) {
        statusParts_[i] = new QLabel(status_);
        status_->addWidget(statusParts_[i], i == 2 ? 2 : 1);
    }
    page->addWidget(status_);
    resetStatus();
    // Made after the panel and status bar, since the controller takes previewPane and connects to
    // cropSettingsChanged in its constructor.
    preview_ = new CropPreviewController(*this);

    connect(help, &QLabel::linkActivated, this, [this] {
        this->channel().showMessage(kPreviewHelpText, "关于裁剪预览", MessageIcon::Information,
                                    MessageButtons::Ok);
    });
    connect(start_, &QPushButton::clicked, this, &CropToolWindow::start);

    // The save radios start with saving to a folder, and the visible rows are matched to the
    // current choices.
    saveToFolder_->setChecked(true);
    showSourceType();
    showRuleFields();
    showSaveRows();
}

QWidget* CropToolWindow::makeSourceGroup() {
    auto* group = new QGroupBox(QStringLiteral("源图片"), panel_);
    auto* column = new QVBoxLayout(group);
    folderSource_ = new QRadioButton(QStringLiteral("选择文件夹"), group);
    listSource_ = new QRadioButton(QStringLiteral("选择图片"), group);
    auto* types = new QButtonGroup(group);
    // Unlike the save pair, the two source radios stay exclusive through this group.
    types->addButton(folderSource_, 0);
    types->addButton(listSource_, 1);
    folderSource_->setChecked(true);
    column->addWidget(rowOf(group, {folderSource_, listSource_}));

    folderRow_ = new QWidget(group);
    auto* folder = new QVBoxLayout(folderRow_);
    folder->setContentsMargins(0, 0, 0, 0);
    folder->addWidget(rowOf(folderRow_, {sourceField(), sourceButton()}, false));
    formats_ = new SourceFormatBoxes(folderRow_, kCropSourceFormats);
    folder->addWidget(formats_);
    subfolders_ = new QCheckBox(QStringLiteral("同时处理所有子文件夹里的图片"), folderRow_);
    folder->addWidget(subfolders_);
    column->addWidget(folderRow_);

    listRow_ = new QWidget(group);
    auto* listLayout = new QHBoxLayout(listRow_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(listRow_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAccessibleName(QStringLiteral("源图片列表"));
    list_->setMinimumHeight(120);
    // The filter lets the Delete key remove the selected entries (see eventFilter).
    list_->installEventFilter(this);
    listLayout->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    add_ = new QPushButton(QStringLiteral("添加"), listRow_);
    remove_ = new QPushButton(QStringLiteral("删除"), listRow_);
    clear_ = new QPushButton(QStringLiteral("清空"), listRow_);
    for (QPushButton* b : {add_, remove_, clear_})
        buttons->addWidget(b);
    buttons->addStretch();
    listLayout->addLayout(buttons);
    column->addWidget(listRow_);

    connect(types, &QButtonGroup::idClicked, this, [this] {
        showSourceType();
        emit cropSettingsChanged();
    });
    // Each format box changes the folder walk, so toggling one asks for a new preview.
    for (std::string_view name : {"jpg", "png", "gif", "bmp"})
        connect(formats_->box(name), &QCheckBox::toggled, this,
                &CropToolWindow::cropSettingsChanged);
    connect(subfolders_, &QCheckBox::toggled, this, &CropToolWindow::cropSettingsChanged);
    connect(add_, &QPushButton::clicked, this, &CropToolWindow::pickPictures);
    connect(remove_, &QPushButton::clicked, this, &CropToolWindow::removeSelectedPictures);
    connect(clear_, &QPushButton::clicked, this, [this] {
        list_->clear();
        // pictures_ mirrors the list widget row by row, so both are cleared together.
        pictures_.clear();
        updateListButtons();
        emit cropSettingsChanged();
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, &CropToolWindow::updateListButtons);
    return group;
}

QLineEdit* CropToolWindow::makeField(int maxLength, const QString& caption) {
    auto* field = new QLineEdit(panel_);
    field->setMaxLength(maxLength);
    // Only digits can be typed, at most maxLength of them: 4 for the pixel and ratio fields and 3
    // for percentages, which also picks the width 56 or 46.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setFixedWidth(maxLength == 4 ? 56 : 46);
    field->setAccessibleName(caption);
    // Filtered for the focus and Tab handling in eventFilter; fields_ keeps creation order, which
    // kFieldTexts relies on.
    field->installEventFilter(this);
    fields_.push_back(field);
    return field;
}

QWidget* CropToolWindow::makeRuleGroup() {
    auto* group = new QGroupBox(QStringLiteral("裁剪参数设置"), panel_);
    auto* column = new QVBoxLayout(group);
    mode_ = new QComboBox(group);
    // The item index is compared with the CropMode values in showRuleFields and stored as the mode
    // in form, so the order must match CropMode.
    mode_->addItems({QStringLiteral("裁剪固定尺寸"), QStringLiteral("裁剪百分比"),
                     QStringLiteral("裁剪宽高比"), QStringLiteral("裁掉四周")});
    mode_->setAccessibleName(QStringLiteral("裁剪方式"));
    anchor_ = new QComboBox(group);
    anchor_->addItems({QStringLiteral("裁剪正中间"), QStringLiteral("裁剪左上角"),
                       QStringLiteral("裁剪左下角"), QStringLiteral("裁剪右上角"),
                       QStringLiteral("裁剪右下角")});
    anchor_->setAccessibleName(QStringLiteral("裁剪位置"));
    pixelUnit_ = new QRadioButton(QStringLiteral("按像素"), group);
    percentUnit_ = new QRadioButton(QStringLiteral("按百分比"), group);
    auto* units = new QButtonGroup(group);
    units->addButton(pixelUnit_, 0);
    units->addButton(percentUnit_, 1);
    pixelUnit_->setChecked(true);
    unitRow_ = rowOf(group, {pixelUnit_, percentUnit_}, false);
    column->addWidget(rowOf(group, {mode_, anchor_, unitRow_}));

    // One caption, field and unit per pair; the caption is the field's buddy so
    // that the field is known by it.
    auto pair = [this, group](const QString& caption, int maxLength, const QString& unit) {
        QLineEdit* field = makeField(maxLength, caption);
        auto* label = new QLabel(caption, group);
        label->setBuddy(field);
        // Label, field and an optional unit label, in that order, for line to lay out.
        std::vector<QWidget*> parts{label, field};
        if (!unit.isEmpty())
            parts.push_back(new QLabel(unit, group));
        return parts;
    };
    // Puts the pairs on one row, with 16 pixels between pairs and a stretch after the last.
    auto line = [group](const std::vector<std::vector<QWidget*>>& pairs) {
        auto* row = new QWidget(group);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i > 0)
                layout->addSpacing(16);
            for (QWidget* w : pairs[i])
                layout->addWidget(w);
        }
        layout->addStretch();
        return row;
    };
    const QString px = QStringLiteral("像素");
    const QString pc = QStringLiteral("%");
    fixedRow_ = line({pair(QStringLiteral("宽："), 4, px), pair(QStringLiteral("高："), 4, px)});
    percentRow_ = line({pair(QStringLiteral("宽："), 3, pc), pair(QStringLiteral("高："), 3, pc)});
    ratioRow_ = line({pair(QStringLiteral("宽："), 4, {}), pair(QStringLiteral("高："), 4, {})});
    // Margins take two rows, left and right then top and bottom; the pixel set allows 4 digits and
    // the percent set 3.
    auto margins = [&](int maxLength, const QString& unit) {
        auto* rows = new QWidget(group);
        auto* layout = new QVBoxLayout(rows);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(line({pair(QStringLiteral("左："), maxLength, unit),
                                pair(QStringLiteral("右："), maxLength, unit)}));
        layout->addWidget(line({pair(QStringLiteral("上："), maxLength, unit),
                                pair(QStringLiteral("下："), maxLength, unit)}));
        return rows;
    };
    pixelMarginRows_ = margins(4, px);
    percentMarginRows_ = margins(3, pc);
    // All five rule rows are added, and showRuleFields shows only those of the chosen mode and
    // unit.
    for (QWidget* w : {fixedRow_, percentRow_, ratioRow_, pixelMarginRows_, percentMarginRows_})
        column->addWidget(w);

    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
        showRuleFields();
        emit cropSettingsChanged();
    });
    connect(anchor_, &QComboBox::currentIndexChanged, this, &CropToolWindow::cropSettingsChanged);
    connect(units, &QButtonGroup::idClicked, this, [this] {
        showRuleFields();
        emit cropSettingsChanged();
    });
    return group;
}

QWidget* CropToolWindow::makeSaveGroup() {
    auto* group = new QGroupBox(QStringLiteral("保存方式"), panel_);
    auto* column = new QVBoxLayout(group);
    saveToFolder_ = looseRadio(QStringLiteral("处理后保存到"), group);
    overwrite_ = looseRadio(QStringLiteral("直接覆盖原图"), group);
    column->addWidget(rowOf(group, {saveToFolder_, overwrite_}));

    outputField_ = new QLineEdit(group);
    outputField_->setReadOnly(true);
    outputField_->setAccessibleName(QStringLiteral("处理后保存到的文件夹"));
    outputButton_ = new QPushButton(QStringLiteral("选择"), group);
    outputButton_->setAccessibleName(QStringLiteral("选择保存的文件夹"));
    outputRow_ = rowOf(group, {outputField_, outputButton_}, false);
    column->addWidget(outputRow_);
    keepFormat_ = new QCheckBox(QStringLiteral("图片格式保持不变"), group);
    column->addWidget(keepFormat_);

    auto* formatCaption = new QLabel(QStringLiteral("格式："), group);
    outputFormat_ = new OutputFormatRow(group);
    outputFormat_->formatList()->setAccessibleName(QStringLiteral("格式："));
    formatCaption->setBuddy(outputFormat_->formatList());
    formatRow_ = rowOf(group, {formatCaption, outputFormat_}, false);
    column->addWidget(formatRow_);

    // Connected to clicked rather than toggled, so only a user's click runs the choice; the
    // setChecked calls in chooseSaveToFolder, chooseOverwrite and afterRun emit no clicked.
    connect(saveToFolder_, &QRadioButton::clicked, this, [this] {
        chooseSaveToFolder();
        emit cropSettingsChanged();
    });
    connect(overwrite_, &QRadioButton::clicked, this, [this] {
        chooseOverwrite();
        emit cropSettingsChanged();
    });
    connect(outputButton_, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("图片处理后保存到："), outputField_->text());
        if (!folder.isEmpty())
            outputField_->setText(folder);
    });
    connect(keepFormat_, &QCheckBox::toggled, this, [this] {
        showSaveRows();
        emit cropSettingsChanged();
    });
    connect(outputFormat_, &OutputFormatRow::formatChanged, this,
            &CropToolWindow::cropSettingsChanged);
    // The quality counts when the slider is let go, so a drag asks for one preview instead of one
    // per step.
    connect(outputFormat_->qualitySlider(), &QSlider::sliderReleased, this,
            &CropToolWindow::cropSettingsChanged);
    for (QCheckBox* box : {outputFormat_->transparencyBox(), outputFormat_->png8Box()})
        connect(box, &QCheckBox::toggled, this, &CropToolWindow::cropSettingsChanged);
    connect(outputFormat_->colourList(), &QComboBox::currentIndexChanged, this,
            &CropToolWindow::cropSettingsChanged);
    return group;
}

void CropToolWindow::showSourceType() {
    const bool list = listSource_->isChecked();
    folderRow_->setVisible(!list);
    listRow_->setVisible(list);
}

void CropToolWindow::showRuleFields() {
    const int mode = mode_->currentIndex();
    // Margins mode hides the anchor and shows the pixel/percent choice. Every other mode hides the
    // unit row and shows just its own row.
    const bool margins = mode == static_cast<int>(CropMode::Margins);
    anchor_->setVisible(!margins);
    unitRow_->setVisible(margins);
    fixedRow_->setVisible(mode == static_cast<int>(CropMode::FixedSize));
    percentRow_->setVisible(mode == static_cast<int>(CropMode::Percentage));
    ratioRow_->setVisible(mode == static_cast<int>(CropMode::AspectRatio));
    pixelMarginRows_->setVisible(margins && pixelUnit_->isChecked());
    percentMarginRows_->setVisible(margins && percentUnit_->isChecked());
}

void CropToolWindow::showSaveRows() {
    // outputGivenUp_ is set once overwriting is chosen; the format row also needs keepFormat_
    // unticked.
    outputRow_->setVisible(!outputGivenUp_);
    keepFormat_->setVisible(!outputGivenUp_);
    formatRow_->setVisible(!outputGivenUp_ && !keepFormat_->isChecked());
}

void CropToolWindow::chooseSaveToFolder() {
    saveToFolder_->setChecked(true);
    overwrite_->setChecked(false);
    outputGivenUp_ = false;
    showSaveRows();
}

void CropToolWindow::chooseOverwrite() {
    // Asked only while the output row is in use: once it is given up (ticking
    // the radio again after a run), there is nothing left to confirm.
    if (!outputGivenUp_) {
        // Not shown as chosen while the question is open.
        overwrite_->setChecked(false);
        const MessageAnswer answer = channel().showMessage(
            kCropOverwriteQuestion, "注意", MessageIcon::Warning, MessageButtons::OkCancel);
        if (answer != MessageAnswer::Ok) {
            // Cancelling falls back to saving to a folder, which ticks that radio and shows its
            // rows again.
            chooseSaveToFolder();
            return;
        }
    }
    overwrite_->setChecked(true);
    saveToFolder_->setChecked(false);
    outputGivenUp_ = true;
    showSaveRows();
}

void CropToolWindow::pickPictures() {
    // Picked paths go through the same checks in addPictures as dropped ones.
    addPictures(pickToolPictures(this, pickerFolder_));
}

void CropToolWindow::addPictures(const QStringList& paths) {
    // Adding only paths already listed (addToPictureList returns false) leaves grown false, and
    // nothing is emitted.
    const bool wasEmpty = pictures_.empty();
    bool grown = false;
    for (const QString& path : paths) {
        const std::string p = utf8(path);
        // An over-long path ends the adding; what came before it stays.
        if (!acceptPickedPath(channel(), p, PickerKind::OpenMultiple))
            break;
        if (!addToPictureList(pictures_, p))
            continue;
        // Each entry shows the file name and carries the full path as its tooltip; row i of list_
        // is pictures_[i].
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), list_);
        item->setToolTip(path);
        grown = true;
    }
    updateListButtons();
    if (grown || wasEmpty != pictures_.empty())
        emit cropSettingsChanged();
}

void CropToolWindow::removeSelectedPictures() {
    // Also reached from the Delete key, so the button's state (no selection, or inputs off during
    // a run) is honoured here too.
    if (!remove_->isEnabled())
        return;
    std::vector<int> rows;
    for (const QListWidgetItem* item : list_->selectedItems())
        rows.push_back(list_->row(item));
    if (rows.empty())
        return;
    // Rows go out from the highest down, so the lower row numbers stay valid in both list_ and
    // pictures_.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        delete list_->takeItem(*it);
        pictures_.erase(pictures_.begin() + *it);
    }
    // The entry that took the place of the last removed one, or the one before.
    const int after = rows.back() - static_cast<int>(rows.size()) + 1;
    if (list_->count() > 0) {
        const int next = std::min(after, list_->count() - 1);
        list_->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    }
    updateListButtons();
    emit cropSettingsChanged();
}

void CropToolWindow::updateListButtons() {
    // The start button's state stands for whether inputs are on; a null start_ counts as on.
    const bool inputs = start_ == nullptr || start_->isEnabled();
    remove_->setEnabled(inputs && !list_->selectedItems().isEmpty());
    clear_->setEnabled(inputs && list_->count() > 0);
}

void CropToolWindow::resetStatus() {
    statusParts_[0]->setText(QStringLiteral("就绪..."));
    statusParts_[1]->clear();
    statusParts_[2]->clear();
}

void CropToolWindow::dropPaths(const QStringList& paths) {
    raise();
    activateWindow();
    // Folder mode takes exactly one dropped folder. List mode takes picture files and warns at the
    // first folder it meets, keeping the pictures found before that folder.
    if (!listSource_->isChecked()) {
        if (paths.size() != 1 || !QFileInfo(paths.front()).isDir()) {
            channel().showMessage(kCropFolderDropText, "提示", MessageIcon::Warning,
                                  MessageButtons::Ok);
            return;
        }
        // The root is taken here like any folder.
        chooseSource(droppedFolder(paths.front()));
        return;
    }
    QStringList pictures;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            channel().showMessage(kCropListDropText, "提示", MessageIcon::Warning,
                                  MessageButtons::Ok);
            break;
        }
        // Files whose names isListPictureName rejects are skipped without a message.
        if (isListPictureName(utf8(path)))
            pictures << path;
    }
    if (!pictures.isEmpty())
        addPictures(pictures);
}

void CropToolWindow::reloadOptions() {
    // The output folder, the picture list, the subfolder box and the keep-format box are not taken
    // from CropSettings: each load starts with them cleared, and the preview is reset before the
    // controls change.
    const CropSettings s = loadCropSettings(store_);
    outputField_->clear();
    list_->clear();
    pictures_.clear();
    subfolders_->setChecked(false);
    keepFormat_->setChecked(false);
    resetStatus();
    if (preview_)
        preview_->reset();

    (s.sourceType == 1 ? listSource_ : folderSource_)->setChecked(true);
    formats_->setBits(s.loadFormats);
    mode_->setCurrentIndex(s.mode);
    anchor_->setCurrentIndex(s.anchor);
    (s.marginUnit == 1 ? percentUnit_ : pixelUnit_)->setChecked(true);
    // Stored texts go straight into the fields by their kFieldTexts position.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(qs(s.*kFieldTexts[i]));
    outputFormat_->setFormat(s.format);
    outputFormat_->setQuality(s.quality);
    outputFormat_->setKeepTransparency(s.keepTransparency != 0);
    outputFormat_->setPng8(s.png8 != 0);
    outputFormat_->setColours(s.colours);
    updateListButtons();
    showSourceType();
    showRuleFields();
    showSaveRows();
}

void CropToolWindow::sourceChosen(const QString& path) {
    // A chosen folder fills the output field with a folder derived from it, and the focus moves to
    // the pane so that the arrow keys step the preview at once.
    outputField_->setText(qs(deriveOutputFolder(utf8(path))));
    emit cropSettingsChanged();
    previewArea_->setFocus();
}

CropForm CropToolWindow::form() const {
    CropForm f;
    CropSettings& s = f.settings;
    s.sourceType = listSource_->isChecked() ? 1 : 0;
    s.loadFormats = formats_->bits();
    s.mode = mode_->currentIndex();
    s.anchor = anchor_->currentIndex();
    s.marginUnit = percentUnit_->isChecked() ? 1 : 0;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        s.*kFieldTexts[i] = utf8(fields_[i]->text());
    s.format = outputFormat_->toJpg() ? "JPG" : "PNG";
    s.quality = outputFormat_->quality();
    s.keepTransparency = outputFormat_->keepTransparency() ? 1 : 0;
    s.png8 = outputFormat_->png8() ? 1 : 0;
    // The colour count is 256 unless PNG-8 is ticked.
    s.colours = s.png8 ? outputFormat_->colours() : 256;
    f.sourceFolder = utf8(sourceField()->text());
    f.includeSubfolders = subfolders_->isChecked();
    f.pictureList = pictures_;
    // Both radios unticked, as afterRun leaves them, gives CropSaveMode::None for the start check
    // to see.
    f.saveMode = saveToFolder_->isChecked()
                     ? CropSaveMode::ToFolder
                     : (overwrite_->isChecked() ? CropSaveMode::Overwrite : CropSaveMode::None);
    f.outputFolder = utf8(outputField_->text());
    f.keepFormat = keepFormat_->isChecked();
    return f;
}

void CropToolWindow::start() {
    const CropForm f = form();
    // The check gathers the pictures too; the options are kept only when it
    // found some.
    ToolFilesOutcome walked = ToolFilesOutcome::Ready;
    std::optional<std::vector<ToolFile>> jobs = checkCropStart(f, channel(), {}, &walked);
    // The walk's outcome is judged by walkReady; an empty optional means the check refused. In
    // either case nothing is stored or started.
    if (!walkReady(walked) || !jobs)
        return;
    storeCropSettings(store_, f.settings);
    // runFolder_ is what runEnd offers after the run: the output folder, or, when overwriting, the
    // folder the pictures came from. For example, overwriting a list whose first entry is /a/x.jpg
    // offers /a.
    runOverwrote_ = f.saveMode == CropSaveMode::Overwrite;
    if (!runOverwrote_)
        runFolder_ = qs(withoutTrailingSlash(f.outputFolder));
    else if (f.settings.sourceType == 1)
        // A list has no source folder: its first picture's folder is shown.
        runFolder_ = QFileInfo(qs(f.pictureList.front())).absolutePath();
    else
        runFolder_ = sourceField()->text();
    // cropOutputOf(f) is evaluated once here, and the worker gets its own copy, so it never reads
    // the form.
    runJobs(std::move(*jobs),
            [output = cropOutputOf(f)](const std::vector<ToolFile>& files, int workers,
                                       ToolProgress& progress, std::stop_token stop) {
                return runCropPictures(files, output, workers, progress, std::move(stop));
            });
}

void CropToolWindow::setInputsEnabled(bool enabled) {
    // Disabling panel_ also disables every control in it; updateListButtons then reads start_ to
    // switch the list buttons.
    panel_->setEnabled(enabled);
    start_->setEnabled(enabled);
    updateListButtons();
}

QLineEdit* CropToolWindow::fieldFor(std::string CropSettings::*text) const {
    const auto at = std::find(std::begin(kFieldTexts), std::end(kFieldTexts), text);
    // The member's position in kFieldTexts indexes fields_; every member passed from controlWidget
    // is in the table.
    return fields_[static_cast<std::size_t>(at - std::begin(kFieldTexts))];
}

QWidget* CropToolWindow::controlWidget(ControlId id) const {
    switch (static_cast<CropControl>(id)) {
        case CropControl::SourceButton:
            return sourceButton();
        case CropControl::JpgBox:
            return formats_->box("jpg");
        case CropControl::AddButton:
            return add_;
        case CropControl::FixedWidth:
            return fieldFor(&S::fixedWidth);
        case CropControl::PercentWidth:
            return fieldFor(&S::percentWidth);
        case CropControl::RatioWidth:
            return fieldFor(&S::ratioWidth);
        case CropControl::RatioHeight:
            return fieldFor(&S::ratioHeight);
        case CropControl::PixelLeft:
            return fieldFor(&S::pixelLeft);
        case CropControl::PercentLeft:
            return fieldFor(&S::percentLeft);
        case CropControl::SaveToFolderRadio:
            return saveToFolder_;
        case CropControl::OutputButton:
            return outputButton_;
    }
    return nullptr;
}

ToolWindow::RunEnd CropToolWindow::runEnd() const {
    return {qs(kToolDoneQuestion), runFolder_};
}

void CropToolWindow::afterRun() {
    // outputGivenUp_ is left as the run set it, so the rows shown stay those of the last choice.
    saveToFolder_->setChecked(false);
    overwrite_->setChecked(false);
}

void CropToolWindow::focusNextField(QLineEdit* from, bool forward) {
    // Tab moves only among the fields visible for the current mode and unit, and wraps at both
    // ends. With the four pixel margins shown, Tab from the bottom field goes to left, and Backtab
    // from left goes to bottom.
    std::vector<QLineEdit*> shown;
    for (QLineEdit* field : fields_)
        if (field->isVisibleTo(this))
            shown.push_back(field);
    const auto at = std::find(shown.begin(), shown.end(), from);
    if (at == shown.end())
        return;
    const auto n = static_cast<std::ptrdiff_t>(shown.size());
    const std::ptrdiff_t index = at - shown.begin();
    // Adding n − 1 instead of subtracting 1 keeps the modulo non-negative.
    QLineEdit* next = shown[static_cast<std::size_t>((index + (forward ? 1 : n - 1)) % n)];
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    next->selectAll();
}

bool CropToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedPictures();
        return true;
    }
    // Only the numeric fields are handled below; other objects, and field events not consumed
    // here, go on to the base class's filter.
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || std::find(fields_.begin(), fields_.end(), field) == fields_.end())
        return ToolWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            // The text on entering is the baseline, so leaving with the same text emits nothing.
            fieldStartText_ = field->text();
            break;
        case QEvent::FocusOut:
            if (field->text() != fieldStartText_) {
                fieldStartText_ = field->text();
                emit cropSettingsChanged();
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter is consumed here and applies the text at once.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Applied now; leaving the field later is no second change.
                if (field->text() != fieldStartText_) {
                    fieldStartText_ = field->text();
                    emit cropSettingsChanged();
                }
                return true;
            }
            // Tab and Backtab are consumed, so the fields follow focusNextField instead of the
            // window's own focus chain.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                focusNextField(field, key == Qt::Key_Tab);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return ToolWindow::eventFilter(watched, event);
}

}  // namespace rz
