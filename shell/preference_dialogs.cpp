/*
 * Implements the settings dialogs on a shared PreferenceDialog base, which gives each dialog a
 * fixed size and places it with preferenceDialogPosition on the owner's screen. It then runs the
 * dialog modally and brings the owner back to the front afterwards. Each dialog's openWith() first
 * calls load() to re-read its values from AppPreferences or the PreferencesStore, then calls
 * openModal(); its save handler writes the values back and accepts. For font mappings,
 * FontAddDialog validates its input with checkFontMapping. FontMapDialog applies each change to a
 * copy of the shared FontCatalogue, publishes that copy through its Ports, and mirrors the change
 * in the store and in its list.
 */
#include "shell/preference_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "core/prefs/app_preferences.h"
#include "core/text/font_catalogue.h"
#include "services/preferences_store.h"
#include "services/user_channel.h"
#include "shell/qt_user_channel.h"

namespace rz {
namespace {

// Word wrap lets long notes break within the fixed dialog width instead of widening it.
QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Sets the accessible name to the visible text, so assistive tools announce the button's label.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    return b;
}

// "确定" / "取消" (or another default text) at the bottom right.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // Only ok is made default, so Enter presses it and never cancel.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    return row;
}

}  // namespace

// Example: available (0,0,1920,1040) and size 536x310 give x = (1920-536)/2 = 692 and y =
// (1040-310)/2 - 26 = 339. If the dialog is taller than the area, the vertical offset clamps to 0
// and its top sits at available.y. The horizontal offset is not clamped.
QPoint preferenceDialogPosition(const QRect& available, QSize size) {
    return QPoint(available.x() + (available.width() - size.width()) / 2,
                  available.y() + std::max(0, (available.height() - size.height()) / 2 - 26));
}

// The flags leave only a title and a close button. Together with setFixedSize, they keep the
// dialog from being resized.
PreferenceDialog::PreferenceDialog(const QString& title, QSize clientSize, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(title);
    setFixedSize(clientSize);
    setModal(true);
}

int PreferenceDialog::openModal() {
    // Uses the owner's screen when there is an owner, otherwise the primary screen; with no screen
    // at all, the dialog keeps its current position.
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(preferenceDialogPosition(screen->availableGeometry(), size()));
    // Window-modal over the owner chain; the owner comes back active on closing.
    const int result = exec();
    // Runs only after exec() has returned, whether the dialog was accepted or rejected.
    if (QWidget* owner = parentWidget()) {
        owner->raise();
        owner->activateWindow();
    }
    return result;
}

// ---------------------------------------------------------------- save mode

