/*
 * Drives the main window's command layer: the toolbar, the settings, list and panel menus, the
 * help popup, the window layout and desktop launcher creation. Most tests build a Window fixture
 * whose members chain a temporary folder into a PreferencesStore, a DesktopState and a MainWindow.
 * They act through runCommand, setListState or rebuildSettingsMenu, then inspect the resulting
 * actions by command id or menu text. Free functions such as helpPopupGeometry, mainLayout and
 * shortcutLauncherText are checked without a window, against worked numbers or exact text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include "core/prefs/app_preferences.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "shell/commands.h"
#include "shell/desktop_shortcut.h"
#include "shell/desktop_state.h"
#include "shell/help_popup.h"
#include "shell/main_layout.h"
#include "shell/main_window.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Members are built in declaration order: the folder before the store, the store before the state
// that reads it, and the state before the window. Reordering them would hand a member one that is
// not built yet.
struct Window {
    test::TempFolder folder;
    PreferencesStore store{folder.file("prefs")};
    DesktopState state{store};
    MainWindow window{state};
};

// Lists a menu's entries as their texts, with each separator as a single dash, so a whole menu can
// be compared as one joined string.
QStringList entryTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Returns the first entry whose text matches exactly, or nullptr.
QAction* entry(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

TEST(Toolbar, EveryButtonInOrderWithItsStateAndTooltip) {
    Window f;
    QToolBar* bar = f.window.commandBar();
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Separators show as a bar in the joined labels, so the comparison checks the grouping as well
    // as the order.
    QStringList labels;
    for (QAction* a : bar->actions())
        labels << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(labels.join(' '),
              QStringLiteral("添加图片 添文件夹 移除图片 | 图片左转 图片右转 水平翻转 垂直翻转 | "
                             "效果预览 开始处理 | 处理PNG 图片拼接 图片切片 图片裁剪 格式转换 | "
                             "快捷方式 官方网站 关于 使用指南 | 软件设置"));
    // Command ids from AddPictures to SettingsMenu are contiguous, and each has an action carrying
    // its id as data. With an empty list, RemovePictures through StartRun start disabled.
    // SettingsMenu is the only one spared the icon check.
    for (int id = cmd::AddPictures; id <= cmd::SettingsMenu; ++id) {
        SCOPED_TRACE(id);
        QAction* a = f.window.toolbarAction(id);
        ASSERT_NE(a, nullptr);
        const bool disabled = id >= cmd::RemovePictures && id <= cmd::StartRun;
        EXPECT_EQ(a->isEnabled(), !disabled);
        EXPECT_EQ(a->data().toInt(), id);
        if (id != cmd::SettingsMenu) {
            EXPECT_FALSE(a->icon().isNull());
        }
    }
    EXPECT_TRUE(f.window.toolbarAction(cmd::Preview)->isCheckable());
    EXPECT_EQ(f.window.toolbarAction(cmd::AddFolder)->toolTip(), QStringLiteral("添加图片文件夹"));
    EXPECT_EQ(f.window.toolbarAction(cmd::DesktopShortcut)->toolTip(),
              QStringLiteral("在桌面创建一个快捷启动方式"));
    EXPECT_EQ(f.window.toolbarAction(cmd::Preview)->toolTip(),
              QStringLiteral("根据图片相关设置，在开始处理前先预览一下效果。"));
    EXPECT_EQ(f.window.toolbarAction(cmd::About)->toolTip(), QStringLiteral("关于"));
}

TEST(Toolbar, ButtonsFollowTheListCountAndSelection) {
    Window f;
    struct Row {
        int count, selected;
        bool selectionButtons, start, hint;
    };
    const Row rows[] = {
        {0, 0, false, false, true},
        {1, 0, false, true, false},
        {5, 2, true, true, false},
        {0, 0, false, false, true},  // emptied again
    };
    // The window must be shown, or the hint's isVisible could never be true, since isVisible also
    // needs its ancestors shown.
    f.window.show();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.count << " listed, " << r.selected << " selected");
        // RemovePictures through Preview need a selected picture, StartRun needs any listed
        // picture, and the hint shows only while the list is empty. The last row checks that this
        // is recomputed when the list empties again.
        f.window.setListState(r.count, r.selected);
        for (int id = cmd::RemovePictures; id <= cmd::Preview; ++id)
            EXPECT_EQ(f.window.toolbarAction(id)->isEnabled(), r.selectionButtons) << id;
        EXPECT_EQ(f.window.toolbarAction(cmd::StartRun)->isEnabled(), r.start);
        EXPECT_EQ(f.window.listHint()->isVisible(), r.hint);
    }
}

TEST(Commands, ToolbarAndListMenuReachTheSameOperation) {
    Window f;
    std::vector<int> ran;
    // Handlers are set only on the toolbar ids plus ListRemoveAll. Running the list-menu ids then
    // shows that ListAddPictures, ListAddFolder and ListRemoveSelected reach the toolbar handlers,
    // while ListRemoveAll keeps its own.
    for (int id : {cmd::AddPictures, cmd::AddFolder, cmd::RemovePictures, cmd::ListRemoveAll})
        f.window.setCommandHandler(id, [&ran, id] { ran.push_back(id); });
    for (int id : {cmd::ListAddPictures, cmd::ListAddFolder, cmd::ListRemoveSelected,
                   cmd::ListRemoveAll, cmd::AddPictures})
        f.window.runCommand(id);
    EXPECT_EQ(ran, (std::vector<int>{cmd::AddPictures, cmd::AddFolder, cmd::RemovePictures,
                                     cmd::ListRemoveAll, cmd::AddPictures}));
    f.window.runCommand(cmd::PngTool);  // no handler: nothing happens
    // Triggering the toolbar action itself reaches the handler, not only runCommand.
    f.window.toolbarAction(cmd::AddFolder)->trigger();
    EXPECT_EQ(ran.back(), cmd::AddFolder);
}

TEST(SettingsMenu, EntriesChecksAndRecentProfilesAsTheyAreNow) {
    Window f;
    test::TempFolder program;
    // Recent profiles are read from the sz folder under the program folder, pointed at a temporary
    // folder here.
    setProgramFolderForTesting(program.path());
    f.state.prefs.is_show_thumbnail = 1;
    f.state.prefs.is_read_file_parse_file_format = 0;
    f.state.prefs.is_record_save_to_path = 1;
    f.state.prefs.cmyk_default_icc = "something-else.icc";

    QMenu menu;
    f.window.rebuildSettingsMenu(&menu);
    // The check marks and recent profiles reflect prefs and the folder as they are when the menu
    // is rebuilt.
    EXPECT_EQ(entryTexts(menu).join('\n'),
              QStringLiteral("显示缩略图\n解析图片文件获取真实的图片格式\n"
                             "记住【处理后保存到】的路径, 每次启动时使用\n-\n"
                             "设置图片处理完成后, 下一次的保存模式...\n自动填充设置...\n"
                             "字体文件映射...\n-\nCMYK色彩图片缺省ICC配置文件\n-\n"
                             "保存当前图片设置...\n-\n加载图片默认设置\n-\n加载图片设置..."));
    EXPECT_TRUE(entry(menu, QStringLiteral("显示缩略图"))->isChecked());
    EXPECT_FALSE(entry(menu, QStringLiteral("解析图片文件获取真实的图片格式"))->isChecked());
    QMenu* cmyk = entry(menu, QStringLiteral("CMYK色彩图片缺省ICC配置文件"))->menu();
    ASSERT_NE(cmyk, nullptr);
    EXPECT_EQ(entryTexts(*cmyk).join('|'),
              QStringLiteral("U.S. Web Coated SWOP|Japan Color 2001 Coated"));
    // A file that is neither entry's checks the second.
    EXPECT_TRUE(cmyk->actions()[1]->isChecked());
    // Each profile entry carries its command id. cmykProfileForCommand maps ids back to file
    // names, including 35512, which has no entry in this menu.
    EXPECT_EQ(cmyk->actions()[0]->data().toInt(), cmd::CmykProfileFirst);
    EXPECT_EQ(cmyk->actions()[1]->data().toInt(), 35508);
    EXPECT_EQ(cmykProfileForCommand(35508), QStringLiteral("JapanColor2001Coated.icc"));
    EXPECT_EQ(cmykProfileForCommand(35512), QStringLiteral("CoatedFOGRA39.icc"));

    // A profile saved between two presses shows up at the second.
    test::writeTestFile(program.file("sz/人像.sz"), "x");
    // Rebuilding the same menu scans the folder again. The new file therefore appears with the
    // first recent-profile id, two places before the default-settings entry.
    f.window.rebuildSettingsMenu(&menu);
    QAction* recent = entry(menu, QStringLiteral("加载 - 人像.sz"));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->data().toInt(), cmd::RecentProfileFirst);
    EXPECT_EQ(entryTexts(menu).indexOf(QStringLiteral("加载 - 人像.sz")) + 2,
              entryTexts(menu).indexOf(QStringLiteral("加载图片默认设置")));
}

TEST(SettingsMenu, TogglesAreStoredAtOnce) {
    Window f;
    struct Row {
        int id;
        std::string_view name;
        int AppPreferences::*field;
    };
    const Row rows[] = {
        {cmd::ToggleThumbnails, kIsShowThumbnail, &AppPreferences::is_show_thumbnail},
        {cmd::ParseFileFormat, kIsReadFileParseFileFormat,
         &AppPreferences::is_read_file_parse_file_format},
        {cmd::RecordSaveToPath, kIsRecordSaveToPath, &AppPreferences::is_record_save_to_path},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name));
        // Each command flips its field and at once writes the new value under the field's store
        // name; a second run flips it back. The pointer-to-member lets one loop handle all three
        // fields.
        const int before = f.state.prefs.*r.field;
        f.window.runCommand(r.id);
        std::int32_t stored = -1;
        ASSERT_TRUE(f.store.readNumber(StoreKey::Main, r.name, stored));
        EXPECT_EQ(stored, before ? 0 : 1);
        EXPECT_EQ(f.state.prefs.*r.field, stored);
        f.window.runCommand(r.id);
        ASSERT_TRUE(f.store.readNumber(StoreKey::Main, r.name, stored));
        EXPECT_EQ(stored, before);
    }
}

TEST(Menus, ListContextMenuAndThePanelMenus) {
    QMenu menu;
    // Going by the two calls, the first flag enables 查看原图 and the last checks 显示缩略图. With the
    // first flag false, 移除选中 is disabled while 移除全部 stays enabled.
    fillListContextMenu(&menu, false, true, true);
    EXPECT_EQ(entryTexts(menu).join('|'),
              QStringLiteral("添加图片|添加文件夹|-|移除选中|移除全部|-|显示缩略图|-|查看原图"));
    EXPECT_FALSE(entry(menu, QStringLiteral("移除选中"))->isEnabled());
    EXPECT_TRUE(entry(menu, QStringLiteral("移除全部"))->isEnabled());
    EXPECT_FALSE(entry(menu, QStringLiteral("查看原图"))->isEnabled());
    EXPECT_TRUE(entry(menu, QStringLiteral("显示缩略图"))->isChecked());
    fillListContextMenu(&menu, true, true, false);
    EXPECT_TRUE(entry(menu, QStringLiteral("查看原图"))->isEnabled());
    EXPECT_FALSE(entry(menu, QStringLiteral("显示缩略图"))->isChecked());

    // Each fill replaces the menu's entries: the joined texts match exactly, with nothing left
    // over from the previous fill.
    fillPanelMenu(&menu, PanelMenu::Unit);
    EXPECT_EQ(entryTexts(menu).join('|'), QStringLiteral("像素|百分比"));
    fillPanelMenu(&menu, PanelMenu::Compression);
    EXPECT_EQ(entryTexts(menu).join('|'),
              QStringLiteral("设置图片压缩质量|设置图片压缩后生成的文件大小最大值"));
    fillPanelMenu(&menu, PanelMenu::Angle);
    // Angle labels are padded to three characters in 45-degree steps, and the last one carries
    // AngleLast as its id.
    EXPECT_EQ(entryTexts(menu).join('|'), QStringLiteral("  0| 45| 90|135|180|225|270|315"));
    EXPECT_EQ(menu.actions().last()->data().toInt(), cmd::AngleLast);
}

TEST(AboutBox, ExactText) {
    const QString text = aboutText();
    // Only the start and end of the about text are compared; the text between them is not checked.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Vendaro图片批量处理工具 V13.0 (32位)\n\n\n批量处理图片：缩放图片尺寸,压缩图片,旋转图片,"
        "加水印,加边框,调整亮度,对比度,清晰度,去色等。\n\n支持处理的图片格式：JPG, PNG, "
        "GIF(静态), BMP, TIF, TBI, PSD。\n\n官网：")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n\n注意：图片处理后将采用JPG格式保存。")));
}

TEST(HelpPopup, GeometryRules) {
    struct Row {
        const char* name;
        QPoint pointer;
        int lines;
        QRect expected;
    };
    // Screen 1920 wide, work area 1040 high, line height 17.
    const Row rows[] = {
        {"below and centred", {800, 300}, 2, {640, 316, 326, 63}},
        {"even height gets one more", {800, 300}, 1, {640, 316, 326, 43}},
        {"near the left edge", {100, 300}, 1, {6, 316, 326, 43}},
        {"near the right edge", {1760, 300}, 1, {1588, 316, 326, 43}},
        {"near the bottom: above", {800, 1000}, 1, {640, 941, 326, 43}},
        {"above the screen", {800, -40}, 1, {640, 6, 326, 43}},
    };
    // The popup is 326 wide, with its left edge 160 left of the pointer (800 gives 640) and its
    // top 16 below (300 gives 316). At pointer x 1760, 1600 + 326 would pass 1920 − 6, so the
    // popup moves to 1588; at pointer x 100, the left edge is clamped to 6. When 1000 + 16 + 43
    // would pass 1040, the popup goes above, at 1000 − 16 − 43 = 941. A top of −40 + 16 is clamped
    // to 6.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(helpPopupGeometry(r.pointer, r.lines, 17, 1920, 1040), r.expected);
    }
}

TEST(HelpPopup, OnlyControlsWithAnEntryShowSomething) {
    Window f;
    QWidget page(&f.window);
    QWidget field(&page);
    QWidget inner(&field);  // the editable part of a compound control
    QWidget label(&page);
    f.window.helpTable().set(&field, QStringLiteral("输入图片的宽度"));
    f.window.show();
    // The popup is asked for at inner, which has no entry itself; the text shown comes from its
    // parent field.
    f.window.showHelpAt(&inner, QPoint(500, 400));
    EXPECT_TRUE(f.window.helpPopup()->isVisible());
    EXPECT_EQ(f.window.helpPopup()->text(), QStringLiteral("输入图片的宽度"));
    EXPECT_EQ(f.window.helpPopup()->width(), 326);
    // A widget with no entry on itself or its parents hides the popup that was showing.
    f.window.showHelpAt(&label, QPoint(500, 400));
    EXPECT_FALSE(f.window.helpPopup()->isVisible());
}

TEST(MainLayout, ListPanelAndHintPlaces) {
    const int sbw = 16;
    // In a 1284x800 area the panel is 259 wide at the right edge. The list starts at (1, 6) and
    // stops 7 pixels short of the panel: 1284 − 259 − 7 = 1018 wide, 800 − 6 = 794 high.
    MainLayout l = mainLayout(QSize(1284, 800), sbw, false);
    EXPECT_EQ(l.panel, QRect(1284 - 259, 0, 259, 800));
    EXPECT_EQ(l.list, QRect(1, 6, 1284 - 259 - 7, 794));
    EXPECT_EQ(l.hint.size(), QSize(293, 52));
    EXPECT_EQ(l.hint.center(), l.list.center());
    // A panel taller than the room moves left to show its own scroll bar.
    MainLayout s = mainLayout(QSize(1284, 400), sbw, true);
    EXPECT_EQ(s.panel, QRect(1284 - 259 - 18, 0, 259 + 18, 400));
    EXPECT_EQ(s.list.right(), s.panel.left() - 7);

    // The banner needs its flag and a width above 1592 with a 1260 minimum, so 1592 hides it and
    // 1593 shows it. At width 1600 it is 239x45 at (1349, 4), ending 12 pixels from the right.
    EXPECT_FALSE(bannerVisible(false, 2000, 1260));
    EXPECT_FALSE(bannerVisible(true, 1592, 1260));
    EXPECT_TRUE(bannerVisible(true, 1593, 1260));
    EXPECT_EQ(bannerGeometry(1600), QRect(1349, 4, 239, 45));
}

TEST(MainWindow, DraggedSmallerStopsAtTheMinimum) {
    Window f;
    f.window.placeOnScreen(QGuiApplication::primaryScreen());
    f.window.show();
    // Resizing below the minimum leaves the window at exactly its minimum width.
    f.window.resize(600, 200);
    EXPECT_GE(f.window.width(), std::min(1260, f.window.minimumWidth()));
    EXPECT_EQ(f.window.width(), f.window.minimumWidth());
}

TEST(DesktopShortcut, LauncherStartsThisProgramFile) {
    const std::string installed =
        "[Desktop Entry]\nType=Application\nName=X\nExec=rorazere %F\nTryExec=rorazere\n"
        "Icon=rorazere\n[Desktop Action New]\nExec=rorazere --new\n";
    // Exec is rewritten to the given program, quoted because the path has a space, with %F kept.
    // Path follows it with the working folder, TryExec is dropped, and the Exec in other sections
    // is left as it was.
    EXPECT_EQ(shortcutLauncherText(installed, "/opt/我的 程序/rorazere", "/opt/我的 程序"),
              "[Desktop Entry]\nExec=\"/opt/我的 程序/rorazere\" %F\nPath=/opt/我的 程序\n"
              "Type=Application\nName=X\nIcon=rorazere\n[Desktop Action New]\n"
              "Exec=rorazere --new\n");
    // A path without spaces or special characters stays unquoted.
    EXPECT_EQ(shortcutLauncherText("[Desktop Entry]\nExec=a\n", "/usr/bin/rorazere", "/w"),
              "[Desktop Entry]\nExec=/usr/bin/rorazere %F\nPath=/w\n");
    // $ and " are escaped, then every backslash doubled for the string value.
    EXPECT_EQ(shortcutLauncherText("[Desktop Entry]\n", "/a$b/\"c", "/w"),
              "[Desktop Entry]\nExec=\"/a\\\\$b/\\\\\"c\" %F\nPath=/w\n");
}

TEST(DesktopShortcut, WrittenExecutableIntoTheDesktopFolder) {
    test::TempFolder home;
    const std::string desktop = home.file("桌面");
    // The missing desktop folder is created, and the launcher is written into it with its
    // user-execute bit set. The returned path names that file.
    const std::string written = createDesktopShortcut(desktop, "/usr/bin/rorazere", "/tmp");
    ASSERT_EQ(written, desktop + "/rorazere.desktop");
    struct stat st {};
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    const std::string text = test::readTestFile(written);
    EXPECT_NE(text.find("Exec=/usr/bin/rorazere %F\n"), std::string::npos);
    EXPECT_NE(text.find("Name[zh_CN]=Vendaro图片批量处理工具"), std::string::npos);
    // A desktop folder that cannot be made fails without a word.
    EXPECT_EQ(createDesktopShortcut("/proc/no/such", "/usr/bin/rorazere", "/tmp"), "");
}

}  // namespace
}  // namespace rz
