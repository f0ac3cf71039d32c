/*
 * Builds the join tool window: a stretching preview pane, a fixed-width control panel (source
 * folder or picture list, layout and size rule, spacing, output and format), a status bar, and a
 * `JoinPreviewController` created last. Control changes call `makePreview`, and `form` reads every
 * control into one `JoinForm`, which both the preview and `start` use. The picture list keeps
 * `pictures_` in step with the list box: entry i is the path of row i, and adding, removing and
 * clearing change both together. `reloadOptions` resets the window and sets every control from the
 * stored join settings.
 */
#include "shell/join_tool_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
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
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include "batch/batch_run.h"
#include "batch/folders.h"
#include "batch/path_rules.h"
#include "services/ascii_text.h"
#include "services/preferences_store.h"
#include "services/product_site.h"
#include "shell/join_preview.h"
#include "shell/picture_canvas.h"
#include "shell/utf8_text.h"
#include "tools/tool_files.h"
#include "tools/tool_texts.h"

namespace rz {
namespace {

// Message texts; the ones with "%s" are filled with a folder by `formatText`.
constexpr const char* kJoinFolderDropText = "当前模式：一次只支持拖入一个文件夹";
constexpr const char* kJoinListDropText = "当前模式：只支持拖入图片文件，格式：jpg, png, gif, bmp";
constexpr const char* kNothingToJoinPickerText = "文件夹 %s 中没有可拼接的图片，请重新选择。";
constexpr const char* kNothingToJoinDropText = "文件夹 %s 中没有可拼接的图片。";
constexpr const char* kReadyText = "就绪...";
constexpr int kPanelWidth = 400;
constexpr int kMinimumWidth = 610;

// A case-blind check of the file name's ending: "A.JPEG" passes, "a.tif" does not. Only dropped
// paths are filtered this way.
bool isJoinablePicture(const QString& path) {
    static const char* const kEndings[] = {".jpg", ".jpeg", ".png", ".gif", ".bmp"};
    for (const char* ending : kEndings)
        if (path.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    return false;
}

// Both lists hold four rules in the same order, so a list index is the size rule number for either
// layout; `chooseSizeRule` keeps it within 0 to 3.
QStringList rulesOf(bool vertical) {
    if (vertical)
        return {QStringLiteral("使用每组第一张图片的宽度"),
                QStringLiteral("使用每组最宽的一张图片宽度"),
                QStringLiteral("使用每组最窄的一张图片宽度"), QStringLiteral("自定义宽度：")};
    return {QStringLiteral("使用每组第一张图片的高度"),
            QStringLiteral("使用每组最高的一张图片高度"),
            QStringLiteral("使用每组最矮的一张图片高度"), QStringLiteral("自定义高度：")};
}

// The list box hands Delete to the window's "删除" while that is enabled.
class PictureListBox : public QListWidget {
public:
    PictureListBox(QWidget* parent, std::function<void()> remove)
        : QListWidget(parent), remove_(std::move(remove)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // With a selection the key is always taken, even while removing is disabled;
        // `removeSelected` then does nothing.
        if (event->key() == Qt::Key_Delete && !selectedItems().isEmpty()) {
            remove_();
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    std::function<void()> remove_;
};

}  // namespace

JoinToolWindow::JoinToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel)
    : ToolWindow(mainWindow, QStringLiteral("Vendaro图片批量拼接工具"), QSize(1000, 640), channel),
      store_(store) {
    // The preview takes whatever room the panel leaves.
    makeResizable(kMinimumWidth, 480);
    makeSourceRow(QStringLiteral("源图片文件夹："), QStringLiteral("选择"), false);
    // Its picker takes the root like the others here, but refuses a folder
    // with nothing to join and opens again.
    disconnect(sourceButton(), &QPushButton::clicked, this, nullptr);
    connect(sourceButton(), &QPushButton::clicked, this, &JoinToolWindow::pickFolder);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    page->addLayout(body, 1);

    pane_ = new PictureCanvas(this);
    pane_->setAccessibleName(QStringLiteral("效果预览"));
    body->addWidget(pane_, 1);

    panel_ = new QWidget(this);
    panel_->setFixedWidth(kPanelWidth);
    auto* side = new QVBoxLayout(panel_);
    side->setContentsMargins(0, 0, 0, 0);
    body->addWidget(panel_);

    // Source: folder or picture list.
    auto* sourceGroup = new QGroupBox(panel_);
    auto* source = new QVBoxLayout(sourceGroup);
    auto* modes = new QHBoxLayout;
    folderMode_ = new QRadioButton(QStringLiteral("选择文件夹"), sourceGroup);
    listMode_ = new QRadioButton(QStringLiteral("选择图片"), sourceGroup);
    previewOff_ = new QCheckBox(QStringLiteral("关闭预览"), sourceGroup);
    // The button group makes the two source modes exclusive; folder mode is the starting choice.
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(folderMode_);
    modeGroup->addButton(listMode_);
    folderMode_->setChecked(true);
    modes->addWidget(folderMode_);
    modes->addWidget(listMode_);
    modes->addStretch();
    modes->addWidget(previewOff_);
    source->addLayout(modes);

    folderRow_ = new QWidget(sourceGroup);
    auto* folderLayout = new QHBoxLayout(folderRow_);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    // The shared source field and button move into the folder row, so they hide together with it
    // in list mode.
    sourceField()->setParent(folderRow_);
    sourceButton()->setParent(folderRow_);
    folderLayout->addWidget(sourceField(), 1);
    folderLayout->addWidget(sourceButton());
    source->addWidget(folderRow_);

    listRow_ = new QWidget(sourceGroup);
    auto* listLayout = new QHBoxLayout(listRow_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    list_ = new PictureListBox(listRow_, [this] { removeSelected(); });
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAccessibleName(QStringLiteral("图片列表"));
    list_->setMinimumHeight(140);
    auto* listButtons = new QVBoxLayout;
    add_ = new QPushButton(QStringLiteral("添加"), listRow_);
    remove_ = new QPushButton(QStringLiteral("删除"), listRow_);
    clear_ = new QPushButton(QStringLiteral("清空"), listRow_);
    for (QPushButton* b : {add_, remove_, clear_})
        listButtons->addWidget(b);
    listButtons->addStretch();
    listLayout->addWidget(list_, 1);
    listLayout->addLayout(listButtons);
    source->addWidget(listRow_);

    formats_ = new SourceFormatBoxes(sourceGroup, kJoinSourceFormats);
    source->addWidget(formats_);
    side->addWidget(sourceGroup);

    // Layout, size rule and spacing.
    auto* joinGroupBox = new QGroupBox(panel_);
    auto* join = new QGridLayout(joinGroupBox);
    vertical_ = new QRadioButton(QStringLiteral("竖排"), joinGroupBox);
    horizontal_ = new QRadioButton(QStringLiteral("横排"), joinGroupBox);
    auto* layoutGroup = new QButtonGroup(this);
    layoutGroup->addButton(vertical_);
    layoutGroup->addButton(horizontal_);
    vertical_->setChecked(true);
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(vertical_);
    layoutRow->addWidget(horizontal_);
    layoutRow->addStretch();
    join->addLayout(layoutRow, 0, 0, 1, 3);
    sizeLabel_ = new QLabel(QStringLiteral("图片宽："), joinGroupBox);
    widthRule_ = new QComboBox(joinGroupBox);
    widthRule_->addItems(rulesOf(true));
    widthRule_->setAccessibleName(QStringLiteral("图片宽："));
    heightRule_ = new QComboBox(joinGroupBox);
    heightRule_->addItems(rulesOf(false));
    heightRule_->setAccessibleName(QStringLiteral("图片高："));
    customSize_ = new QLineEdit(joinGroupBox);
    // At most four digits; the validator also allows an empty field.
    customSize_->setMaxLength(4);
    customSize_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,4}")), customSize_));
    customSize_->setFixedWidth(60);
    customSize_->setAccessibleName(QStringLiteral("自定义尺寸"));
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(widthRule_, 1);
    ruleRow->addWidget(heightRule_, 1);
    ruleRow->addWidget(customSize_);
    join->addWidget(sizeLabel_, 1, 0);
    join->addLayout(ruleRow, 1, 1, 1, 2);
    auto* spacingCaption = new QLabel(QStringLiteral("图片间距："), joinGroupBox);
    spacing_ = new QSlider(Qt::Horizontal, joinGroupBox);
    // Spacing runs from 0 to 128; the label next to the slider shows the value.
    spacing_->setRange(0, 128);
    spacing_->setAccessibleName(QStringLiteral("图片间距："));
    spacingValue_ = new QLabel(QStringLiteral("0"), joinGroupBox);
    spacingValue_->setMinimumWidth(30);
    join->addWidget(spacingCaption, 2, 0);
    join->addWidget(spacing_, 2, 1);
    join->addWidget(spacingValue_, 2, 2);
    side->addWidget(joinGroupBox);

    // Output.
    auto* outputGroup = new QGroupBox(panel_);
    auto* output = new QGridLayout(outputGroup);
    auto* outputCaption = new QLabel(QStringLiteral("图片拼接后保存到："), outputGroup);
    outputField_ = new QLineEdit(outputGroup);
    outputField_->setReadOnly(true);
    outputField_->setAccessibleName(QStringLiteral("图片拼接后保存到："));
    outputButton_ = new QPushButton(QStringLiteral("选择"), outputGroup);
    outputButton_->setAccessibleName(QStringLiteral("选择保存的文件夹"));
    output->addWidget(outputCaption, 0, 0, 1, 2);
    output->addWidget(outputField_, 1, 0);
    output->addWidget(outputButton_, 1, 1);
    auto* formatRow = new QHBoxLayout;
    auto* formatCaption = new QLabel(QStringLiteral("格式："), outputGroup);
    outputFormat_ = new OutputFormatRow(outputGroup);
    outputFormat_->formatList()->setAccessibleName(QStringLiteral("格式："));
    formatCaption->setBuddy(outputFormat_->formatList());
    formatRow->addWidget(formatCaption);
    formatRow->addWidget(outputFormat_, 1);
    output->addLayout(formatRow, 2, 0, 1, 2);
    side->addWidget(outputGroup);

    auto* startRow = new QHBoxLayout;
    start_ = new QPushButton(QStringLiteral("开始拼接"), panel_);
    // The inherited progress bar moves into the panel, beside the start button.
    progressBar()->setParent(panel_);
    startRow->addWidget(progressBar(), 1);
    startRow->addWidget(start_);
    side->addLayout(startRow);
    // The link's target is not used; activating it opens the product help page through the
    // channel.
    helpLink_ = new QLabel(QStringLiteral("<a href=\"help\">使用说明</a>"), panel_);
    helpLink_->setAccessibleName(QStringLiteral("使用说明"));
    helpLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    side->addWidget(helpLink_, 0, Qt::AlignRight);
    side->addStretch();

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(true);
    statusReady_ = new QLabel(QString::fromUtf8(kReadyText), status_);
    statusReady_->setFixedWidth(200);
    statusDetail_ = new QLabel(status_);
    status_->addWidget(statusReady_);
    status_->addWidget(statusDetail_, 1);
    page->addWidget(status_);
    // Created after every control it connects to exists: the format row, the custom-size field and
    // the source format boxes. Until then `makePreview` does nothing.
    preview_ = new JoinPreviewController(*this);

    // `listMode_` has no connection of its own. Switching modes toggles `folderMode_` either way,
    // so this one handler covers both directions. The group index resets only when folder mode
    // comes on.
    connect(folderMode_, &QRadioButton::toggled, this, [this](bool on) {
        showSourceType();
        if (on)
            preview_->resetIndex();
        makePreview();
    });
    connect(previewOff_, &QCheckBox::toggled, this, [this] { makePreview(); });
    connect(add_, &QPushButton::clicked, this, &JoinToolWindow::pickPictures);
    connect(remove_, &QPushButton::clicked, this, &JoinToolWindow::removeSelected);
    connect(clear_, &QPushButton::clicked, this, &JoinToolWindow::clearPictures);
    connect(list_, &QListWidget::itemSelectionChanged, this, &JoinToolWindow::updateListButtons);
    // Switching to horizontal turns `vertical_` off, so this handler covers both layouts.
    connect(vertical_, &QRadioButton::toggled, this, [this] {
        showLayout();
        makePreview();
    });
    // `currentIndexChanged` keeps the other list on the same rule. `activated` fires only when the
    // user picks an entry: it moves focus into the custom field for the custom rule and remakes
    // the preview. Index changes made in code therefore make no preview.
    for (QComboBox* rule : {widthRule_, heightRule_}) {
        connect(rule, &QComboBox::currentIndexChanged, this,
                [this](int index) { chooseSizeRule(index); });
        connect(rule, &QComboBox::activated, this, [this](int index) {
            if (index == static_cast<int>(JoinSizeRule::Custom))
                customSize_->setFocus();
            makePreview();
        });
    }
    // The label follows every value, but the preview is remade only when the slider is released,
    // so a drag makes one preview at its end.
    connect(spacing_, &QSlider::valueChanged, this,
            [this](int value) { spacingValue_->setText(QString::number(value)); });
    connect(spacing_, &QSlider::sliderReleased, this, [this] { makePreview(); });
    connect(outputButton_, &QPushButton::clicked, this, [this] {
        QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("图片拼接后保存到："), outputField_->text());
        // A cancelled dialog returns an empty path and leaves the field as it was.
        if (!folder.isEmpty())
            outputField_->setText(folder);
    });
    connect(start_, &QPushButton::clicked, this, &JoinToolWindow::start);
    connect(helpLink_, &QLabel::linkActivated, this,
            [this] { this->channel().openWebPage(productPageUrl("join_help.html")); });

    // Puts the controls into the state of the starting choices; the index 0 rule also hides the
    // custom field.
    showSourceType();
    showLayout();
    chooseSizeRule(0);
    updateListButtons();
}

void JoinToolWindow::reloadOptions() {
    outputField_->clear();
    // The list and the output are emptied before the stored settings are applied; pictures are not
    // part of the stored settings.
    clearPictures();
    statusReady_->setText(QString::fromUtf8(kReadyText));
    statusDetail_->clear();
    preview_->resetIndex();

    const JoinSettings s = loadJoinSettings(store_);
    (s.sourceType == 1 ? listMode_ : folderMode_)->setChecked(true);
    formats_->setBits(s.loadFormats);
    previewOff_->setChecked(s.previewOff != 0);
    (s.vertical() ? vertical_ : horizontal_)->setChecked(true);
    // An out-of-range stored rule falls back to rule 0.
    chooseSizeRule(s.sizeRule);
    customSize_->setText(qs(s.customSize));
    spacing_->setValue(s.spacing);
    // Set directly, because `setValue` emits no change when the value is already the same, and the
    // label would keep its old text.
    spacingValue_->setText(QString::number(spacing_->value()));
    outputFormat_->setFormat(s.format);
    outputFormat_->setQuality(s.quality);
    outputFormat_->setKeepTransparency(s.keepTransparency != 0);
    outputFormat_->setPng8(s.png8 != 0);
    outputFormat_->setColours(s.colours);
    showSourceType();
    showLayout();
    makePreview();
}

void JoinToolWindow::showSourceType() {
    const bool listMode = listMode_->isChecked();
    folderRow_->setVisible(!listMode);
    listRow_->setVisible(listMode);
}

void JoinToolWindow::showLayout() {
    const bool vertical = vertical_->isChecked();
    sizeLabel_->setText(vertical ? QStringLiteral("图片宽：") : QStringLiteral("图片高："));
    // The caption and its buddy follow whichever list is visible.
    sizeLabel_->setBuddy(vertical ? widthRule_ : heightRule_);
    widthRule_->setVisible(vertical);
    heightRule_->setVisible(!vertical);
}

void JoinToolWindow::chooseSizeRule(int rule) {
    // Example: a rule of 7, or of -1, becomes 0.
    if (rule < 0 || rule > 3)
        rule = 0;
    // The two lists are one choice shown in the words of the layout.
    for (QComboBox* list : {widthRule_, heightRule_}) {
        // Blocking signals keeps the change from running the index handler, which would call this
        // function again.
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(rule);
    }
    customSize_->setVisible(rule == static_cast<int>(JoinSizeRule::Custom));
}

void JoinToolWindow::makePreview() {
    // Made before the preview exists (the constructor's own settings) is nothing.
    if (preview_)
        preview_->refresh();
}

bool JoinToolWindow::chooseJoinFolder(const QString& path, bool fromPicker) {
    const std::string folder = withoutTrailingSlash(utf8(path));
    // A folder with subfolders passes without a count. A folder without them needs at least two
    // pictures of the ticked formats. Example: a folder with one jpg and no subfolder is refused
    // with a warning, and false is returned.
    if (!hasSubfolder(folder) && joinFolderPictures(folder, formats_->bits()).size() < 2) {
        // The picker's text asks for a new choice; the drop text only reports the folder.
        channel().showMessage(
            formatText(fromPicker ? kNothingToJoinPickerText : kNothingToJoinDropText,
                       folder.c_str()),
            "提示", MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    chooseSource(qs(folder));
    return true;
}

void JoinToolWindow::pickFolder() {
    // The dialog opens again, at the current source field, until it is cancelled or a folder is
    // accepted.
    for (;;) {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("源图片文件夹："), sourceField()->text());
        if (folder.isEmpty() || chooseJoinFolder(folder, true))
            return;
    }
}

void JoinToolWindow::sourceChosen(const QString& path) {
    // The output folder is derived from the new source and replaces whatever was in the field.
    outputField_->setText(qs(deriveOutputFolder(utf8(path))));
    preview_->resetIndex();
    makePreview();
    pane_->setFocus();
}

void JoinToolWindow::dropPaths(const QStringList& paths) {
    raise();
    activateWindow();
    if (!listMode_->isChecked()) {
        // Folder mode takes exactly one directory; anything else gets the warning and changes
        // nothing.
        if (paths.size() != 1 || !QFileInfo(paths.front()).isDir()) {
            channel().showMessage(kJoinFolderDropText, "提示", MessageIcon::Warning,
                                  MessageButtons::Ok);
            return;
        }
        chooseJoinFolder(paths.front(), false);
        return;
    }
    // In list mode one directory among the paths refuses the whole drop.
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            channel().showMessage(kJoinListDropText, "提示", MessageIcon::Warning,
                                  MessageButtons::Ok);
            return;
        }
    }
    // Files with other endings are left out without a message. Example: dropping a.jpg and b.txt
    // adds only a.jpg.
    QStringList pictures;
    for (const QString& path : paths)
        if (isJoinablePicture(path))
            pictures << path;
    addPictures(pictures);
}

void JoinToolWindow::pickPictures() {
    addPictures(pickToolPictures(this, pickerFolder_));
}

void JoinToolWindow::addPictures(const QStringList& paths) {
    // An empty choice changes nothing and makes no preview.
    if (paths.isEmpty())
        return;
    // The same picture may be added twice and is then joined twice.
    for (const QString& path : paths) {
        const std::string picture = utf8(path);
        // An over-long path ends the adding; what came before it stays.
        if (!acceptPickedPath(channel(), picture, PickerKind::OpenMultiple))
            break;
        pictures_.push_back(picture);
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), list_);
        item->setToolTip(path);
    }
    updateListButtons();
    makePreview();
}

