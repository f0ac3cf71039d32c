"""Flows of the crop tool window: a folder cropped into the output folder, and
a picture list cropped over its sources after the overwrite question was first
cancelled (which ticks "处理后保存到" again) and then confirmed."""

import os
import subprocess

from desktop import poll, has_state, showing, text_of
import pyatspi
from flows_tools import (MAIN_TITLE, answer, check, make_pictures, message_box, open_tool,
                         pick_folder_by_typing, tool_window)

CROP_TITLE = "Vendaro图片批量裁剪工具"


def picture_size(path):
    out = subprocess.run(["identify", "-format", "%w %h %m", path], check=True,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1]), out[2]


def shown_field(app, frame, name):
    """The one field of that caption the current crop mode shows."""
    return poll("field %r" % name,
                lambda: [f for f in app.find_all("text", name, within=frame) if showing(f)][0])


def radio(app, frame, name):
    # Radios that may both be unticked are not exclusive: Qt may call them check boxes.
    return poll(name, lambda: (app.find_all("radio button", name, within=frame) or
                               app.find_all("check box", name, within=frame) or [None])[0])


def type_into(app, field, text):
    app.click(field)
    app.key("ctrl+a")
    app.type(text)


def crop_a_folder(session):
    source = os.path.join(session.home, "photos")
    make_pictures(source, 3, "300x200")
    make_pictures(os.path.join(source, "trip"), 1, "300x200", "jpg")
    app = session.start()
    frame = open_tool(app, session, "图片裁剪", CROP_TITLE)
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    field = app.find("text", "源图片文件夹", within=frame)
    poll("the source in its field", lambda: text_of(field) == source)
    output = app.find("text", "处理后保存到的文件夹", within=frame)
    poll("the derived output folder", lambda: text_of(output) == source + "_处理后")
    app.click(app.find("check box", "同时处理所有子文件夹里的图片", within=frame))
    type_into(app, shown_field(app, frame, "宽："), "120")
    type_into(app, shown_field(app, frame, "高："), "80")
    session.screenshot("crop-folder-ready")
    app.click_named("push button", "开始裁剪")
    box, text = message_box(app, "完成")
    check(text == "图片处理已完成，是否查看处理后的图片？", "end question: %r" % text)
    session.screenshot("crop-folder-done")
    answer(app, box, "否")
    app.gone("alert", "完成")
    out = source + "_处理后"
    for name in ["p00.jpg", "p01.jpg", "p02.jpg", "trip/p00.jpg"]:
        path = os.path.join(out, name)
        check(os.path.isfile(path), "missing " + name)
        check(picture_size(path) == (120, 80, "JPEG"), "%s: %r" % (name, picture_size(path)))
    # Both save choices are left unticked after a run.
    check(not has_state(radio(app, frame, "处理后保存到"), pyatspi.STATE_CHECKED),
          "处理后保存到 still ticked after the run")
    session.close_window(app, CROP_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


def crop_a_list_over_the_sources(session):
    source = os.path.join(session.home, "chosen")
    make_pictures(source, 3, "400x300")
    app = session.start()
    frame = open_tool(app, session, "图片裁剪", CROP_TITLE)
    app.click(radio(app, frame, "选择图片"))
    app.click(app.find("push button", "添加", within=frame))
    app.find("dialog", "选择图片 - 支持多选")
    # The file name box has the focus: a folder typed there opens it, quoted
    # names pick those files.
    app.type(source)
    app.key("Return")
    app.type('"p00.png" "p02.png"')
    session.screenshot("list-picker")
    app.key("Return")
    app.gone("dialog", "选择图片 - 支持多选")
    frame = tool_window(app, CROP_TITLE)
    app.find("list item", "p00.png")
    app.find("list item", "p02.png")
    check(not app.find_all("list item", "p01.png"), "a picture not chosen was listed")
    # The last mode, "裁掉四周", chosen in the open drop-down (Qt names a
    # drop-down by the entry it shows).
    app.click(app.find("combo box", "裁剪固定尺寸", within=frame))
    app.key("End")
    app.key("Return")
    type_into(app, shown_field(app, frame, "左："), "100")

    app.click(radio(app, frame, "直接覆盖原图"))
    box, text = message_box(app, "注意")
    check(text == "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要覆盖原图吗？",
          "question: %r" % text)
    session.screenshot("overwrite-question")
    answer(app, box, "取消")
    app.gone("alert", "注意")
    poll("处理后保存到 ticked again",
         lambda: has_state(radio(app, frame, "处理后保存到"), pyatspi.STATE_CHECKED))
    check(not has_state(radio(app, frame, "直接覆盖原图"), pyatspi.STATE_CHECKED),
          "直接覆盖原图 ticked after Cancel")
    session.screenshot("overwrite-cancelled")

    app.click(radio(app, frame, "直接覆盖原图"))
    box, _ = message_box(app, "注意")
    answer(app, box, "确定")
    app.gone("alert", "注意")
    poll("the output row given up",
         lambda: not app.find_all("text", "处理后保存到的文件夹", within=frame))
    session.screenshot("list-ready")
    app.click_named("push button", "开始裁剪")
    box, text = message_box(app, "完成")
    check(text == "图片处理已完成，是否查看处理后的图片？", "end question: %r" % text)
    answer(app, box, "否")
    app.gone("alert", "完成")
    for name, size in [("p00.png", (300, 300, "PNG")), ("p01.png", (400, 300, "PNG")),
                       ("p02.png", (300, 300, "PNG"))]:
        got = picture_size(os.path.join(source, name))
        check(got == size, "%s: %r" % (name, got))
    check(not os.path.exists(source + "_处理后"), "an output folder was made in overwrite mode")
    session.close_window(app, CROP_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [crop_a_folder, crop_a_list_over_the_sources]
