#pragma once
// The small modal dialogs of the settings menu: the save mode after a run and
// the watermark histories. They share one pattern: a fixed size, centred on the
// screen each time they open, modal over their owner (which is disabled while
// they are open and active again afterwards), Enter for the default button and
// Esc for cancel. Each is made once and re-reads its values on every opening.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace rz {

class PreferencesStore;
class UserChannel;
struct AppPreferences;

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

}  // namespace rz
