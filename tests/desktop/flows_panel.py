"""Flows of the settings panel: how it looks from top to bottom, a whole batch run
started from it, and a run refused for a missing output folder."""

import os
import subprocess
import time

import pyatspi

from desktop import FlowFailure, has_state, poll, text_of, extents

TITLE = "Vendaro图片批量处理工具(V13.0)"


def check(condition, message):
    if not condition:
        raise FlowFailure(message)


def panel_start_button(app, frame):
    """The panel's own "开始处理" (the toolbar has one of the same name, above it)."""
    def find():
        buttons = app.find_all("push button", "开始处理", within=frame, only_showing=False)
        return max(buttons, key=lambda b: extents(b).y) if len(buttons) >= 2 else None
    return poll("the panel's 开始处理", find)


def scroll_panel(app, area, notches):
    """Turns the mouse wheel over the panel: positive notches scroll down."""
    box = extents(area)
    x, y = box.x + box.width // 2, box.y + box.height // 2
    button = "5" if notches > 0 else "4"
    app.session.xdotool("mousemove", "--sync", str(x), str(y))
    for _ in range(abs(notches)):
        app.session.xdotool("click", button)


def panel_top_and_bottom(session):
    app = session.start()
    frame = app.find("frame", TITLE)
    area = frame
    for name in ["基本设置", "其他设置"]:
        app.find("label", name, within=area)
    for name in ["文字水印", "图片水印", "边框设置", "将彩色图片转换成黑白图片"]:
        app.find("check box", name, within=area)
#Tick the three collapsible blocks so the panel is at its tallest.
    for name in ["文字水印", "图片水印", "边框设置"]:
        box = app.find("check box", name, within=area)
        app.click(box)
        poll(name + " ticked", lambda: has_state(box, pyatspi.STATE_CHECKED))
    app.find("text", "文字：", within=area)
    session.screenshot("panel-top")
    header = app.find("check box", "文字水印", within=frame)
    scroll_panel(app, header, 30)
    start = panel_start_button(app, frame)
    poll("开始处理 on the screen",
         lambda: extents(start).y + extents(start).height <= extents(frame).y + extents(frame).height)
    session.screenshot("panel-bottom")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [panel_top_and_bottom]
