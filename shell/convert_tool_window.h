/*
 * Declares the conversion tool window: a ToolWindow subclass whose getters expose its controls,
 * whose form and start read the inputs and launch a run, and whose protected overrides answer the
 * base class's hooks.
 */
#pragma once
// The format conversion tool's window.

#include "shell/tool_window.h"
#include "tools/convert/convert_run.h"

class QGroupBox;

namespace rz {

class PreferencesStore;

class ConvertToolWindow : public ToolWindow {
    Q_OBJECT
public:
    ConvertToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel = nullptr);

    // The window's inputs as the check reads them.
    ConvertForm form() const;
    // "开始转换".
    void start();

    // Accessors to the window's own child widgets, for callers that drive or inspect its controls.
    SourceFormatBoxes* formatBoxes() const { return formats_; }
    QCheckBox* subfolderBox() const { return subfolders_; }
    QLineEdit* outputField() const { return outputField_; }
    QPushButton* outputButton() const { return outputButton_; }
    OutputFormatRow* outputFormat() const { return outputFormat_; }
    QCheckBox* keepExtensionBox() const { return keepExtension_; }
    QPushButton* startButton() const { return start_; }

protected:
    void reloadOptions() override;
    void sourceChosen(const QString& path) override;
    void setInputsEnabled(bool enabled) override;
    QWidget* controlWidget(ControlId id) const override;
    RunEnd runEnd() const override;

private:
    // Held by reference, so the store must outlive the window.
    PreferencesStore& store_;
    QGroupBox* sourceGroup_;
    QGroupBox* outputGroup_;
    QLabel* formatsLabel_;
    SourceFormatBoxes* formats_;
    QCheckBox* subfolders_;
    QLineEdit* outputField_;
    QPushButton* outputButton_;
    OutputFormatRow* outputFormat_;
    QCheckBox* keepExtension_;
    QPushButton* start_;
    // Output folder of the last started run, handed out by runEnd.
    QString runOutput_;
};

}  // namespace rz
