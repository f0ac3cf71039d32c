"""Flows of the preference dialogs: the save-mode dialog answering Cancel to
mode 2, and the history dialog clearing the text history, after which the
panel's text list offers nothing."""

import os

import pyatspi

from desktop import FlowFailure, has_state, poll, extents, walk, role_name
from flows_panel import tick

TITLE = "Vendaro图片批量处理工具(V13.0)"
SAVE_MODE = "设置图片处理完成后, 下一次的保存模式"
MODE_TEXTS = [
    "图片处理完成后，取消上次的选择，处理下一批图片前，需要重新选择。",
    "图片处理完成后，如果选择的是【处理后保存到】，将保持选中该选项。",
    "图片处理完成后，无论选择【处理后保存到】还是【直接覆盖原图】，保持当前的选择。",
]


def check(condition, message):
    if not condition:
        raise FlowFailure(message)


def open_from_settings_menu(app, entry, title):
    app.click_named("push button", "软件设置")
    app.click(app.menu_entry(entry))
    return app.find("dialog", title)


def answer(app, caption, button_prefix):
    box = app.find("alert", caption)
    buttons = [b for b in app.find_all("push button", within=box)
               if b.name.startswith(button_prefix)]
    check(buttons, "no %r button in %r" % (button_prefix, caption))
    app.click(buttons[0])
    app.gone("alert", caption)


def open_list(app, combo):
    """Clicks the drop-down arrow of an editable list (it refills as it opens)."""
    box = extents(combo)
    app.session.xdotool("mousemove", "--sync", str(box.x + box.width - 6),
                        str(box.y + box.height // 2), "click", "1")


def offered(combo):
    return [acc.name for acc in walk(combo) if role_name(acc) == "list item" and acc.name]


def save_mode_cancel_keeps_the_earlier_mode(session):
    app = session.start()
    app.find("frame", TITLE)
    dialog = open_from_settings_menu(app, SAVE_MODE + "...", SAVE_MODE)
    radios = [app.find("radio button", t, within=dialog) for t in MODE_TEXTS]
    boxes = [app.find("check box", t, within=dialog) for t in
             ["软件启动后，默认选择【直接覆盖原图】", "选择【直接覆盖原图】时，不再弹出确认提示对话框"]]
    check(has_state(radios[0], pyatspi.STATE_CHECKED), "mode 0 is not chosen at first")
    check(not any(has_state(b, pyatspi.STATE_ENABLED) for b in boxes), "boxes enabled in mode 0")
    session.screenshot("save-mode")
    app.click(radios[2])
    app.find("alert", "注意")
    session.screenshot("save-mode-question")
    answer(app, "注意", "取消")
    poll("mode 0 chosen again", lambda: has_state(radios[0], pyatspi.STATE_CHECKED))
    check(not has_state(radios[2], pyatspi.STATE_CHECKED), "mode 2 stayed chosen")
    check(not any(has_state(b, pyatspi.STATE_ENABLED) for b in boxes), "boxes enabled after Cancel")
    app.click(app.find("push button", "取消", within=dialog))
    app.gone("dialog", SAVE_MODE)
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def history_clears_the_text_list(session):
    folder = os.path.join(session.home, ".config", "VendaroRurero")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "VendaroRurero.store"), "w", encoding="utf-8") as f:
        f.write("# rorazere preferences 1\nt\tused_sy_text_record\t版权所有\\r样张专用\n")
    app = session.start()
    frame = app.find("frame", TITLE)
    tick(app, app.find("check box", "文字水印", within=frame))
    combo = app.find("combo box", "文字：", within=frame)
    open_list(app, combo)
    poll("the stored texts offered", lambda: {"版权所有", "样张专用"} <= set(offered(combo)))
    session.screenshot("text-list-before-clearing")
    app.key("Escape")
    dialog = open_from_settings_menu(app, "自动填充设置...", "自动填充设置")
    session.screenshot("history")
    clear = min(app.find_all("push button", "清空记录", within=dialog), key=lambda b: extents(b).y)
    app.click(clear)
    app.find("alert", "询问")
    answer(app, "询问", "确定")
    app.find("alert", "提示")
    answer(app, "提示", "确定")
    app.click(app.find("push button", "确定", within=dialog))
    app.gone("dialog", "自动填充设置")

    # The panel's text list offers nothing any more.
    open_list(app, combo)
    poll("the text list emptied", lambda: not offered(combo))
    session.screenshot("text-list-after-clearing")
    app.key("Escape")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def font_map_add_refuses_an_empty_name(session):
    app = session.start()
    app.find("frame", TITLE)
    dialog = open_from_settings_menu(app, "字体文件映射...", "字体文件映射")
    delete = app.find("push button", "删除", within=dialog)
    check(not has_state(delete, pyatspi.STATE_ENABLED), "删除 enabled without a selection")
    session.screenshot("font-map")
    app.click(app.find("push button", "添加", within=dialog))
    add = app.find("dialog", "字体文件映射 - 添加")
    app.click(app.find("push button", "确定", within=add))
    # Refused: the dialog stays, the hint "字体名称不能为空" points at the name
    # (the screenshot shows it).
    session.screenshot("font-map-add-empty-name")
    app.find("dialog", "字体文件映射 - 添加")
    app.click(app.find("push button", "取消", within=add))
    app.gone("dialog", "字体文件映射 - 添加")
    app.key("Escape")
    app.gone("dialog", "字体文件映射")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [save_mode_cancel_keeps_the_earlier_mode, history_clears_the_text_list,
         font_map_add_refuses_an_empty_name]
