#pragma once
// The slice tool's window: a source folder, the horizontal and vertical
// divisions (each by a count of even parts or by pixels a piece), the output
// folder and format, and whether each picture gets its page.

#include "shell/tool_window.h"
#include "tools/slice/slice_run.h"

class QGroupBox;
class QRadioButton;

namespace rz {

class PreferencesStore;

class SliceToolWindow : public ToolWindow {
    Q_OBJECT
public:
    SliceToolWindow(QWidget* mainWindow, PreferencesStore& store, UserChannel* channel = nullptr);

    // The window's inputs as the check reads them.
    SliceForm form() const;
    // "开始处理".
    void start();

    // One direction's controls: the check box that heads its frame, the
    // by-count radio and field, the by-pixels radio and field.
    struct Division {
        QWidget* group = nullptr;  // the check box and the frame below it
        QCheckBox* box = nullptr;
        QRadioButton* byCount = nullptr;
        QLineEdit* count = nullptr;
        QRadioButton* byPixels = nullptr;
        QLineEdit* pixels = nullptr;
    };

    SourceFormatBoxes* formatBoxes() const { return formats_; }
    QCheckBox* subfolderBox() const { return subfolders_; }
    const Division& horizontal() const { return horizontal_; }
    const Division& vertical() const { return vertical_; }
    QLineEdit* outputField() const { return outputField_; }
    QPushButton* outputButton() const { return outputButton_; }
    OutputFormatRow* outputFormat() const { return outputFormat_; }
    QCheckBox* pageBox() const { return page_; }
    QPushButton* startButton() const { return start_; }

protected:
    void reloadOptions() override;
    void sourceChosen(const QString& path) override;
    void setInputsEnabled(bool enabled) override;
    QWidget* controlWidget(ControlId id) const override;
    RunEnd runEnd() const override;

private:
    Division makeDivision(const QString& caption, const QString& countText);
    void updateDivision(const Division& division, bool focusField);

    PreferencesStore& store_;
    QGroupBox* sourceGroup_;
    SourceFormatBoxes* formats_;
    QCheckBox* subfolders_;
    Division horizontal_;
    Division vertical_;
    QGroupBox* outputGroup_;
    QLineEdit* outputField_;
    QPushButton* outputButton_;
    OutputFormatRow* outputFormat_;
    QCheckBox* page_;
    QPushButton* start_;
    QString runOutput_;
};

}  // namespace rz
