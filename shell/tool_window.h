#pragma once
// What the batch tool windows share: created once and afterwards only hidden
// and shown, opening one hides the main window and closing it shows the main
// window again; the source folder field with its picker (the root refused) and
// the drop of one folder; the close-while-running question; a run on the
// shared parallel runner whose progress arrives here as values, never from a
// worker touching a widget.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "services/run_handle.h"
#include "services/user_channel.h"
#include "tools/picture_run.h"
#include "tools/tool_files.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace rz {

class QtUserChannel;

// One check box per shown source format, kept as the tools' bit set.
class SourceFormatBoxes : public QWidget {
    Q_OBJECT
public:
    // `offered`: the bits of the formats this tool reads (every shown one by
    // default).
    explicit SourceFormatBoxes(QWidget* parent = nullptr, int offered = -1);
    int bits() const;
    void setBits(int bits);
    QCheckBox* box(std::string_view name) const;

private:
    std::vector<std::pair<int, QCheckBox*>> boxes_;
    int hiddenBits_ = 0;  // kept as stored, never shown
};

// The output format row: "JPG"/"PNG", the quality slider with its label, and
// for PNG "透明度", "PNG-8" and the colour list.
class OutputFormatRow : public QWidget {
    Q_OBJECT
public:
    explicit OutputFormatRow(QWidget* parent = nullptr);

    bool toJpg() const;
    void setFormat(const std::string& format);
    int quality() const;
    void setQuality(int quality);
    bool keepTransparency() const;
    void setKeepTransparency(bool on);
    bool png8() const;
    void setPng8(bool on);
    int colours() const;
    void setColours(int colours);

    QComboBox* formatList() const { return format_; }
    QSlider* qualitySlider() const { return quality_; }
    QLabel* qualityLabel() const { return qualityValue_; }
    QCheckBox* transparencyBox() const { return transparent_; }
    QCheckBox* png8Box() const { return png8_; }
    QComboBox* colourList() const { return colours_; }

signals:
    void formatChanged();

private:
    void updateShown();

    QComboBox* format_;
    QLabel* qualityCaption_;
    QSlider* quality_;
    QLabel* qualityValue_;
    QCheckBox* transparent_;
    QCheckBox* png8_;
    QLabel* coloursCaption_;
    QComboBox* colours_;
};

// The multi-file picker of the tools with a picture list ("选择图片 - 支持多选",
// the jpg, gif, png and bmp filters), starting in `startFolder`, which then
// becomes the chosen files' folder. The chosen files, none when cancelled.
QStringList pickToolPictures(QWidget* parent, QString& startFolder);

// The PNG-8 colour list on its own (the PNG tool shows it without the rest).
void fillColourList(QComboBox* list);
int colourListValue(const QComboBox* list);
void setColourListValue(QComboBox* list, int colours);

class ToolWindow : public QWidget {
    Q_OBJECT
public:
    // `channel`: where the window's texts go; null gives the desktop's own
    // (message boxes and balloon hints at this window's controls).
    ToolWindow(QWidget* mainWindow, const QString& title, QSize clientSize,
               UserChannel* channel = nullptr);
    ~ToolWindow() override;

    // Hides the main window, clears the fields, reloads the stored options and
    // shows this window.
    void openTool();
    bool running() const { return running_; }
    UserChannel& channel() { return *channel_; }

    QLineEdit* sourceField() const { return sourceField_; }
    QPushButton* sourceButton() const { return sourceButton_; }
    QProgressBar* progressBar() const { return progress_; }

    // Takes `path` as the source folder (the picker, a drop, a test).
    void chooseSource(const QString& path);
    // What a drop of these paths does: by default one folder becomes the
    // source, the root refused.
    virtual void dropPaths(const QStringList& paths);

    // The worker count of a run (one per core by default).
    void setWorkers(int workers) { workers_ = workers; }

signals:
    // A run began: previews still in the making are no longer wanted.
    void runStarted();
    // A run is over and its end sequence has been shown.
    void runEnded();

protected:
    // Each opening: the stored options into the controls; fields cleared.
    virtual void reloadOptions() = 0;
    // A source was chosen.
    virtual void sourceChosen(const QString& path) = 0;
    // The inputs a run disables.
    virtual void setInputsEnabled(bool enabled) = 0;
    // The widget behind one of the form's control ids (balloon hints, focus).
    virtual QWidget* controlWidget(ControlId id) const = 0;

    // Makes the source row's widgets (placed by the subclass). `refuseRoot`:
    // the picker refuses the file-system root and opens again.
    void makeSourceRow(const QString& pickerTitle,
                       const QString& buttonText = QStringLiteral("选择..."),
                       bool refuseRoot = true);
    // For the tools whose window the user sizes: no fixed size, a maximise
    // box, never narrower than `minimumWidth`; the first showing is maximised.
    void makeResizable(int minimumWidth, int minimumHeight);
    // A dropped folder's path as the source field shows it (no trailing "/").
    static QString droppedFolder(const QString& path);

    // The work of a run, on the worker: every picture with the given progress
    // and stop token.
    using RunWork = std::function<PictureRunOutcome(ToolProgress&, std::stop_token)>;
    // Starts `work` on its own thread with the inputs disabled; false (after the
    // error box "启动线程失败") when no thread could be started.
    bool startRun(long total, RunWork work);
    // The shared steps of a tool's start. Everything before the worker runs
    // here, on this thread, so every hint, question and box of the start comes
    // from here: `check` the form, `store` the options of a valid start, then
    // `gather` the pictures (the walk, the output folders made). The pictures,
    // or nothing when the run must not start; a path over the limit ends the
    // program, as the walk has told the user.
    template <typename Check, typename Store, typename Gather>
    std::optional<std::vector<ToolFile>> checkStoreGather(Check&& check, Store&& store,
                                                          Gather&& gather) {
        if (!check())
            return std::nullopt;
        store();
        std::vector<ToolFile> files;
        if (!walkReady(gather(files)))
            return std::nullopt;
        return files;
    }
    // True when a start's walk gathered its pictures; a path over the limit
    // ends the program.
    static bool walkReady(ToolFilesOutcome walked);
    // Runs the jobs of a valid start on the workers:
    // `run(jobs, workers, progress, stop)` on the run's own thread.
    template <typename Jobs, typename Run>
    bool runJobs(Jobs jobs, Run run) {
        const long total = static_cast<long>(jobs.size());
        return startRun(total,
                        [jobs = std::move(jobs), run = std::move(run), workers = workerCount()](
                            ToolProgress& progress, std::stop_token stop) {
                            return run(jobs, workers, progress, std::move(stop));
                        });
    }
    // What the end question asks and which folder Yes opens.
    struct RunEnd {
        QString question;
        QString folder;
    };
    virtual RunEnd runEnd() const = 0;
    // After every end (completed, stopped, failed).
    virtual void afterRun() {}

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int workerCount() const;

    void pickSource();
    void finishRun(const PictureRunOutcome& outcome);
    void backToMainWindow();

    QPointer<QWidget> mainWindow_;
    UserChannel* channel_;
    QString pickerTitle_;
    bool refuseRoot_ = true;
    QLineEdit* sourceField_ = nullptr;
    QPushButton* sourceButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::optional<RunHandle> run_;
    bool running_ = false;
    bool stopAsked_ = false;
    int workers_ = 0;
};

}  // namespace rz
