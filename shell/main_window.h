#pragma once
// The main window: the toolbar with every command, the picture list on the left,
// the settings panel on the right, a two-part status bar below. The list and the
// panel plug into the places made for them here; every toolbar button, menu entry
// and shortcut arrives at `runCommand` with its command id.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/batch_start.h"
#include "batch/run_progress.h"
#include "core/settings/processing_setup.h"

#include "shell/help_popup.h"

class QLabel;
class QMenu;
class QScreen;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace rz {

class BatchSession;
class ProgressWindow;
class QtUserChannel;
class UserChannel;
struct DesktopState;

QString mainWindowTitle();
// The About box's text.
QString aboutText();

// What the settings menu shows when it is opened.
struct SettingsMenuModel {
    bool showThumbnails = true;
    bool parseFileFormat = true;
    bool recordSaveToPath = false;
    QString cmykProfile;         // file name of the current default CMYK profile
    QStringList recentProfiles;  // file names, newest first (at most 10)
};

// Fills `menu` with the settings menu's entries; each entry's data is its command id.
void fillSettingsMenu(QMenu* menu, const SettingsMenuModel& model);

// The picture list's context menu.
void fillListContextMenu(QMenu* menu, bool anySelected, bool anyListed, bool showThumbnails);

// The three small menus of the settings panel.
enum class PanelMenu { Unit, Compression, Angle };
void fillPanelMenu(QMenu* menu, PanelMenu which);

// The CMYK profile file a command of 35506..35512 chooses.
QString cmykProfileForCommand(int id);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(DesktopState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Sizes the window by the screen's available area and centres it.
    void placeOnScreen(const QScreen* screen);

    DesktopState& state() { return state_; }
    QtUserChannel* channel() const { return channel_; }
    UserChannel& userChannel() const;
    QLabel* statusPart(int index) const { return index == 0 ? statusCount_ : statusInfo_; }
    QSize clientSize() const;

    // Commands. A command without a handler does nothing.
    using CommandHandler = std::function<void()>;
    void setCommandHandler(int id, CommandHandler handler);
    QAction* toolbarAction(int id) const;
    QToolBar* commandBar() const { return toolbar_; }

    // Builds the settings menu as it is right now (the "软件设置" button calls it
    // on every press).
    void rebuildSettingsMenu(QMenu* menu);
    QMenu* settingsMenu() const { return settingsMenu_; }

    // The places of the picture list and the settings panel.
    void setPictureList(QWidget* list);
    void setSettingsPanel(QWidget* panel);
    QScrollArea* panelArea() const { return panelArea_; }
    QWidget* listArea() const { return listArea_; }
    QWidget* listHint() const { return hint_; }
    QWidget* banner() const { return banner_; }
    // The panel's content grew or shrank.
    void panelContentChanged() { relayout(); }

    // While the preview shows its descriptions there, the list's status texts
    // wait: the list puts them back when the preview closes.
    void holdStatus(bool held) { statusHeld_ = held; }

    // The list tells the window its count and selection: toolbar states, the hint
    // picture and status part 0 follow.
public slots:
    void setListState(int count, int selected);
    void setStatusText(int part, const QString& text);
    void runCommand(int id);

public:
    // F1 help.
    HelpTable& helpTable() { return help_; }
    HelpPopup* helpPopup() const { return helpPopup_; }
    void showHelpAt(QWidget* control, QPoint globalPointer);

    // How the current options are validated into a setup (the settings panel's
    // collection); without one the stored record is checked. For a preview the
    // text overlay is left for the preview's worker to draw.
    enum class CollectFor { Run, Preview };
    using SettingsCollector = std::function<std::optional<ProcessingSetup>(CollectFor)>;
    void setSettingsCollector(SettingsCollector collector);
    std::optional<ProcessingSetup> collectSettingsNow(CollectFor purpose = CollectFor::Run);

    // Where a batch run takes its pictures and output choices from (the picture
    // list, the settings panel's output block) and gives the output mode back.
    struct RunPorts {
        std::function<std::vector<RunItem>()> items;
        std::function<OutputForm()> outputForm;
        std::function<OutputModeState()> outputModes;
        std::function<void(const OutputModeState&)> applyOutputModes;
    };
    void setRunPorts(RunPorts ports) { runPorts_ = std::move(ports); }
    const RunPorts& runPorts() const { return runPorts_; }
    // "开始处理": the checks, then the run with the progress window.
    void startBatch();
    ProgressWindow* progressWindow() const { return progressWindow_; }
    BatchSession* batchSession() const { return session_; }

    // Called before the window closes (the run in progress stops there).
    void setCloseHook(std::function<void()> hook) { closeHook_ = std::move(hook); }

signals:
    // A settings profile was loaded into the record: the panel shows it.
    void processingRecordReloaded();
    // "开始处理" became available or unavailable (the panel has its own button).
    void startEnabledChanged(bool enabled);
    // A picture of the run ended; `written`: its source was overwritten (the list
    // remakes its thumbnail and clears its pending turn).
    void runPictureFinished(qulonglong index, bool written);
    // The run's end sequence is over.
    void runEnded(bool stopped);
    // A run began: the thumbnail threads leave it the cores.
    void runStarted();
    // Files and folders dropped on the window, in their order.
    void filesDropped(const QStringList& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildToolbar();
    void installBuiltInCommands();
    void relayout();
    void toggleStoredPreference(std::string_view name, int& value);
    void chooseCmykProfile(int id);
    void saveProfileAs();
    void loadProfileFromDialog();
    void loadProfileFile(const std::string& path);
    void endBatch(bool stopped);

    DesktopState& state_;
    QtUserChannel* channel_;
    QToolBar* toolbar_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    QMenu* settingsMenu_ = nullptr;
    QLabel* statusCount_;
    QLabel* statusInfo_;
    QWidget* listArea_;
    QWidget* hint_;
    QScrollArea* panelArea_;
    QWidget* banner_;
    QPointer<QWidget> pictureList_;
    HelpTable help_;
    HelpPopup* helpPopup_;
    std::unordered_map<int, QAction*> actions_;
    std::unordered_map<int, CommandHandler> handlers_;
    std::function<void()> closeHook_;
    SettingsCollector collector_;
    RunPorts runPorts_;
    RunOptions lastRunOptions_;
    ProgressWindow* progressWindow_;
    BatchSession* session_;
    std::vector<std::string> recentShown_;
    bool hasBannerPictures_ = false;
    bool statusHeld_ = false;
    int selectedCount_ = 0;
};

}  // namespace rz
