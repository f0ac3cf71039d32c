#pragma once
// The small modal dialogs of the settings menu: the save mode after a run and
// the watermark histories. They share one pattern: a fixed size, centred on the
// screen each time they open, modal over their owner (which is disabled while
// they are open and active again afterwards), Enter for the default button and
// Esc for cancel. Each is made once and re-reads its values on every opening.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;
class QPushButton;
class QRadioButton;

namespace rz {

class PreferencesStore;
class UserChannel;
struct AppPreferences;
class FontCatalogue;

// Where a dialog of `size` opens on a screen with this available area: centred
// horizontally, a little above the middle.
QPoint preferenceDialogPosition(const QRect& available, QSize size);

class PreferenceDialog : public QDialog {
    Q_OBJECT
public:
    PreferenceDialog(const QString& title, QSize clientSize, QWidget* owner);
    // Centres the dialog and runs it modally; the dialog's result.
    int openModal();
};

// "设置图片处理完成后, 下一次的保存模式".
class SaveModeDialog : public PreferenceDialog {
    Q_OBJECT
public:
    SaveModeDialog(UserChannel& channel, PreferencesStore& store, AppPreferences& prefs,
                   QWidget* owner);
    // Shows the stored values and runs the dialog.
    int openWith();
    void load();
    QRadioButton* modeButton(int mode) const { return modes_[mode]; }
    QCheckBox* startOverwriteBox() const { return startOverwrite_; }
    QCheckBox* noQuestionBox() const { return noQuestion_; }
    QPushButton* saveButton() const { return save_; }
    int chosenMode() const { return mode_; }
    // A radio clicked: mode 2 asks first and Cancel puts the earlier mode back.
    void modeClicked(int mode);
    void saveAndClose();

private:
    UserChannel& channel_;
    PreferencesStore& store_;
    AppPreferences& prefs_;
    QRadioButton* modes_[3];
    QCheckBox* startOverwrite_;
    QCheckBox* noQuestion_;
    QPushButton* save_;
    int mode_ = 0;
};

// "自动填充设置".
class HistoryDialog : public PreferenceDialog {
    Q_OBJECT
public:
    HistoryDialog(UserChannel& channel, PreferencesStore& store, QWidget* owner);
    int openWith();
    void load();
    QComboBox* textCount() const { return textCount_; }
    QComboBox* pictureCount() const { return pictureCount_; }
    QCheckBox* hideMissingBox() const { return hideMissing_; }
    void clearTexts();
    void clearPictures();
    void prune();
    void saveAndClose();

private:
    UserChannel& channel_;
    PreferencesStore& store_;
    QComboBox* textCount_;
    QComboBox* pictureCount_;
    QCheckBox* hideMissing_;
};

// The add dialog's fields as typed.
struct FontMappingForm {
    std::string name;
    std::string path;
};
enum class FontMappingField { Name = 1, Path = 2 };

// Trims both fields and checks them in order: a name, a path, a file that opens,
// a name that is not yet a family of `fonts`. The first failure is a balloon hint
// at its field (which gets the focus); nullopt then. Every path the program can
// open is accepted, whatever characters it holds.
std::optional<FontMappingForm> checkFontMapping(FontMappingForm form, const FontCatalogue& fonts,
                                                UserChannel& channel);

// "字体文件映射 - 添加".
class FontAddDialog : public PreferenceDialog {
    Q_OBJECT
public:
    // `channel`: where the checks' hints go; nullptr: hints at this dialog's fields.
    FontAddDialog(UserChannel* channel, AppPreferences& prefs, QWidget* owner);
    // Empty fields, the focus in the name; the checked mapping when accepted.
    std::optional<FontMappingForm> ask(const FontCatalogue& fonts);
    QLineEdit* nameField() const { return name_; }
    QLineEdit* pathField() const { return path_; }
    QWidget* field(FontMappingField f) const;
    void confirm();

private:
    void choose();

    UserChannel* channel_;
    AppPreferences& prefs_;
    QLineEdit* name_;
    QLineEdit* path_;
    const FontCatalogue* fonts_ = nullptr;
    std::optional<FontMappingForm> accepted_;
};

// "字体文件映射": the user's font files under names of their own. Changes act at
// once: the store, the catalogue the program draws with and the panel's font list.
class FontMapDialog : public PreferenceDialog {
    Q_OBJECT
public:
    struct Ports {
        std::function<std::shared_ptr<const FontCatalogue>()> catalogue;
        std::function<void(std::shared_ptr<const FontCatalogue>)> publish;
        std::function<void(const QString&)> added;    // to the top of the font list
        std::function<void(const QString&)> removed;  // out of the font list
    };
    // `hints`: where the add dialog's hints go (nullptr: at its own fields).
    FontMapDialog(UserChannel* hints, PreferencesStore& store, AppPreferences& prefs, Ports ports,
                  QWidget* owner);
    int openWith();
    void load();
    QTreeWidget* mappings() const { return list_; }
    QPushButton* deleteButton() const { return delete_; }
    FontAddDialog* addDialog() const { return add_; }
    // Adds a checked mapping; deletes the selected rows.
    void addMapping(const FontMappingForm& mapping);
    void deleteSelected();

private:
    PreferencesStore& store_;
    Ports ports_;
    QTreeWidget* list_;
    QPushButton* delete_;
    FontAddDialog* add_;
};

}  // namespace rz
