/*
 * Declares the PNG tool's window as a ToolWindow subclass that overrides the base hooks for
 * reloading options, reacting to a chosen source, enabling or disabling inputs, mapping a
 * ControlId to a widget and ending a run. form() gathers the controls' state into a PngToolForm,
 * and start() begins processing. The public accessors hand out each control, so outside code can
 * read or drive the widgets directly. The last three fields keep two strings and a flag alongside
 * the controls.
 */
#pragma once
// The PNG tool's window: a banner, the source, resizing, where results go
// (a folder or over the sources), transparency and PNG-8.

#include "shell/tool_window.h"
#include "tools/png/png_run.h"

class QGroupBox;
class QRadioButton;

namespace rz {

class PreferencesStore;

class PngToolWindow : public ToolWindow {
    Q_OBJECT
public:
    // The store is held by reference in store_, so it must outlive the window; channel may be left
    // as nullptr.
    PngToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel = nullptr);

    // Builds the PngToolForm from the current state of the controls below.
    PngToolForm form() const;
    // "开始处理".
    void start();

    QCheckBox* subfolderBox() const { return subfolders_; }
    QCheckBox* resizeBox() const { return resize_; }
    QComboBox* modeList() const { return mode_; }
    QComboBox* sideList() const { return side_; }
    QLineEdit* targetField() const { return target_; }
    QCheckBox* keepRatioBox() const { return keepRatio_; }
    QRadioButton* saveToFolderRadio() const { return saveToFolder_; }
    QRadioButton* overwriteRadio() const { return overwrite_; }
    QLineEdit* outputField() const { return outputField_; }
    QPushButton* outputButton() const { return outputButton_; }
    QCheckBox* transparencyBox() const { return transparent_; }
    QCheckBox* png8Box() const { return png8_; }
    QComboBox* colourList() const { return colours_; }
    QPushButton* startButton() const { return start_; }
    QWidget* banner() const { return banner_; }

protected:
    void reloadOptions() override;
    void sourceChosen(const QString& path) override;
    void setInputsEnabled(bool enabled) override;
    // Maps a ControlId to one of this window's widgets.
    QWidget* controlWidget(ControlId id) const override;
    RunEnd runEnd() const override;
    void afterRun() override;

private:
    void updateResizeControls();
    void chooseSaveToFolder();
    void chooseOverwrite();

    PreferencesStore& store_;
    QWidget* banner_;
    QGroupBox* sourceGroup_;
    QGroupBox* resizeGroup_;
    QGroupBox* saveGroup_;
    QCheckBox* subfolders_;
    QCheckBox* resize_;
    QComboBox* mode_;
    QComboBox* side_;
    QLineEdit* target_;
    QCheckBox* keepRatio_;
    QPushButton* help_;
    QRadioButton* saveToFolder_;
    QRadioButton* overwrite_;
    QLineEdit* outputField_;
    QPushButton* outputButton_;
    QCheckBox* transparent_;
    QCheckBox* png8_;
    QLabel* coloursCaption_;
    QComboBox* colours_;
    QPushButton* start_;
    QString rememberedOutput_;
    QString runFolder_;
    bool runOverwrote_ = false;
};

}  // namespace rz