SaveModeDialog::SaveModeDialog(UserChannel& channel, PreferencesStore& store, AppPreferences& prefs,
                               QWidget* owner)
    : PreferenceDialog(QStringLiteral("设置图片处理完成后, 下一次的保存模式"), QSize(536, 310),
                       owner),
      channel_(channel),
      store_(store),
      prefs_(prefs) {
    // The array index is the mode number: entry 0 is mode 0, and so on, matching the ids given to
    // the button group below.
    const QString texts[3] = {
        QStringLiteral("图片处理完成后，取消上次的选择，处理下一批图片前，需要重新选择。"),
        QStringLiteral("图片处理完成后，如果选择的是【处理后保存到】，将保持选中该选项。"),
        QStringLiteral(
            "图片处理完成后，无论选择【处理后保存到】还是【直接覆盖原图】，保持当前的选择。"),
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 14);
    column->setSpacing(10);
    auto* group = new QButtonGroup(this);
    for (int m = 0; m < 3; ++m) {
        modes_[m] = new QRadioButton(texts[m], this);
        modes_[m]->setAccessibleName(texts[m]);
        // The id m makes idClicked pass the mode number straight to modeClicked.
        group->addButton(modes_[m], m);
        column->addWidget(modes_[m]);
    }
    startOverwrite_ = new QCheckBox(QStringLiteral("软件启动后，默认选择【直接覆盖原图】"), this);
    noQuestion_ =
        new QCheckBox(QStringLiteral("选择【直接覆盖原图】时，不再弹出确认提示对话框"), this);
    // Both boxes are indented 24 pixels so they read as sub-options of the radios above.
    for (QCheckBox* box : {startOverwrite_, noQuestion_}) {
        box->setAccessibleName(box->text());
        auto* indented = new QHBoxLayout;
        indented->addSpacing(24);
        indented->addWidget(box);
        column->addLayout(indented);
    }
    auto* note = wrapped(
        QStringLiteral(
            "注意：【直接覆盖原图】可能会因操作失误造成损失，建议一般情况下不要选择该选项。"),
        this);
    note->setStyleSheet(QStringLiteral("color: #d00000;"));
    column->addWidget(note);
    column->addStretch(1);
    save_ = button(QStringLiteral("保存设置"), this);
    QPushButton* cancel = button(QStringLiteral("取消"), this);
    column->addLayout(buttonRow(save_, cancel));
    connect(group, &QButtonGroup::idClicked, this, &SaveModeDialog::modeClicked);
    connect(save_, &QPushButton::clicked, this, &SaveModeDialog::saveAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SaveModeDialog::load() {
    // Any stored value other than 1 or 2 falls back to 0; for example, 5 or -1 loads as mode 0.
    // This also keeps the index into modes_ within 0..2.
    mode_ = (prefs_.pic_save_mode == 1 || prefs_.pic_save_mode == 2) ? prefs_.pic_save_mode : 0;
    modes_[mode_]->setChecked(true);
    startOverwrite_->setChecked(prefs_.pic_save_default_select_overwrite == 1);
    noQuestion_->setChecked(prefs_.pic_save_select_overwrite_no_alert == 1);
    // The two overwrite options only make sense in mode 2, so they are disabled otherwise.
    startOverwrite_->setEnabled(mode_ == 2);
    noQuestion_->setEnabled(mode_ == 2);
}

int SaveModeDialog::openWith() {
    load();
    return openModal();
}

void SaveModeDialog::modeClicked(int mode) {
    // The question is asked only when switching into mode 2 from another mode; clicking mode 2
    // again asks nothing.
    if (mode == 2 && mode_ != 2) {
        const MessageAnswer answer = channel_.showMessage(
            "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要选择该选项吗？",
            "注意", MessageIcon::Question, MessageButtons::OkCancel);
        // The exclusive group has already checked mode 2, so declining re-checks the earlier radio
        // and leaves mode_ unchanged. Both Ok and Yes count as agreement.
        if (answer != MessageAnswer::Ok && answer != MessageAnswer::Yes) {
            modes_[mode_]->setChecked(true);
            return;
        }
    }
    mode_ = mode;
    modes_[mode_]->setChecked(true);
    startOverwrite_->setEnabled(mode_ == 2);
    noQuestion_->setEnabled(mode_ == 2);
}

void SaveModeDialog::saveAndClose() {
    // Reads the radios rather than mode_; modeClicked keeps the two in step.
    const int mode = modes_[1]->isChecked() ? 1 : modes_[2]->isChecked() ? 2 : 0;
    // Both checkbox states are passed even when the boxes are disabled outside mode 2.
    storeSaveMode(store_, prefs_, mode, startOverwrite_->isChecked(), noQuestion_->isChecked());
    accept();
}

// ---------------------------------------------------------------- histories

HistoryDialog::HistoryDialog(UserChannel& channel, PreferencesStore& store, QWidget* owner)
    : PreferenceDialog(QStringLiteral("自动填充设置"), QSize(346, 286), owner),
      channel_(channel),
      store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    // Builds one heading plus a row of label, count box and clear button. count is a reference, so
    // the new combo box is stored straight into the member passed in.
    auto section = [this, column](const QString& heading, QComboBox*& count,
                                  const QString& countName, void (HistoryDialog::*clear)()) {
        column->addWidget(new QLabel(heading, this));
        auto* row = new QHBoxLayout;
        row->addSpacing(12);
        auto* before = new QLabel(QStringLiteral("显示最近使用过的"), this);
        count = new QComboBox(this);
        // The items run 0..20 in order, so an item's index equals the count it shows; load() and
        // saveAndClose() depend on this.
        for (int n = 0; n <= 20; ++n)
            count->addItem(QString::number(n));
        count->setAccessibleName(countName);
        before->setBuddy(count);
        auto* clearButton = button(QStringLiteral("清空记录"), this);
        // Turning off auto-default keeps Enter from triggering the clear buttons.
        clearButton->setAutoDefault(false);
        connect(clearButton, &QPushButton::clicked, this, clear);
        row->addWidget(before);
        row->addWidget(count);
        row->addWidget(new QLabel(QStringLiteral("条记录。"), this));
        row->addStretch(1);
        row->addWidget(clearButton);
        column->addLayout(row);
    };
    section(QStringLiteral("【文字水印】中的可选文字列表："), textCount_,
            QStringLiteral("显示最近使用过的文字记录条数"), &HistoryDialog::clearTexts);
    section(QStringLiteral("【图片水印】中的可选图片列表："), pictureCount_,
            QStringLiteral("显示最近使用过的图片记录条数"), &HistoryDialog::clearPictures);
    auto* missingRow = new QHBoxLayout;
    missingRow->addSpacing(12);
    hideMissing_ = new QCheckBox(QStringLiteral("隐藏已不存在的图片"), this);
    hideMissing_->setAccessibleName(hideMissing_->text());
    missingRow->addWidget(hideMissing_);
    column->addLayout(missingRow);
    auto* pruneRow = new QHBoxLayout;
    pruneRow->addSpacing(12);
    auto* pruneButton = button(QStringLiteral("删除已不存在的图片记录"), this);
    pruneButton->setAutoDefault(false);
    pruneRow->addWidget(pruneButton);
    pruneRow->addStretch(1);
    column->addLayout(pruneRow);
    column->addStretch(1);
    QPushButton* ok = button(QStringLiteral("确定"), this);
    QPushButton* cancel = button(QStringLiteral("取消"), this);
    cancel->setAutoDefault(false);
    column->addLayout(buttonRow(ok, cancel));
    connect(pruneButton, &QPushButton::clicked, this, &HistoryDialog::prune);
    connect(ok, &QPushButton::clicked, this, &HistoryDialog::saveAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void HistoryDialog::load() {
    textCount_->setCurrentIndex(historyCount(store_, History::Text));
    pictureCount_->setCurrentIndex(historyCount(store_, History::Picture));
    hideMissing_->setChecked(hideMissingPictures(store_));
}

int HistoryDialog::openWith() {
    load();
    return openModal();
}

void HistoryDialog::clearTexts() {
    // Clears only on Ok; any other answer leaves the store untouched.
    if (channel_.showMessage("确定清空【文字水印】中使用过的文字记录？", "询问",
                             MessageIcon::Question, MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    clearHistory(store_, History::Text);
    channel_.showMessage("已清空", "提示", MessageIcon::Information);
}

void HistoryDialog::clearPictures() {
    if (channel_.showMessage("确定清空【图片水印】中使用过的图片地址记录？", "询问",
                             MessageIcon::Question, MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    clearHistory(store_, History::Picture);
    channel_.showMessage("已清空", "提示", MessageIcon::Information);
}

void HistoryDialog::prune() {
    // The number pruneMissingPictures returns is turned into the message text, which is shown in
    // every case.
    channel_.showMessage(pruneMessage(pruneMissingPictures(store_)), "提示",
                         MessageIcon::Information);
}

void HistoryDialog::saveAndClose() {
    // currentIndex() is the chosen count because of the 0..20 item order.
    storeHistorySettings(store_, textCount_->currentIndex(), pictureCount_->currentIndex(),
                         hideMissing_->isChecked());
    accept();
}

// ---------------------------------------------------------------- font map

namespace {

// Cuts spaces, tabs, CR and LF from both ends; an all-blank string gives an empty string. For "
// ab ", first is 2 and the last non-blank is 3, giving substr(2, 2) = "ab".
std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Opening the file tests that it exists and is readable. The QFileInfo check then also rejects
// directories, which the fopen test alone does not rule out.
bool opens(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return !QFileInfo(QString::fromStdString(path)).isDir();
}

}  // namespace

std::optional<FontMappingForm> checkFontMapping(FontMappingForm form, const FontCatalogue& fonts,
                                                UserChannel& channel) {
    form.name = trimmed(form.name);
    form.path = trimmed(form.path);
    // Shows the hint at the field, moves focus there and yields nullopt, which converts to the
    // empty optional return value.
    auto refuse = [&channel](FontMappingField field, const char* text) {
        channel.showBalloonHint(controlId(field), "提示", HintIcon::Warning, text);
        channel.focusControl(controlId(field));
        return std::nullopt;
    };
    // The checks run in order and stop at the first failure; with both fields empty, only the name
    // is reported.
    if (form.name.empty())
        return refuse(FontMappingField::Name, "字体名称不能为空");
    if (form.path.empty())
        return refuse(FontMappingField::Path, "字体路径不能为空");
    if (!opens(form.path))
        return refuse(FontMappingField::Path, "字体路径不存在，请重新选择。");
    // A name the catalogue already has faces for is refused, so a mapping cannot shadow an
    // existing family.
    if (fonts.faces(form.name))
        return refuse(FontMappingField::Name, "字体名称已存在，请重新输入");
    return form;
}

FontAddDialog::FontAddDialog(UserChannel* channel, AppPreferences& prefs, QWidget* owner)
    : PreferenceDialog(QStringLiteral("字体文件映射 - 添加"), QSize(551, 216), owner),
      channel_(channel),
      prefs_(prefs) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    auto row = [this, column](const QString& label, QLineEdit*& edit) {
        auto* line = new QHBoxLayout;
        auto* l = new QLabel(label, this);
        l->setFixedWidth(72);
        edit = new QLineEdit(this);
        edit->setAccessibleName(label);
        l->setBuddy(edit);
        line->addWidget(l);
        line->addWidget(edit, 1);
        column->addLayout(line);
        return line;
    };
    // With no channel given, hints go to this dialog's own fields through a QtUserChannel child.
    // The resolver reads name_ and path_ at call time, so it may be created before the rows exist.
    if (!channel_)
        channel_ = new QtUserChannel(
            this, [this](ControlId id) { return field(static_cast<FontMappingField>(id)); });
    row(QStringLiteral("字体名称："), name_);
    // The name is limited to 32 characters.
    name_->setMaxLength(32);
    QHBoxLayout* pathRow = row(QStringLiteral("字体路径："), path_);
    auto* chooser = button(QStringLiteral("选择..."), this);
    chooser->setAutoDefault(false);
    pathRow->addWidget(chooser);
    column->addStretch(1);
    QPushButton* ok = button(QStringLiteral("确定"), this);
    QPushButton* cancel = button(QStringLiteral("取消"), this);
    cancel->setAutoDefault(false);
    column->addLayout(buttonRow(ok, cancel));
    connect(chooser, &QPushButton::clicked, this, &FontAddDialog::choose);
    connect(ok, &QPushButton::clicked, this, &FontAddDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* FontAddDialog::field(FontMappingField f) const {
    // Any value other than Name yields path_.
    return f == FontMappingField::Name ? name_ : path_;
}

std::optional<FontMappingForm> FontAddDialog::ask(const FontCatalogue& fonts) {
    // fonts_ is set only while the dialog runs, so confirm() outside ask() does nothing.
    fonts_ = &fonts;
    // Resetting accepted_ makes cancel or close return nullopt rather than an earlier result.
    accepted_.reset();
    name_->clear();
    path_->clear();
    name_->setFocus();
    openModal();
    fonts_ = nullptr;
    return accepted_;
}

void FontAddDialog::confirm() {
    if (!fonts_)
        return;
    FontMappingForm form{name_->text().toStdString(), path_->text().toStdString()};
    // On failure, accepted_ becomes nullopt and the dialog stays open for correction; on success,
    // it holds the trimmed fields.
    accepted_ = checkFontMapping(form, *fonts_, *channel_);
    if (accepted_)
        accept();
}

void FontAddDialog::choose() {
    // Starts in the folder remembered from the last choice, shows only TrueType and OpenType files
    // in either case, and allows a single existing file.
    QFileDialog dialog(this, QStringLiteral("选择字体文件"),
                       QString::fromStdString(prefs_.file_dlg_choose_font),
                       QStringLiteral("字体文件 (*.ttf *.TTF *.ttc *.TTC *.otf *.OTF)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().first();
    // Only the folder is remembered, in the in-memory prefs, for the next opening.
    prefs_.file_dlg_choose_font = QFileInfo(chosen).absolutePath().toStdString();
    // Paths are UTF-8 here and the image library opens any of them: a font in a
    // folder with a Chinese name is as good as any other.
    path_->setText(chosen);
}

FontMapDialog::FontMapDialog(UserChannel* hints, PreferencesStore& store, AppPreferences& prefs,
                             Ports ports, QWidget* owner)
    : PreferenceDialog(QStringLiteral("字体文件映射"), QSize(768, 356), owner),
      store_(store),
      ports_(std::move(ports)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    list_ = new QTreeWidget(this);
    list_->setAccessibleName(QStringLiteral("字体文件映射"));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({QStringLiteral("字体名称"), QStringLiteral("字体路径")});
    list_->header()->resizeSection(0, 260);
    list_->header()->resizeSection(1, 468);
    column->addWidget(list_, 1);
    column->addWidget(
        wrapped(QStringLiteral("有些字体在软件中没有显示？可通过字体映射来使用这些字体。"), this));
    QPushButton* addButton = button(QStringLiteral("添加"), this);
    delete_ = button(QStringLiteral("删除"), this);
    delete_->setAutoDefault(false);
    delete_->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(addButton);
    row->addWidget(delete_);
    addButton->setDefault(true);
    column->addLayout(row);
    // Made once as a child of this dialog and reused on every Add; the hints channel is passed
    // through.
    add_ = new FontAddDialog(hints, prefs, this);
    // Delete is enabled only while at least one row is selected.
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { delete_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(addButton, &QPushButton::clicked, this, [this] {
        // Without a catalogue, Add does nothing.
        const std::shared_ptr<const FontCatalogue> fonts = ports_.catalogue();
        if (!fonts)
            return;
        if (std::optional<FontMappingForm> mapping = add_->ask(*fonts))
            addMapping(*mapping);
    });
    connect(delete_, &QPushButton::clicked, this, &FontMapDialog::deleteSelected);
}

void FontMapDialog::load() {
    list_->clear();
    for (const FontMapping& m : fontMappings(store_))
        new QTreeWidgetItem(list_,
                            {QString::fromStdString(m.name), QString::fromStdString(m.file)});
    delete_->setEnabled(false);
}

int FontMapDialog::openWith() {
    load();
    return openModal();
}

void FontMapDialog::addMapping(const FontMappingForm& mapping) {
    if (std::shared_ptr<const FontCatalogue> fonts = ports_.catalogue()) {
        // The published catalogue is const and shared, so the change goes into a copy that is
        // finished and then published. With no catalogue, this step is skipped, but the mapping is
        // still stored and listed.
        auto changed = std::make_shared<FontCatalogue>(*fonts);
        changed->addFontMappings({{mapping.name, mapping.path}});
        changed->finish();
        ports_.publish(std::move(changed));
    }
    const QString name = QString::fromStdString(mapping.name);
    // added is optional and is called only when set.
    if (ports_.added)
        ports_.added(name);
    // Stores the mapping as name to path under the Fonts key.
    store_.writeText(StoreKey::Fonts, mapping.name, mapping.path);
    new QTreeWidgetItem(list_, {name, QString::fromStdString(mapping.path)});
}

void FontMapDialog::deleteSelected() {
    std::vector<int> rows;
    for (QTreeWidgetItem* item : list_->selectedItems())
        rows.push_back(list_->indexOfTopLevelItem(item));
    // Descending order keeps the remaining indices valid while rows are taken out. For selected
    // rows 1 and 3, taking 3 first leaves row 1 in place; taking 1 first would move old row 3 to
    // index 2.
    std::sort(rows.rbegin(), rows.rend());
    std::shared_ptr<const FontCatalogue> fonts = ports_.catalogue();
    // With no catalogue, there is nothing to copy, but the rows are still removed from the list
    // and the store.
    auto changed = fonts ? std::make_shared<FontCatalogue>(*fonts) : nullptr;
    QStringList names;
    for (int row : rows) {
        QTreeWidgetItem* item = list_->takeTopLevelItem(row);
        names << item->text(0);
        delete item;
        store_.deleteValue(StoreKey::Fonts, names.back().toStdString());
        if (changed)
            changed->removeMappedFamily(names.back().toStdString());
    }
    // The catalogue first: the font the panel falls back to is looked up in it.
    if (changed)
        ports_.publish(std::move(changed));
    // removed is optional and gets each deleted name, in the same descending row order.
    if (ports_.removed)
        for (const QString& name : names)
            ports_.removed(name);
    // Returns focus to the list, since the delete button may have just become disabled.
    list_->setFocus();
}

}  // namespace rz
