#include "shell/desktop_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include "batch/preview_render.h"
#include "core/prefs/app_preferences.h"
#include "net/reports.h"
#include "services/crash_guard.h"
#include "services/image_library.h"
#include "services/preferences_store.h"
#include "services/product_site.h"
#include "services/program_folders.h"
#include "services/user_channel.h"
#include "shell/app_event_filter.h"
#include "shell/commands.h"
#include "shell/convert_tool_window.h"
#include "shell/crop_tool_window.h"
#include "shell/effect_preview.h"
#include "shell/info_window.h"
#include "shell/join_tool_window.h"
#include "shell/main_window.h"
#include "shell/picture_list.h"
#include "shell/picture_viewer.h"
#include "shell/png_tool_window.h"
#include "shell/preference_dialogs.h"
#include "shell/qt_user_channel.h"
#include "shell/settings_panel.h"
#include "shell/slice_tool_window.h"

namespace rz {
namespace {

std::string crashRecordPath() {
    return TempFolder() + "/crash-record";
}

// The crash handler cannot show anything; the record it left is turned into the
// message and the crash page at the next start.
void reportPreviousCrash(UserChannel& channel) {
    auto record = takeCrashRecord(crashRecordPath());
    if (!record)
        return;
    reportError("AppCrash", crashReportText(*record));
    channel.showMessage(kCrashMessage, "错误", MessageIcon::Error);
    channel.openWebPage(productPageUrl(crashPagePath(*record)));
}

// The settings panel in its place on the main window: it shows the record, its
// checks answer through the window's channel, "开始处理" starts the run, and the
// run reads its output choices from the panel's last block.
SettingsPanel* installSettingsPanel(MainWindow& window, DesktopState& state,
                                    std::shared_ptr<const FontCatalogue> fonts) {
    SettingsPanel::Context context;
    context.channel = window.channel();
    context.help = &window.helpTable();
    context.fonts = std::move(fonts);
    context.history = [&state](History h) { return historyEntries(state.store, h); };
    context.prefs = &state.prefs;
    context.profiles = &state.processing.profiles;
    context.windowShown = [&window] { return window.isVisible(); };
    auto* panel = new SettingsPanel(std::move(context));
    window.setSettingsPanel(panel);
    panel->attachScrollArea(window.panelArea());
    window.channel()->setControls([panel](ControlId id) { return panel->control(id); },
                                  [panel](ScrollRequest where) { panel->scrollTo(where); });
    QObject::connect(panel, &SettingsPanel::contentHeightChanged, &window,
                     [&window] { window.panelContentChanged(); });
    QObject::connect(panel, &SettingsPanel::startRequested, &window,
                     [&window] { window.runCommand(cmd::StartRun); });
    QObject::connect(&window, &MainWindow::startEnabledChanged, panel,
                     &SettingsPanel::setStartEnabled);
    QObject::connect(&window, &MainWindow::processingRecordReloaded, panel,
                     [panel, &state] { panel->showSettings(state.processing.record); });
    window.setSettingsCollector(
        [panel, &state](MainWindow::CollectFor purpose) -> std::optional<ProcessingSetup> {
            DesktopProcessing& p = state.processing;
            if (!p.services)
                return std::nullopt;
            if (purpose == MainWindow::CollectFor::Preview) {
                PreviewCollectServices services(*p.services);
                return panel->collect(p.record, services, p.profiles);
            }
            return panel->collect(p.record, *p.services, p.profiles);
        });
    window.setCommandHandler(cmd::UnitPixels, [panel] { panel->switchUnit(false); });
    window.setCommandHandler(cmd::UnitPercent, [panel] { panel->switchUnit(true); });
    window.setCommandHandler(cmd::CompressByQuality, [panel] { panel->switchCompression(false); });
    window.setCommandHandler(cmd::CompressBySize, [panel] { panel->switchCompression(true); });
    MainWindow::RunPorts ports = window.runPorts();
    ports.outputForm = [panel] { return panel->outputForm(); };
    ports.outputModes = [panel] { return panel->outputModes(); };
    ports.applyOutputModes = [panel](const OutputModeState& m) { panel->applyOutputModes(m); };
    window.setRunPorts(std::move(ports));
    return panel;
}

}  // namespace

int runDesktopProgram(int argc, char** argv) {
    // Folders first: the crash record lives in the temp folder.
    bool foldersReady = initProgramFolders();
    installCrashHandler(crashRecordPath());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rorazere"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kProductTitle));
    // Qt's own texts (standard buttons, file dialogs) in Chinese like ours,
    // whatever the session's language.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    auto* infoWindow = new InfoWindow;
    QtUserChannel::setInfoWindow(infoWindow);
    DesktopState state(userPreferences());
    MainWindow window(state);
    setProcessChannel(window.channel());
    UserChannel& channel = *window.channel();

    if (!foldersReady) {
        channel.showMessage("无法创建程序文件夹：" + ProgramFolder(), "错误", MessageIcon::Error);
        return -1;
    }
    StartupPreferences startup = loadStartupPreferences(
        userPreferences(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString(), channel);
    startReportingClient();
    // Installed until the program leaves: letting it go ends its thread.
    ReportSender reports;
    setProcessReportSender(&reports);
    struct Uninstall {
        ~Uninstall() { setProcessReportSender(nullptr); }
    } uninstall;
    reportPreviousCrash(channel);

    // Not carried over from the Windows start-up: the check for a program run from
    // inside an archive viewer's temporary folder (no such viewers here), the
    // check for the library's private coder DLL (the system library is used),
    // WinSock start-up (POSIX sockets need none), the registry route and copying
    // the library to drive roots (the environment alone configures it).
    if (!bringUpImageLibrary(DataFolder())) {
        reportError("validateImageMagick", "self-test failed\r\nfolder: " + ProgramFolder());
        channel.showMessage(imageLibraryFailureText(ProgramFolder()), "提示", MessageIcon::Warning);
        channel.openWebPage(productPageUrl("help.html"));
        return 0;
    }
    state.prefs = startup.prefs;
    DesktopProcessing& processing = state.processing;
    loadStartupSettings(processing.record, channel);
    processing.profiles.cmykDefault = startup.cmykProfile;
    int screenDpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenDpi = qRound(screen->logicalDotsPerInchX());
    auto fonts = std::make_shared<const FontCatalogue>(
        FontCatalogue::fromSystem(fontMappings(userPreferences())));
    processing.services = std::make_unique<LibraryCollectServices>(fonts, screenDpi);

    SettingsPanel* panel = installSettingsPanel(window, state, fonts);
    panel->showSettings(processing.record);
    // The output place as the preferences left it.
    const std::string savedFolder = readSaveToPath(userPreferences());
    if (state.prefs.is_record_save_to_path && !savedFolder.empty())
        panel->setOutputFolder(QString::fromStdString(savedFolder));
    if (startsInOverwriteMode(state.prefs))
        panel->applyOutputModes({false, true, false});

    auto* filter = new AppEventFilter(infoWindow, &app);
    filter->setMainWindow(&window);
    app.installEventFilter(filter);

    auto* list = new PictureList(state, channel);
    attachPictureList(window, *list);
    auto* viewer = new PictureViewer(channel, &window);
    PreviewController* preview = attachEffectPreview(window, *list, *panel, *viewer);
    // The preference dialogs are made on first use and kept.
    std::unique_ptr<SaveModeDialog> saveModeDialog;
    std::unique_ptr<HistoryDialog> historyDialog;
    std::unique_ptr<FontMapDialog> fontMapDialog;
    window.setCommandHandler(cmd::FontMapDialog, [&] {
        if (!fontMapDialog) {
            FontMapDialog::Ports ports;
            ports.catalogue = [&processing] { return processing.services->fonts(); };
            ports.publish = [&processing, panel](std::shared_ptr<const FontCatalogue> changed) {
                processing.services->setFonts(changed);
                panel->setFontCatalogue(std::move(changed));
            };
            ports.added = [panel](const QString& name) { panel->addFontAtTop(name); };
            ports.removed = [panel](const QString& name) { panel->removeFontEntries(name); };
            fontMapDialog = std::make_unique<FontMapDialog>(nullptr, userPreferences(), state.prefs,
                                                            std::move(ports), &window);
        }
        fontMapDialog->openWith();
    });
    window.setCommandHandler(cmd::SaveModeDialog, [&] {
        if (!saveModeDialog)
            saveModeDialog =
                std::make_unique<SaveModeDialog>(channel, userPreferences(), state.prefs, &window);
        saveModeDialog->openWith();
    });
    window.setCommandHandler(cmd::HistoryDialog, [&] {
        if (!historyDialog)
            historyDialog = std::make_unique<HistoryDialog>(channel, userPreferences(), &window);
        historyDialog->openWith();
    });
    filter->setPreviewKeys(
        [preview](QWidget* target, QKeyEvent* key) { return preview->handleKey(target, key); });

    // Each tool window is made the first time it is opened and afterwards only
    // hidden and shown; they go before the main window does.
    std::unique_ptr<ConvertToolWindow> convertTool;
    std::unique_ptr<PngToolWindow> pngTool;
    std::unique_ptr<CropToolWindow> cropTool;
    window.setCommandHandler(cmd::ConvertTool, [&] {
        if (!convertTool)
            convertTool = std::make_unique<ConvertToolWindow>(&window, userPreferences());
        convertTool->openTool();
    });
    window.setCommandHandler(cmd::PngTool, [&] {
        if (!pngTool)
            pngTool = std::make_unique<PngToolWindow>(&window, userPreferences());
        pngTool->openTool();
    });
    std::unique_ptr<JoinToolWindow> joinTool;
    window.setCommandHandler(cmd::JoinTool, [&] {
        if (!joinTool)
            joinTool = std::make_unique<JoinToolWindow>(&window, userPreferences());
        joinTool->openTool();
    });
    std::unique_ptr<SliceToolWindow> sliceTool;
    window.setCommandHandler(cmd::SliceTool, [&] {
        if (!sliceTool)
            sliceTool = std::make_unique<SliceToolWindow>(&window, userPreferences());
        sliceTool->openTool();
    });
    window.setCommandHandler(cmd::CropTool, [&] {
        if (!cropTool)
            cropTool = std::make_unique<CropToolWindow>(&window, userPreferences());
        cropTool->openTool();
    });

    window.placeOnScreen(QGuiApplication::primaryScreen());
    window.show();
    // Files and folders named on the command line ("Open with", the launcher's
    // %F) are added as if they had been dropped on the window.
    QStringList named = QApplication::arguments().mid(1);
    if (!named.isEmpty())
        QTimer::singleShot(0, list, [list, named] { list->addDropped(named); });
    int code = app.exec();
    setProcessChannel(nullptr);
    QtUserChannel::setInfoWindow(nullptr);
    delete infoWindow;
    return code;
}

}  // namespace rz
