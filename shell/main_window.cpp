/*
 * Builds the main window and routes every user command by an integer id. The toolbar comes from
 * the kToolbar table, and the settings, list and panel menus are filled on demand; each action
 * carries its id, and runCommand looks it up in a handler map. The constructor installs the
 * built-in handlers, and outside code may add or replace handlers afterwards. The central area
 * holds a picture list area and a settings scroll area that outside code plugs in, and relayout
 * positions them with mainLayout on every resize. A batch run collects its items and output form
 * through runPorts_ callbacks, runs them in a BatchSession, and finishes in endBatch with the
 * options saved at start.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QSvgRenderer>
#include <QToolBar>
#include <QToolButton>

#include "batch/preview_render.h"
#include "core/prefs/cmyk_profile_choice.h"
#include "core/settings/collect_settings.h"
#include "core/settings/panel_state.h"
#include "core/settings/settings_profiles.h"
#include "services/file_system.h"
#include "services/product_site.h"
#include "services/program_folders.h"
#include "shell/batch_session.h"
#include "shell/commands.h"
#include "shell/desktop_shortcut.h"
#include "shell/desktop_state.h"
#include "shell/main_layout.h"
#include "shell/progress_window.h"
#include "shell/qt_user_channel.h"
#include "shell/window_geometry.h"

// The icons are compiled into this static library; its resources must be
// registered by name, or the linker leaves them out.
static void registerIconResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this helper sits above namespace rz.
    // The constructor calls it before any toolbar icon is loaded from :/icons.
    Q_INIT_RESOURCE(icons);
}

namespace rz {
namespace {

// Passes the explicit size, so views that are not null-terminated convert correctly.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Separator entries hold only null pointers. buildToolbar tests id before reading any other field,
// so those pointers are never read.
struct ToolbarEntry {
    int id;  // 0: a separator
    const char* label;
    const char* themeIcon;  // freedesktop icon name; "" when none fits
    const char* ownIcon;    // our own SVG in :/icons
    const char* tooltip;    // nullptr: the label
};

// Left to right.
constexpr ToolbarEntry kToolbar[] = {
    {cmd::AddPictures, "添加图片", "insert-image", "add-pictures", nullptr},
    {cmd::AddFolder, "添文件夹", "folder-new", "add-folder", "添加图片文件夹"},
    {cmd::RemovePictures, "移除图片", "list-remove", "remove-pictures", nullptr},
    {0, nullptr, nullptr, nullptr, nullptr},
    {cmd::RotateLeft, "图片左转", "object-rotate-left", "rotate-left", nullptr},
    {cmd::RotateRight, "图片右转", "object-rotate-right", "rotate-right", nullptr},
    {cmd::FlipHorizontal, "水平翻转", "object-flip-horizontal", "flip-horizontal", nullptr},
    {cmd::FlipVertical, "垂直翻转", "object-flip-vertical", "flip-vertical", nullptr},
    {0, nullptr, nullptr, nullptr, nullptr},
    {cmd::Preview, "效果预览", "document-print-preview", "preview",
     "根据图片相关设置，在开始处理前先预览一下效果。"},
    {cmd::StartRun, "开始处理", "media-playback-start", "start", nullptr},
    {0, nullptr, nullptr, nullptr, nullptr},
    {cmd::PngTool, "处理PNG", "", "png-tool", nullptr},
    {cmd::JoinTool, "图片拼接", "", "join-tool", nullptr},
    {cmd::SliceTool, "图片切片", "", "slice-tool", nullptr},
    {cmd::CropTool, "图片裁剪", "", "crop-tool", nullptr},
    {cmd::ConvertTool, "格式转换", "", "convert-tool", nullptr},
    {0, nullptr, nullptr, nullptr, nullptr},
    {cmd::DesktopShortcut, "快捷方式", "user-desktop", "shortcut", "在桌面创建一个快捷启动方式"},
    {cmd::ProductSite, "官方网站", "internet-web-browser", "website", nullptr},
    {cmd::About, "关于", "help-about", "about", nullptr},
    {cmd::UserGuide, "使用指南", "help-contents", "guide",
     "将鼠标移动到软件界面的控件上，按 F1 键，将显示与该控件相关的使用说明。"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {cmd::SettingsMenu, "软件设置", "preferences-system", "settings", nullptr},
};

// The desktop's icon where its theme has a fitting one, ours otherwise.
QIcon toolbarIcon(const ToolbarEntry& e) {
    QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(e.ownIcon)));
    // An empty theme name goes straight to our icon, as with the five tool entries from PngTool to
    // ConvertTool. Otherwise fromTheme falls back to `own` when the current theme lacks the name.
    if (*e.themeIcon == '\0')
        return own;
    return QIcon::fromTheme(QLatin1String(e.themeIcon), own);
}

// The CMYK profile files of the commands 35506..35512, in command order.
constexpr const char* kCmykCommandProfiles[] = {
    "USWebCoatedSWOP.icc",        "USWebUncoated.icc",           "JapanColor2001Coated.icc",
    "JapanColor2001Uncoated.icc", "JapanColor2002Newspaper.icc", "JapanColor2003WebCoated.icc",
    "CoatedFOGRA39.icc",
};

// The id is stored in the action's data, so a menu's triggered signal can send it on to
// runCommand. The checked state is applied only to checkable entries. The action is returned so
// callers can chain setEnabled.
QAction* addCommand(QMenu* menu, const QString& text, int id, bool checkable = false,
                    bool checked = false) {
    QAction* a = menu->addAction(text);
    a->setData(id);
    if (checkable) {
        a->setCheckable(true);
        a->setChecked(checked);
    }
    return a;
}

// The picture in the middle of the empty list: ours, with a line saying how to
// begin.
class ListHint : public QWidget {
public:
    explicit ListHint(QWidget* parent)
        : QWidget(parent), svg_(QStringLiteral(":/icons/list-hint.svg")) {
        // The fixed size matches kHintSize, which is what mainLayout uses to centre the hint in
        // the list.
        setFixedSize(kHintSize);
        setAccessibleName(text());
        // Clicks and drags pass through the hint to the list beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    static QString text() { return QStringLiteral("添加图片，或把图片、文件夹拖到这里"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        svg_.render(&p, QRectF(0, 0, width(), height()));
        p.setPen(QColor(0x45, 0x5a, 0x73));
        // The text starts at x 52 and ends 6 pixels short of the right edge. At the fixed
        // 293-pixel width its box is 235 wide, and it is centred vertically.
        p.drawText(QRect(52, 0, width() - 58, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QSvgRenderer svg_;
};

}  // namespace

QString mainWindowTitle() {
    return QString::asprintf("%s(V%0.1f)", kProductTitle, kProductVersion);
}

QString aboutText() {
    return QString::asprintf("%s V%1.1f (%d位)", kProductTitle, kProductVersion, 32) +
           QStringLiteral(
               "\n\n\n批量处理图片：缩放图片尺寸,压缩图片,旋转图片,加水印,加边框,调整亮度,"
               "对比度,清晰度,去色等。\n\n支持处理的图片格式：JPG, PNG, GIF(静态), BMP, TIF, "
               "TBI, PSD。\n\n官网：") +
           qs(productSiteForMessages()) +
           QStringLiteral("\n\n\n注意：图片处理后将采用JPG格式保存。");
}

// Ids outside the CMYK range give an empty string. Inside it, CmykProfileFirst + 2 picks the third
// table entry, "JapanColor2001Coated.icc".
QString cmykProfileForCommand(int id) {
    if (id < cmd::CmykProfileFirst || id > cmd::CmykProfileLast)
        return {};
    return QLatin1String(kCmykCommandProfiles[id - cmd::CmykProfileFirst]);
}

void fillSettingsMenu(QMenu* menu, const SettingsMenuModel& m) {
    // The menu is cleared first because rebuildSettingsMenu refills it each time it is about to
    // show.
    menu->clear();
    addCommand(menu, QStringLiteral("显示缩略图"), cmd::ToggleThumbnails, true, m.showThumbnails);
    addCommand(menu, QStringLiteral("解析图片文件获取真实的图片格式"), cmd::ParseFileFormat, true,
               m.parseFileFormat);
    addCommand(menu, QStringLiteral("记住【处理后保存到】的路径, 每次启动时使用"),
               cmd::RecordSaveToPath, true, m.recordSaveToPath);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("设置图片处理完成后, 下一次的保存模式..."),
               cmd::SaveModeDialog);
    addCommand(menu, QStringLiteral("自动填充设置..."), cmd::HistoryDialog);
    addCommand(menu, QStringLiteral("字体文件映射..."), cmd::FontMapDialog);
    menu->addSeparator();
    QMenu* cmyk = menu->addMenu(QStringLiteral("CMYK色彩图片缺省ICC配置文件"));
    // Any value other than the first entry's file checks the second entry.
    const bool swop = m.cmykProfile == cmykProfileForCommand(cmd::CmykProfileFirst);
    addCommand(cmyk, QStringLiteral("U.S. Web Coated SWOP"), cmd::CmykProfileFirst, true, swop);
    addCommand(cmyk, QStringLiteral("Japan Color 2001 Coated"), cmd::CmykProfileFirst + 2, true,
               !swop);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("保存当前图片设置..."), cmd::SaveProfile);
    menu->addSeparator();
    if (!m.recentProfiles.isEmpty()) {
        // Each recent entry gets id RecentProfileFirst + i, where i is its index in recentShown_,
        // and the count is capped at kRecentProfileCount. The separator is added only when entries
        // exist, so an empty list leaves no doubled separator.
        for (int i = 0; i < m.recentProfiles.size() && i < int(kRecentProfileCount); ++i)
            addCommand(menu, qs(recentProfileLabel(m.recentProfiles[i].toStdString())),
                       cmd::RecentProfileFirst + i);
        menu->addSeparator();
    }
    addCommand(menu, QStringLiteral("加载图片默认设置"), cmd::LoadDefaultProfile);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("加载图片设置..."), cmd::LoadProfile);
}

// The removal and view entries are disabled when nothing is selected. Their List* ids are mapped
// by runCommand onto the toolbar commands where those match.
void fillListContextMenu(QMenu* menu, bool anySelected, bool anyListed, bool showThumbnails) {
    menu->clear();
    addCommand(menu, QStringLiteral("添加图片"), cmd::ListAddPictures);
    addCommand(menu, QStringLiteral("添加文件夹"), cmd::ListAddFolder);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("移除选中"), cmd::ListRemoveSelected)->setEnabled(anySelected);
    addCommand(menu, QStringLiteral("移除全部"), cmd::ListRemoveAll)->setEnabled(anyListed);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("显示缩略图"), cmd::ToggleThumbnails, true, showThumbnails);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("查看原图"), cmd::ViewOriginal)->setEnabled(anySelected);
}

void fillPanelMenu(QMenu* menu, PanelMenu which) {
    menu->clear();
    switch (which) {
        case PanelMenu::Unit:
            addCommand(menu, QStringLiteral("像素"), cmd::UnitPixels);
            addCommand(menu, QStringLiteral("百分比"), cmd::UnitPercent);
            break;
        case PanelMenu::Compression:
            addCommand(menu, QStringLiteral("设置图片压缩质量"), cmd::CompressByQuality);
            addCommand(menu, QStringLiteral("设置图片压缩后生成的文件大小最大值"),
                       cmd::CompressBySize);
            break;
        case PanelMenu::Angle:
            // Entry k has id AngleFirst + k and shows k × 45, padded to three characters. For
            // example, AngleFirst + 3 reads " 135" and the first entry reads "  0".
            for (int k = 0; k < 8; ++k)
                addCommand(menu, QString::asprintf("%3d", k * 45), cmd::AngleFirst + k);
            break;
    }
}

// The order matters: buildToolbar fills actions_ before setListState looks actions up, and hint_
// and banner_ must exist before that call hides or shows them.
MainWindow::MainWindow(DesktopState& state, QWidget* parent) : QMainWindow(parent), state_(state) {
    registerIconResources();
    setWindowTitle(mainWindowTitle());
    setAcceptDrops(true);
    channel_ = new QtUserChannel(this);

    buildToolbar();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("listAndPanelArea"));
    setCentralWidget(central);
    // eventFilter reruns relayout whenever this central widget is resized.
    central->installEventFilter(this);

    listArea_ = new QWidget(central);
    listArea_->setObjectName(QStringLiteral("pictureListArea"));
    listArea_->setAccessibleName(QStringLiteral("图片列表"));
    listArea_->installEventFilter(this);
    // The hint is a child of the list area, so relayout converts its position into list
    // coordinates.
    hint_ = new ListHint(listArea_);

    panelArea_ = new QScrollArea(central);
    panelArea_->setObjectName(QStringLiteral("settingsPanelArea"));
    panelArea_->setAccessibleName(QStringLiteral("图片处理设置"));
    panelArea_->setFrameShape(QFrame::NoFrame);
    panelArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Automatic resizing is off because relayout sizes the panel itself: its hint width, and at
    // least the area's height.
    panelArea_->setWidgetResizable(false);

    // The banner at the right of the toolbar; no banner pictures are delivered
    // today, so it stays hidden.
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("banner"));
    banner_->setAccessibleName(QStringLiteral("横幅"));
    banner_->hide();

    statusCount_ = new QLabel(QStringLiteral("0 张图片"), this);
    statusInfo_ = new QLabel(this);
    // The count label keeps at least 260 pixels, and the stretch of 1 gives every remaining pixel
    // to the info label.
    statusCount_->setMinimumWidth(260);
    statusBar()->addWidget(statusCount_);
    statusBar()->addWidget(statusInfo_, 1);
    statusBar()->setSizeGripEnabled(true);

    helpPopup_ = new HelpPopup(this);
    progressWindow_ = new ProgressWindow(this);
    session_ = new BatchSession(progressWindow_, this, this);
    connect(session_, &BatchSession::pictureFinished, this, &MainWindow::runPictureFinished);
    // The two counts reported with finished are dropped; endBatch needs only whether the run was
    // stopped.
    connect(session_, &BatchSession::finished, this,
            [this](bool stopped, long, long) { endBatch(stopped); });
    installBuiltInCommands();
    // With no pictures, every selection command and Start are disabled and the hint is shown.
    setListState(0, 0);
}

MainWindow::~MainWindow() {
    // No worker may outlive the window whose list and channel it reports to.
    session_->stopAndJoin();
    delete progressWindow_;
}

UserChannel& MainWindow::userChannel() const {
    return *channel_;
}

void MainWindow::buildToolbar() {
    toolbar_ = addToolBar(QStringLiteral("工具栏"));
    toolbar_->setObjectName(QStringLiteral("commandBar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(32, 32));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolbarEntry& e : kToolbar) {
        if (e.id == 0) {
            toolbar_->addSeparator();
            continue;
        }
        // The label is UTF-8 Chinese text, so it is decoded with fromUtf8 rather than Latin-1.
        const QString label = QString::fromUtf8(e.label);
        if (e.id == cmd::SettingsMenu) {
            // The whole button opens the menu, built afresh on every press.
            settingsMenu_ = new QMenu(this);
            settingsMenu_->setObjectName(QStringLiteral("settingsMenu"));
            connect(settingsMenu_, &QMenu::aboutToShow, this,
                    [this] { rebuildSettingsMenu(settingsMenu_); });
            connect(settingsMenu_, &QMenu::triggered, this,
                    [this](QAction* a) { runCommand(a->data().toInt()); });
            settingsButton_ = new QToolButton(toolbar_);
            settingsButton_->setText(label);
            settingsButton_->setToolTip(label);
            settingsButton_->setAccessibleName(label);
            settingsButton_->setIcon(toolbarIcon(e));
            settingsButton_->setIconSize(QSize(32, 32));
            settingsButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            settingsButton_->setAutoRaise(true);
            settingsButton_->setPopupMode(QToolButton::InstantPopup);
            // The arrow would sit on the label; the button says what it opens.
            settingsButton_->setStyleSheet(
                QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
            settingsButton_->setMenu(settingsMenu_);
            // The widget's action gets the id and label so toolbarAction can find it. Its
            // triggered signal is not connected, because choices arrive through the menu's
            // triggered signal.
            QAction* a = toolbar_->addWidget(settingsButton_);
            a->setData(e.id);
            a->setText(label);
            actions_[e.id] = a;
            continue;
        }
        QAction* a = toolbar_->addAction(toolbarIcon(e), label);
        a->setData(e.id);
        a->setToolTip(e.tooltip ? QString::fromUtf8(e.tooltip) : label);
        // Only Preview is checkable, so each press flips its checked state before the handler
        // runs.
        if (e.id == cmd::Preview)
            a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, id = e.id] { runCommand(id); });
        actions_[e.id] = a;
    }
}

// Returns nullptr for ids that have no toolbar entry, such as menu-only commands.
QAction* MainWindow::toolbarAction(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// A later call replaces the earlier handler. Outside code can therefore override a built-in
// installed by the constructor, and an empty handler silences the id.
void MainWindow::setCommandHandler(int id, CommandHandler handler) {
    handlers_[id] = std::move(handler);
}

void MainWindow::runCommand(int id) {
    // The list menu's add and remove entries are the toolbar's commands.
    if (id == cmd::ListAddPictures || id == cmd::ListAddFolder || id == cmd::ListRemoveSelected)
        id -= cmd::ListAddPictures - cmd::AddPictures;
    // Unknown ids and empty handlers do nothing.
    auto it = handlers_.find(id);
    if (it != handlers_.end() && it->second)
        it->second();
}

void MainWindow::installBuiltInCommands() {
    setCommandHandler(cmd::About, [this] {
        userChannel().showMessage(aboutText().toStdString(), "关于", MessageIcon::Information);
    });
    // Without a configured site its bundled pages stand in for it.
    setCommandHandler(cmd::ProductSite,
                      [this] { channel_->openWebPage(productSiteForMessages()); });
    setCommandHandler(cmd::UserGuide,
                      [this] { channel_->openWebPage(productPageUrl("help.html")); });
    // An empty path from createDesktopShortcut shows no message here.
    setCommandHandler(cmd::DesktopShortcut, [this] {
        const std::string written = createDesktopShortcut(
            userDesktopFolder(), QCoreApplication::applicationFilePath().toStdString(),
            ProgramFolder());
        if (!written.empty())
            userChannel().showMessage(kShortcutCreatedText, "提示", MessageIcon::Information);
    });
    setCommandHandler(cmd::ToggleThumbnails, [this] {
        toggleStoredPreference(kIsShowThumbnail, state_.prefs.is_show_thumbnail);
    });
    setCommandHandler(cmd::ParseFileFormat, [this] {
        toggleStoredPreference(kIsReadFileParseFileFormat,
                               state_.prefs.is_read_file_parse_file_format);
    });
    setCommandHandler(cmd::RecordSaveToPath, [this] {
        toggleStoredPreference(kIsRecordSaveToPath, state_.prefs.is_record_save_to_path);
    });
    // Each CMYK handler captures its own id by value, so every menu entry selects its own file.
    for (int id = cmd::CmykProfileFirst; id <= cmd::CmykProfileLast; ++id)
        setCommandHandler(id, [this, id] { chooseCmykProfile(id); });
    setCommandHandler(cmd::StartRun, [this] { startBatch(); });
    setCommandHandler(cmd::SaveProfile, [this] { saveProfileAs(); });
    setCommandHandler(cmd::LoadProfile, [this] { loadProfileFromDialog(); });
    setCommandHandler(cmd::LoadDefaultProfile, [this] {
        if (restoreDefaultProfile(state_.processing.record, *channel_))
            emit processingRecordReloaded();
    });
    for (int i = 0; i < int(kRecentProfileCount); ++i)
        setCommandHandler(cmd::RecentProfileFirst + i, [this, i] {
            if (i < int(recentShown_.size()))
                loadProfileFile(joinPath(profilesFolder(), recentShown_[i]));
        });
}

void MainWindow::toggleStoredPreference(std::string_view name, int& value) {
    // Any non-zero value becomes 0 and zero becomes 1. The value is written to the store right
    // away, so memory and store agree.
    value = value ? 0 : 1;
    state_.store.writeNumber(StoreKey::Main, name, value);
}

void MainWindow::chooseCmykProfile(int id) {
    // The choice is stored first, and then the default profile is loaded again from the updated
    // prefs, so the next settings collection uses the new file.
    state_.prefs.cmyk_default_icc = cmykProfileForCommand(id).toStdString();
    state_.store.writeText(StoreKey::Main, kCmykDefaultIcc, state_.prefs.cmyk_default_icc);
    state_.processing.profiles.cmykDefault =
        loadCmykDefaultProfile(state_.store, state_.prefs, *channel_);
}

void MainWindow::rebuildSettingsMenu(QMenu* menu) {
    SettingsMenuModel m;
    m.showThumbnails = state_.prefs.is_show_thumbnail != 0;
    m.parseFileFormat = state_.prefs.is_read_file_parse_file_format != 0;
    m.recordSaveToPath = state_.prefs.is_record_save_to_path != 0;
    m.cmykProfile = qs(state_.prefs.cmyk_default_icc);
    // This snapshot is what the recent-profile handlers index, so a choice always refers to the
    // entry the user saw.
    recentShown_ = recentProfiles();
    for (const std::string& name : recentShown_)
        m.recentProfiles << qs(name);
    fillSettingsMenu(menu, m);
}

void MainWindow::setSettingsCollector(SettingsCollector collector) {
    collector_ = std::move(collector);
}

// An installed collector always takes precedence. Without one and without services, the result is
// nullopt, which stops saving and starting a run. A preview wraps the services in
// PreviewCollectServices.
std::optional<ProcessingSetup> MainWindow::collectSettingsNow(CollectFor purpose) {
    if (collector_)
        return collector_(purpose);
    // Until the panel is in place the record is what there is to check.
    DesktopProcessing& p = state_.processing;
    if (!p.services)
        return std::nullopt;
    SettingsPanelState panel = panelStateFor(p.record);
    if (purpose == CollectFor::Preview) {
        PreviewCollectServices services(*p.services);
        return collectSettings(p.record, panel, *channel_, services, p.profiles);
    }
    return collectSettings(p.record, panel, *channel_, *p.services, p.profiles);
}

void MainWindow::saveProfileAs() {
    // Settings that fail to collect stop the save before any dialog opens. The file then receives
    // the stored record, not the collected setup.
    if (!collectSettingsNow())
        return;
    if (!ensureProfilesFolder(*channel_))
        return;
    QFileDialog dialog(this, QStringLiteral("保存当前图片处理的相关设置到文件"),
                       qs(profilesFolder()), QStringLiteral("图片设置文件 (*.sz)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveProfile(state_.processing.record, dialog.selectedFiles().first().toStdString(), *channel_);
}

void MainWindow::loadProfileFromDialog() {
    ensureProfilesFolder(*channel_);
    QFileDialog dialog(this, QStringLiteral("加载图片处理的相关设置"), qs(profilesFolder()),
                       QStringLiteral("图片设置文件 (*.sz)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    loadProfileFile(dialog.selectedFiles().first().toStdString());
}

void MainWindow::loadProfileFile(const std::string& path) {
    // processingRecordReloaded is emitted only after a successful load, so listeners re-read a
    // record that actually changed.
    if (loadProfile(state_.processing.record, path, *channel_))
        emit processingRecordReloaded();
}

void MainWindow::startBatch() {
    // A second Start while workers run is ignored.
    if (session_->running())
        return;
    // A missing items port yields an empty list and ends the call, and a missing outputForm port
    // yields a default OutputForm.
    std::vector<RunItem> items = runPorts_.items ? runPorts_.items() : std::vector<RunItem>{};
    if (items.empty())
        return;
    const OutputForm form = runPorts_.outputForm ? runPorts_.outputForm() : OutputForm{};
    auto started = startBatchRun(
        form, items, *channel_, [this] { return collectSettingsNow(); }, state_.store);
    if (!started)
        return;
    // The worker count from startBatchRun is replaced by defaultWorkerCount before the options are
    // saved.
    started->options.workers = defaultWorkerCount();
    // endBatch needs these options after the run, so they are kept here.
    lastRunOptions_ = started->options;
    if (!session_->start(std::move(items), started->options, pipelineContextFor(started->setup))) {
        userChannel().showMessage("启动线程失败", "错误", MessageIcon::Error);
        // exit only asks the event loop to end with -1, so the return below still runs.
        QCoreApplication::exit(-1);
        return;
    }
    emit runStarted();
}

void MainWindow::endBatch(bool stopped) {
    finishBatchRun(lastRunOptions_, stopped, *channel_, state_.store,
                   state_.prefs.is_record_save_to_path != 0);
    // Output modes change only after a run that was not stopped, and only when both ports are set.
    if (!stopped && runPorts_.outputModes && runPorts_.applyOutputModes)
        runPorts_.applyOutputModes(
            outputModesAfterRun(state_.prefs.pic_save_mode, runPorts_.outputModes()));
    emit runEnded(stopped);
}

void MainWindow::setPictureList(QWidget* list) {
    pictureList_ = list;
    // The list is reparented into the list area, which relayout sizes, and it fills that area.
    list->setParent(listArea_);
    list->setGeometry(listArea_->rect());
    list->show();
    // Raising the hint keeps it above the list, which is added after the hint.
    hint_->raise();
}

void MainWindow::setSettingsPanel(QWidget* panel) {
    const int sbw = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The panel's width is its content width plus one scroll bar, matching the panel width
    // mainLayout assumes without scrolling.
    panel->setFixedWidth(kPanelContentWidth + sbw);
    panelArea_->setWidget(panel);
    relayout();
}

void MainWindow::setListState(int count, int selected) {
    selectedCount_ = selected;
    // Every toolbar command whose id lies between RemovePictures and Preview depends on a
    // selection. For example, 5 pictures with none selected enables Start but disables these
    // commands.
    for (int id = cmd::RemovePictures; id <= cmd::Preview; ++id)
        if (QAction* a = toolbarAction(id))
            a->setEnabled(selected > 0);
    if (QAction* a = toolbarAction(cmd::StartRun))
        a->setEnabled(count > 0);
    hint_->setVisible(count == 0);
    banner_->setVisible(bannerVisible(hasBannerPictures_, width(), minimumWidth()));
    emit startEnabledChanged(count > 0);
}

void MainWindow::setStatusText(int part, const QString& text) {
    // While statusHeld_ is set, updates are dropped rather than queued.
    if (statusHeld_)
        return;
    statusPart(part)->setText(text);
}

QSize MainWindow::clientSize() const {
    return QSize(width(), height() - statusBar()->sizeHint().height());
}

void MainWindow::placeOnScreen(const QScreen* screen) {
    // Without a screen, the code assumes a 1920×1080 screen with 1040 pixels available.
    QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1040);
    QRect full = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const int w = mainWindowClientWidth(available.width());
    const int h = mainWindowClientHeight(available.height());
    const int statusHeight = statusBar()->sizeHint().height();
    const int designWidth = std::min(kDesignWidth, available.width() - 8);
    // The minimum width is the smaller of the design width, capped at 8 pixels less than the
    // available width, and the client width. The minimum height is likewise capped by the window's
    // height.
    setMinimumSize(std::min(designWidth, w),
                   std::min(kDesignHeight + statusHeight - 21, h + statusHeight));
    resize(w, h + statusHeight);
    WindowPosition pos = centredMainWindowPosition(full.width(), available.height(), w, h);
    // pos.y is clamped at zero so the window never starts above the available area.
    move(available.left() + pos.x, available.top() + std::max(0, pos.y));
}

void MainWindow::relayout() {
    QWidget* central = centralWidget();
    if (!central)
        return;
    const int sbw = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QWidget* panel = panelArea_->widget();
    // The panel scrolls only when its preferred height exceeds the central area. mainLayout then
    // widens it and moves it left.
    const bool scrolls = panel && panel->sizeHint().height() > central->height();
    const MainLayout l = mainLayout(central->size(), sbw, scrolls);
    panelArea_->setGeometry(l.panel);
    if (panel)
        panelArea_->widget()->resize(kPanelContentWidth + sbw,
                                     std::max(panel->sizeHint().height(), l.panel.height()));
    listArea_->setGeometry(l.list);
    if (pictureList_)
        pictureList_->setGeometry(listArea_->rect());
    // The hint's layout position is in central coordinates, but the hint lives in the list area.
    // Centring gives (221,277), which becomes (220,271) once the list's (1,6) is subtracted.
    hint_->move(l.hint.topLeft() - l.list.topLeft());
    banner_->setGeometry(bannerGeometry(width()));
    banner_->setVisible(bannerVisible(hasBannerPictures_, width(), minimumWidth()));
    // Raising keeps the banner above the toolbar it overlaps.
    banner_->raise();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    relayout();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // relayout reads the central widget's size, so it also runs when that widget itself is
    // resized. The event is never consumed.
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        relayout();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showHelpAt(QWidget* control, QPoint globalPointer) {
    // A null control shows the popup with empty text.
    helpPopup_->showText(control ? help_.lookup(control) : QString(), globalPointer);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Coming back to the window puts the keyboard on the list when something is
    // selected there, else on the window itself. While the preview stands in
    // the list's place (the list is hidden) the focus stays where it is.
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !pictureList_ ||
        !pictureList_->isVisible())
        return;
    if (selectedCount_ > 0)
        pictureList_->setFocus(Qt::ActiveWindowFocusReason);
    else
        setFocus(Qt::ActiveWindowFocusReason);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted; non-local ones are filtered out only on drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // A drop with no local files is left unaccepted and emits nothing.
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // Raising and activating bring the window to the front before the paths go to filesDropped's
    // listeners.
    raise();
    activateWindow();
    emit filesDropped(paths);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Dialog folders are stored and the hook is run before the workers are joined. The application
    // then quits as this window closes.
    storeDialogFolders(state_.store, state_.prefs);
    if (closeHook_)
        closeHook_();
    session_->stopAndJoin();
    helpPopup_->hide();
    event->accept();
    QApplication::quit();
}

}  // namespace rz