void JoinToolWindow::removeSelected() {
    // Checked again because the Delete key arrives here even while the button is disabled.
    if (!remove_->isEnabled())
        return;
    std::vector<int> rows;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            rows.push_back(row);
    if (rows.empty())
        return;
    // Rows are collected in ascending order and removed from the last. The rows still to be
    // removed keep their indices in both the list and `pictures_`.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        delete list_->takeItem(*row);
        pictures_.erase(pictures_.begin() + *row);
    }
    // Select the entry that took the last removed one's place, or the one
    // before it when that was the end of the list.
    const int next = std::min(rows.back() - static_cast<int>(rows.size() - 1), list_->count() - 1);
    if (next >= 0)
        list_->setCurrentRow(next, QItemSelectionModel::ClearAndSelect);
    updateListButtons();
    makePreview();
}

void JoinToolWindow::clearPictures() {
    list_->clear();
    pictures_.clear();
    updateListButtons();
    makePreview();
}

void JoinToolWindow::updateListButtons() {
    // The list buttons follow the start button, which is disabled during a run. A start button
    // that does not exist yet counts as enabled.
    const bool enabled = start_ == nullptr || start_->isEnabled();
    remove_->setEnabled(enabled && !list_->selectedItems().isEmpty());
    clear_->setEnabled(enabled && list_->count() > 0);
}

