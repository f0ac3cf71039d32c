#pragma once
// The crop tool's window: the preview area on the left, the control panel
// (400 wide) on the right, a three-part status bar below. The source is a
// folder or a hand-made picture list; the crop rule's fields follow the
// chosen mode; results go to a folder or over the sources.

#include <vector>

#include "shell/tool_window.h"
#include "tools/crop/crop_run.h"

class QButtonGroup;
class QGroupBox;
class QListWidget;
class QRadioButton;
class QStatusBar;

namespace rz {

class CropPreviewController;
class PictureCanvas;
class PreferencesStore;

class CropToolWindow : public ToolWindow {
    Q_OBJECT
public:
    CropToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel = nullptr);

    // The window's inputs as the start check reads them.
    CropForm form() const;
    // "开始裁剪".
    void start();
    // Pictures for the list, as "添加" or a drop in list mode adds them.
    void addPictures(const QStringList& paths);
    // "删除": the selected entries of the list.
    void removeSelectedPictures();
    void dropPaths(const QStringList& paths) override;

    QRadioButton* folderSourceRadio() const { return folderSource_; }
    QRadioButton* listSourceRadio() const { return listSource_; }
    SourceFormatBoxes* formatBoxes() const { return formats_; }
    QCheckBox* subfolderBox() const { return subfolders_; }
    QListWidget* pictureList() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* clearButton() const { return clear_; }
    QComboBox* modeList() const { return mode_; }
    QComboBox* anchorList() const { return anchor_; }
    QRadioButton* pixelUnitRadio() const { return pixelUnit_; }
    QRadioButton* percentUnitRadio() const { return percentUnit_; }
    // The numeric fields in their fixed order: fixed width and height, percent
    // width and height, ratio width and height, then the pixel and the percent
    // margins left, right, top, bottom.
    const std::vector<QLineEdit*>& numericFields() const { return fields_; }
    QRadioButton* saveToFolderRadio() const { return saveToFolder_; }
    QRadioButton* overwriteRadio() const { return overwrite_; }
    QLineEdit* outputField() const { return outputField_; }
    QPushButton* outputButton() const { return outputButton_; }
    QCheckBox* keepFormatBox() const { return keepFormat_; }
    OutputFormatRow* outputFormat() const { return outputFormat_; }
    QPushButton* startButton() const { return start_; }
    QStatusBar* statusBar() const { return status_; }
    QLabel* statusPart(int index) const { return statusParts_[index]; }
    PictureCanvas* previewPane() const { return previewArea_; }
    CropPreviewController* preview() const { return preview_; }

signals:
    // Something that changes what a run would make has changed (the preview
    // follows it).
    void cropSettingsChanged();

protected:
    void reloadOptions() override;
    void sourceChosen(const QString& path) override;
    void setInputsEnabled(bool enabled) override;
    QWidget* controlWidget(ControlId id) const override;
    RunEnd runEnd() const override;
    void afterRun() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeSourceGroup();
    QWidget* makeRuleGroup();
    QWidget* makeSaveGroup();
    QLineEdit* makeField(int maxLength, const QString& caption);
    void showSourceType();
    void showRuleFields();
    void showSaveRows();
    void chooseSaveToFolder();
    void chooseOverwrite();
    void pickPictures();
    void updateListButtons();
    void resetStatus();
    // Tab in a numeric field: the next (or previous) shown field, around.
    void focusNextField(QLineEdit* from, bool forward);
    QLineEdit* fieldFor(std::string CropSettings::*text) const;

    PreferencesStore& store_;
    PictureCanvas* previewArea_;
    CropPreviewController* preview_ = nullptr;
    QWidget* panel_;
    QRadioButton* folderSource_;
    QRadioButton* listSource_;
    QWidget* folderRow_;
    QWidget* listRow_;
    SourceFormatBoxes* formats_;
    QCheckBox* subfolders_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* clear_;
    QComboBox* mode_;
    QComboBox* anchor_;
    QWidget* unitRow_;
    QRadioButton* pixelUnit_;
    QRadioButton* percentUnit_;
    QWidget* fixedRow_;
    QWidget* percentRow_;
    QWidget* ratioRow_;
    QWidget* pixelMarginRows_;
    QWidget* percentMarginRows_;
    std::vector<QLineEdit*> fields_;
    QRadioButton* saveToFolder_;
    QRadioButton* overwrite_;
    QWidget* outputRow_;
    QLineEdit* outputField_;
    QPushButton* outputButton_;
    QCheckBox* keepFormat_;
    QWidget* formatRow_;
    OutputFormatRow* outputFormat_;
    QPushButton* start_ = nullptr;
    QStatusBar* status_;
    QLabel* statusParts_[3];
    // The paths behind the list box's entries, in the order added.
    std::vector<std::string> pictures_;
    // The text a numeric field had when it took the focus or last applied.
    QString fieldStartText_;
    bool runOverwrote_ = false;
    // "直接覆盖原图" was confirmed: the output row, keep format and the format
    // row are out of use until "处理后保存到" is ticked again.
    bool outputGivenUp_ = false;
    QString runFolder_;
    QString pickerFolder_;
};

}  // namespace rz
