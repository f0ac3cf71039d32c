"""Flows of the main window: start, toolbar, settings menu, About, shortcut, closing."""

import os

import pyatspi

from desktop import FlowFailure, has_state, poll, text_of, extents

TITLE = "Vendaro图片批量处理工具(V13.0)"
TOOLBAR = ["添加图片", "添文件夹", "移除图片", "图片左转", "图片右转", "水平翻转", "垂直翻转",
           "效果预览", "开始处理", "处理PNG", "图片拼接", "图片切片", "图片裁剪", "格式转换",
           "快捷方式", "官方网站", "关于", "使用指南", "软件设置"]
DISABLED_WHEN_EMPTY = {"移除图片", "图片左转", "图片右转", "水平翻转", "垂直翻转", "效果预览",
                       "开始处理"}


def check(condition, message):
    if not condition:
        raise FlowFailure(message)


def toolbar_buttons(app, frame):
    """Toolbar buttons by name, whatever role Qt gives them (a toggle is a check box)."""
    found = {}
    for role in ("push button", "check box", "toggle button"):
        for acc in app.find_all(role, within=frame):
            # The settings panel has its own "开始处理", below the toolbar.
            if acc.name in TOOLBAR and (acc.name not in found or
                                        extents(acc).y < extents(found[acc.name]).y):
                found[acc.name] = acc
    return found


def message_box(app, caption):
    box = app.find("alert", caption)
    texts = [text_of(label) for label in app.find_all("label", within=box)]
    return box, "\n".join(texts)


def start_and_toolbar(session):
    app = session.start()
    frame = app.find("frame", TITLE)
    app.find("label", "0 张图片", within=frame)
    buttons = poll("every toolbar button", lambda: (lambda b: b if len(b) == len(TOOLBAR) else None)(
        toolbar_buttons(app, frame)))
    order = sorted(TOOLBAR, key=lambda name: extents(buttons[name]).x)
    check(order == TOOLBAR, "toolbar order %s" % order)
    for name, acc in buttons.items():
        enabled = has_state(acc, pyatspi.STATE_ENABLED)
        check(enabled == (name not in DISABLED_WHEN_EMPTY),
              "%s is %s with an empty list" % (name, "enabled" if enabled else "disabled"))
        box = extents(acc)
        check(box.width >= 40 and box.height >= 48, "%s is too small: %dx%d" % (name, box.width, box.height))
    session.screenshot("main-window")
    session.close_window(app, TITLE)
    code = app.wait_exit()
    check(code == 0, "exit code %d after closing the window" % code)


def settings_menu_toggle_survives_a_restart(session):
    app = session.start()
    app.find("frame", TITLE)
    app.click_named("push button", "软件设置")
    entry = app.menu_entry("显示缩略图")
    for name in ["解析图片文件获取真实的图片格式", "记住【处理后保存到】的路径, 每次启动时使用",
                 "设置图片处理完成后, 下一次的保存模式...", "自动填充设置...", "字体文件映射...",
                 "CMYK色彩图片缺省ICC配置文件", "保存当前图片设置...", "加载图片默认设置",
                 "加载图片设置..."]:
        app.menu_entry(name)
    check(has_state(entry, pyatspi.STATE_CHECKED), "显示缩略图 is not ticked at first")
    session.screenshot("settings-menu")
    app.click(entry)
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")

    app = session.start()
    app.find("frame", TITLE)
    app.click_named("push button", "软件设置")
    entry = app.menu_entry("显示缩略图")
    check(not has_state(entry, pyatspi.STATE_CHECKED), "显示缩略图 is still ticked after a restart")
    session.screenshot("settings-menu-after-restart")
    app.key("Escape")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def about_box(session):
    app = session.start()
    app.find("frame", TITLE)
    app.click_named("push button", "关于")
    box, text = message_box(app, "关于")
    check("Vendaro图片批量处理工具 V13.0 (32位)" in text, "About text: %r" % text)
    check("支持处理的图片格式：JPG, PNG, GIF(静态), BMP, TIF, TBI, PSD。" in text, "About text: %r" % text)
    check("注意：图片处理后将采用JPG格式保存。" in text, "About text: %r" % text)
    session.screenshot("about-box")
    app.click(app.find("push button", "确定", within=box))
    app.gone("alert", "关于")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def desktop_shortcut(session):
    app = session.start()
    app.find("frame", TITLE)
    app.click_named("push button", "快捷方式")
    box, text = message_box(app, "提示")
    check(text == "在桌面上成功创建了一个快捷方式", "shortcut message: %r" % text)
    session.screenshot("shortcut-created")
    app.click(app.find("push button", "确定", within=box))
    launcher = os.path.join(session.home, "Desktop", "rorazere.desktop")
    check(os.path.isfile(launcher), "no launcher at " + launcher)
    check(os.access(launcher, os.X_OK), "the launcher is not executable")
    with open(launcher, encoding="utf-8") as f:
        content = f.read()
    check("Exec=%s %%F" % session.program in content, "launcher Exec line: %r" % content)
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [start_and_toolbar, settings_menu_toggle_survives_a_restart, about_box, desktop_shortcut]