JoinForm JoinToolWindow::form() const {
    JoinForm f;
    JoinSettings& s = f.settings;
    s.sourceType = listMode_->isChecked() ? 1 : 0;
    s.loadFormats = formats_->bits();
    s.previewOff = previewOff_->isChecked() ? 1 : 0;
    s.layout =
        static_cast<int>(vertical_->isChecked() ? JoinLayout::Vertical : JoinLayout::Horizontal);
    // Only the width list is read; `chooseSizeRule` keeps both lists on the same index.
    s.sizeRule = widthRule_->currentIndex();
    s.customSize = utf8(customSize_->text());
    s.spacing = spacing_->value();
    // The format is JPG or PNG alone.
    s.format = outputFormat_->toJpg() ? "JPG" : "PNG";
    s.quality = outputFormat_->quality();
    s.keepTransparency = outputFormat_->keepTransparency() ? 1 : 0;
    s.png8 = outputFormat_->png8() ? 1 : 0;
    // Without PNG-8 the colour count is always 256, whatever the colour list shows.
    s.colours = s.png8 ? outputFormat_->colours() : 256;
    f.sourceFolder = utf8(sourceField()->text());
    f.pictureList = pictures_;
    f.outputFolder = utf8(outputField_->text());
    return f;
}

void JoinToolWindow::start() {
    const JoinForm f = form();
    // An empty result means the form was refused, and nothing is stored or run.
    std::optional<std::vector<JoinJob>> jobs = checkJoinStart(f, channel());
    if (!jobs)
        return;
    // Settings are stored only once the checks pass.
    storeJoinSettings(store_, f.settings);
    // Kept for `runEnd`, which offers the output folder of the last started run.
    runOutput_ = qs(withoutTrailingSlash(f.outputFolder));
    runJobs(std::move(*jobs),
            [settings = f.settings](const std::vector<JoinJob>& groups, int workers,
                                    ToolProgress& progress, std::stop_token stop) {
                return runJoinGroups(groups, settings, workers, progress, std::move(stop));
            });
}

void JoinToolWindow::setInputsEnabled(bool enabled) {
    // Only group boxes that are direct children of the panel are switched; the help link stays
    // usable.
    for (QObject* child : panel_->children()) {
        if (auto* group = qobject_cast<QGroupBox*>(child))
            group->setEnabled(enabled);
    }
    // Must come before `updateListButtons`, which reads the start button's state.
    start_->setEnabled(enabled);
    updateListButtons();
}

QWidget* JoinToolWindow::controlWidget(ControlId id) const {
    switch (static_cast<JoinControl>(id)) {
        case JoinControl::SourceButton:
            return sourceButton();
        case JoinControl::JpgBox:
            return formats_->box("jpg");
        case JoinControl::AddButton:
            return add_;
        case JoinControl::OutputButton:
            return outputButton_;
        case JoinControl::CustomSizeField:
            return customSize_;
    }
    // Any other id yields no widget.
    return nullptr;
}

ToolWindow::RunEnd JoinToolWindow::runEnd() const {
    return {QString::fromUtf8(kToolDoneQuestion), runOutput_};
}

}  // namespace rz
