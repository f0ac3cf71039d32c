"""Flows of the join and slice windows: join a folder of two subfolders, slice a
picture into 2 x 2 pieces with its page, and a start refused with balloon
hints under the controls concerned."""

import os
import subprocess

import pyatspi

from desktop import FlowFailure, poll, showing, text_of, walk
from flows_tools import (MAIN_TITLE, answer, check, make_pictures, message_box, open_tool,
                         pick_folder_by_typing)

JOIN_TITLE = "Vendaro图片批量拼接工具"
SLICE_TITLE = "Vendaro图片批量切片工具"


def picture_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    width, height = out.split()
    return int(width), int(height)


def balloons(app, title):
    """The balloon hints now showing with this title, whatever role Qt gives them."""
    found = []
    for top in app.root():
        for acc in walk(top, max_depth=3):
            try:
                if acc.name == title and showing(acc):
                    found.append(acc)
            except Exception:
                continue
    return found


def join_a_folder_of_two_subfolders(session):
    source = os.path.join(session.home, "album")
    make_pictures(os.path.join(source, "a"), 2, "160x120")
    make_pictures(os.path.join(source, "b"), 3, "200x100")
    app = session.start()
    frame = open_tool(app, session, "图片拼接", JOIN_TITLE)
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    field = app.find("text", "源图片文件夹", within=frame)
    poll("the source in its field", lambda: text_of(field) == source)
    output = app.find("text", "图片拼接后保存到：", within=frame)
    poll("the derived output folder", lambda: text_of(output) == source + "_处理后")
    app.click(app.find("radio button", "横排", within=frame))
    session.screenshot("join-ready")
    app.click_named("push button", "开始拼接")
    box, text = message_box(app, "完成")
    check(text == "图片处理已完成，是否查看处理后的图片？", "end question: %r" % text)
    session.screenshot("join-done")
    answer(app, box, "否")
    app.gone("alert", "完成")
    out = source + "_处理后"
    # Side by side at the first picture's height.
    check(picture_size(os.path.join(out, "a.jpg")) == (320, 120),
          "a.jpg is %dx%d" % picture_size(os.path.join(out, "a.jpg")))
    check(picture_size(os.path.join(out, "b.jpg")) == (600, 100),
          "b.jpg is %dx%d" % picture_size(os.path.join(out, "b.jpg")))
    # The list mode swaps the folder row for the picture list and its buttons.
    app.click(app.find("radio button", "选择图片", within=frame))
    app.find("push button", "添加", within=frame)
    poll("the folder row hidden", lambda: not app.find_all("text", "源图片文件夹", within=frame))
    session.screenshot("join-list-mode")
    session.close_window(app, JOIN_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


def slice_a_picture_with_its_page(session):
    source = os.path.join(session.home, "scenes")
    os.makedirs(source, exist_ok=True)
    subprocess.run(["convert", "-size", "401x301", "plasma:fractal",
                    os.path.join(source, "scene.jpg")], check=True)
    app = session.start()
    frame = open_tool(app, session, "图片切片", SLICE_TITLE)
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    field = app.find("text", "源图片文件夹", within=frame)
    poll("the source in its field", lambda: text_of(field) == source)

    # No division ticked: one hint under each division's check box.
    app.click_named("push button", "开始处理")
    poll("two hints", lambda: len(balloons(app, "看这里")) == 2)
    session.screenshot("slice-refused")
    check(not os.path.exists(source + "_处理后"), "a refused start made the output folder")

    for caption, field_name in [("水平划分为", "个纵向切片，均匀分隔"),
                                ("垂直划分为", "个横向切片，均匀分隔")]:
        app.click(app.find("check box", caption, within=frame))
        count = app.find("text", field_name, within=frame)
        app.click(count)
        app.type("2")
        poll("%s in its field" % field_name, lambda: text_of(count) == "2")
    page = app.find("check box", "生成HTML代码", within=frame)
    check(page.getState().contains(pyatspi.STATE_CHECKED), "the page is off")
    session.screenshot("slice-ready")
    app.click_named("push button", "开始处理")
    box, text = message_box(app, "完成")
    check(text == "图片处理已完成，是否查看处理后的图片？", "end question: %r" % text)
    session.screenshot("slice-done")
    answer(app, box, "否")
    app.gone("alert", "完成")
    out = source + "_处理后"
    sizes = {"scene-1.jpg": (201, 151), "scene-2.jpg": (200, 151),
             "scene-3.jpg": (201, 150), "scene-4.jpg": (200, 150)}
    for name, size in sizes.items():
        got = picture_size(os.path.join(out, "scene", name))
        check(got == size, "%s is %dx%d" % ((name,) + got))
    with open(os.path.join(out, "scene.html"), "rb") as f:
        html = f.read()
    check(b"charset=gbk" in html and html.count(b"<tr>\r\n") == 2 and html.count(b"<td>") == 4,
          "page: %r" % html[:200])
    session.close_window(app, SLICE_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [join_a_folder_of_two_subfolders, slice_a_picture_with_its_page]
