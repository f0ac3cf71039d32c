"""Flows of the picture list: add a folder by the folder dialog, select and turn,
remove with Delete, thumbnails off and on, paths on the command line."""

import os
import subprocess

import pyatspi

from desktop import FlowFailure, has_state, poll, text_of

TITLE = "Vendaro图片批量处理工具(V13.0)"


def check(condition, message):
    if not condition:
        raise FlowFailure(message)


def make_pictures(folder, names, size="640x480"):
    os.makedirs(folder, exist_ok=True)
    for i, name in enumerate(names):
        colours = ["red-blue", "yellow-green", "white-black", "orange-purple", "cyan-magenta"]
        subprocess.run(["convert", "-size", size, "gradient:" + colours[i % len(colours)],
                        os.path.join(folder, name)], check=True)


def photo_folder(session):
    """trip/ with five pictures and trip/more/ with two."""
    trip = os.path.join(session.home, "trip")
    make_pictures(trip, ["a.jpg", "b.png", "c.jpg", "d.gif", "e.bmp"])
    make_pictures(os.path.join(trip, "more"), ["f.jpg", "g.jpg"])
    return trip


def status(app, text, timeout=30):
    return app.find("label", text, timeout=timeout)


def answer(app, caption, button_prefix):
    box = app.find("alert", caption)
    buttons = [b for b in app.find_all("push button", within=box)
               if b.name.startswith(button_prefix)]
    check(buttons, "no %r button in %r" % (button_prefix, caption))
    app.click(buttons[0])
    app.gone("alert", caption)


def thumbnails_done(app, count):
    status(app, "%d 张图片" % count, timeout=60)


def add_folder_select_turn_remove(session):
    trip = photo_folder(session)
    app = session.start()
    app.find("frame", TITLE)
    app.click_named("push button", "添文件夹")
    dialog = app.find("dialog", "添加图片文件夹：")
    session.screenshot("folder-dialog")
    app.key("ctrl+a")
    app.type(trip)
    app.key("Return")
    answer(app, "确认", "是")
    thumbnails_done(app, 7)
    start = app.find("push button", "开始处理")
    check(has_state(start, pyatspi.STATE_ENABLED), "开始处理 stays disabled with pictures listed")
    session.screenshot("list-with-thumbnails")

    first = app.find("list item", "a.jpg")
    app.click(first)
    second = app.find("list item", "b.png")
    app.session.xdotool("keydown", "ctrl")
    app.click(second)
    app.session.xdotool("keyup", "ctrl")
    status(app, "选中了 2 张图片")
    app.click_named("push button", "图片右转")
    thumbnails_done(app, 7)
    session.screenshot("two-turned-right")

    app.click(app.find("list item", "c.jpg"))
    poll("the info line of c.jpg", lambda: any(
        "尺寸: 640 x 480" in l.name for l in app.find_all("label")))
    app.key("Delete")
    status(app, "6 张图片")
    check(not app.find_all("list item", "c.jpg"), "c.jpg is still listed after Delete")
    session.screenshot("one-removed")

    # Thumbnails off: two columns; on again: icons come back.
    app.click_named("push button", "软件设置")
    app.click(app.menu_entry("显示缩略图"))
    for name in ("名称", "位置"):
        poll("column %r" % name, lambda: app.find_all("column header", name) or
             app.find_all("table column header", name))
    session.screenshot("thumbnails-off")
    app.click_named("push button", "软件设置")
    app.click(app.menu_entry("显示缩略图"))
    thumbnails_done(app, 6)
    session.screenshot("thumbnails-on-again")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def command_line_paths_are_added_as_dropped(session):
    trip = photo_folder(session)
    single = os.path.join(session.home, "single")
    make_pictures(single, ["solo.jpg"])
    app = session.start(trip, os.path.join(single, "solo.jpg"), os.path.join(trip, "a.jpg"))
    app.find("frame", TITLE)
    answer(app, "确认", "否")  # only the folder's own pictures
    thumbnails_done(app, 6)
    app.find("list item", "solo.jpg")
    check(not app.find_all("list item", "f.jpg"), "a subfolder picture was added after 否")
    session.screenshot("command-line-paths")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def many_pictures_ask_to_turn_thumbnails_off(session):
    """2,001 pictures with thumbnails on: the question, 是 turns thumbnails off
    and the whole folder lists by name."""
    many = os.path.join(session.home, "many")
    make_pictures(many, ["p0000.jpg"], size="8x8")
    first = os.path.join(many, "p0000.jpg")
    for i in range(1, 2001):
        os.link(first, os.path.join(many, "p%04d.jpg" % i))
    app = session.start(many)
    app.find("frame", TITLE)
    box = app.find("alert", "提示", timeout=60)
    check(any("2001张" in (l.name or "") for l in app.find_all("label", within=box)),
          "the question does not name the 2001 pictures")
    session.screenshot("large-count-question")
    answer(app, "提示", "是")
    status(app, "2001 张图片", timeout=60)
    poll("column 名称", lambda: app.find_all("column header", "名称") or
         app.find_all("table column header", "名称"))
    session.screenshot("large-count-listed-by-name")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [add_folder_select_turn_remove, command_line_paths_are_added_as_dropped,
         many_pictures_ask_to_turn_thumbnails_off]
