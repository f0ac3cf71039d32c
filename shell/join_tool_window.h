#pragma once
// The join tool's window: a source folder (one result per first-level
// subfolder) or a hand-made picture list (one result), the layout with its size
// rule and spacing, the output folder and format. Resizable and opened
// maximised; the left of the window is kept for the join preview.

#include <QFrame>

#include "shell/tool_window.h"
#include "tools/join/join_run.h"

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QRadioButton;
class QStatusBar;

namespace rz {

class JoinPreviewController;
class PictureCanvas;
class PreferencesStore;

class JoinToolWindow : public ToolWindow {
    Q_OBJECT
public:
    JoinToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel = nullptr);

    // The window's inputs as the check reads them.
    JoinForm form() const;
    // "开始拼接".
    void start();

    // Takes `path` as the source folder the way the picker does (`fromPicker`)
    // or a drop does; false after the refusal of a folder with nothing to join.
    bool chooseJoinFolder(const QString& path, bool fromPicker);
    // Appends pictures to the list, as "添加" and a drop in list mode do.
    void addPictures(const QStringList& paths);
    void dropPaths(const QStringList& paths) override;

    QRadioButton* folderModeRadio() const { return folderMode_; }
    QRadioButton* listModeRadio() const { return listMode_; }
    QCheckBox* previewOffBox() const { return previewOff_; }
    SourceFormatBoxes* formatBoxes() const { return formats_; }
    QListWidget* pictureList() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* clearButton() const { return clear_; }
    QRadioButton* verticalRadio() const { return vertical_; }
    QRadioButton* horizontalRadio() const { return horizontal_; }
    QComboBox* widthRuleList() const { return widthRule_; }
    QComboBox* heightRuleList() const { return heightRule_; }
    QLabel* sizeRuleLabel() const { return sizeLabel_; }
    QLineEdit* customSizeField() const { return customSize_; }
    QSlider* spacingSlider() const { return spacing_; }
    QLabel* spacingLabel() const { return spacingValue_; }
    QLineEdit* outputField() const { return outputField_; }
    QPushButton* outputButton() const { return outputButton_; }
    OutputFormatRow* outputFormat() const { return outputFormat_; }
    QPushButton* startButton() const { return start_; }
    PictureCanvas* previewPane() const { return pane_; }
    JoinPreviewController* preview() const { return preview_; }
    QStatusBar* statusBar() const { return status_; }
    QLabel* statusPart(int index) const { return index == 0 ? statusReady_ : statusDetail_; }

protected:
    void reloadOptions() override;
    void sourceChosen(const QString& path) override;
    void setInputsEnabled(bool enabled) override;
    QWidget* controlWidget(ControlId id) const override;
    RunEnd runEnd() const override;

private:
    void pickFolder();
    void pickPictures();
    void removeSelected();
    void clearPictures();
    void updateListButtons();
    void showSourceType();
    void showLayout();
    void chooseSizeRule(int rule);
    // Where the join preview is made; a run in progress leaves the pane alone.
    void makePreview();

    PreferencesStore& store_;
    QWidget* panel_;
    PictureCanvas* pane_;
    JoinPreviewController* preview_ = nullptr;
    QStatusBar* status_;
    QLabel* statusReady_;
    QLabel* statusDetail_;
    QRadioButton* folderMode_;
    QRadioButton* listMode_;
    QCheckBox* previewOff_;
    QWidget* folderRow_;
    SourceFormatBoxes* formats_;
    QWidget* listRow_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* clear_;
    std::vector<std::string> pictures_;  // the list in the order added, duplicates kept
    QString pickerFolder_;
    QRadioButton* vertical_;
    QRadioButton* horizontal_;
    QLabel* sizeLabel_;
    QComboBox* widthRule_;
    QComboBox* heightRule_;
    QLineEdit* customSize_;
    QSlider* spacing_;
    QLabel* spacingValue_;
    QLineEdit* outputField_;
    QPushButton* outputButton_;
    OutputFormatRow* outputFormat_;
    QPushButton* start_;
    QLabel* helpLink_;
    QString runOutput_;
};

}  // namespace rz
