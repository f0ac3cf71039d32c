"""Flows of the tool previews: the crop tool on a folder steps through its
pictures with the arrow keys and follows a changed width in the status bar;
the join tool shows the joined group, and its placeholder while previews are
off."""

import os
import subprocess

from desktop import poll
from flows_crop import CROP_TITLE, shown_field, type_into
from flows_join_slice import JOIN_TITLE
from flows_tools import MAIN_TITLE, check, open_tool, pick_folder_by_typing


def make_picture(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["convert", "-size", size, "plasma:fractal", path], check=True)


def status_label(app, frame, text):
    """Waits for a label of the status bar that reads `text`."""
    return poll("status %r" % text,
                lambda: (app.find_all("label", text, within=frame) or [None])[0])


def crop_preview_steps_with_arrow_keys(session):
    source = os.path.join(session.home, "photos")
    make_picture(os.path.join(source, "a.png"), "480x320")
    make_picture(os.path.join(source, "b.jpg"), "360x480")
    make_picture(os.path.join(source, "c.png"), "400x400")
    app = session.start()
    frame = open_tool(app, session, "图片裁剪", CROP_TITLE)
    type_into(app, shown_field(app, frame, "宽："), "300")
    type_into(app, shown_field(app, frame, "高："), "200")
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    status_label(app, frame, "原图尺寸: 480 x 320")
    status_label(app, frame, "裁剪后图片尺寸: 300 x 200")
    status_label(app, frame, "图片: " + os.path.join(source, "a.png"))
    session.screenshot("crop-preview-first")
    # The pane has the focus after the folder was chosen.
    app.key("Right")
    status_label(app, frame, "原图尺寸: 360 x 480")
    session.screenshot("crop-preview-second-jpeg")
    app.key("Right")
    status_label(app, frame, "原图尺寸: 400 x 400")
    app.key("Right")  # after the last comes the first
    status_label(app, frame, "原图尺寸: 480 x 320")
    app.key("Left")  # and before the first the last
    status_label(app, frame, "原图尺寸: 400 x 400")
    type_into(app, shown_field(app, frame, "宽："), "120")
    app.key("Return")
    status_label(app, frame, "裁剪后图片尺寸: 120 x 200")
    session.screenshot("crop-preview-width-120")
    session.close_window(app, CROP_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


def join_preview_and_placeholder(session):
    source = os.path.join(session.home, "album")
    make_picture(os.path.join(source, "a", "p0.png"), "320x200")
    make_picture(os.path.join(source, "a", "p1.png"), "320x240")
    make_picture(os.path.join(source, "b", "p0.png"), "200x100")
    make_picture(os.path.join(source, "b", "p1.png"), "200x100")
    app = session.start()
    frame = open_tool(app, session, "图片拼接", JOIN_TITLE)
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    status_label(app, frame, "图片尺寸: 320 x 440")
    status_label(app, frame, "文件夹: " + os.path.join(source, "a"))
    session.screenshot("join-preview-first")
    app.key("Down")
    status_label(app, frame, "图片尺寸: 200 x 200")
    session.screenshot("join-preview-second")
    app.click(app.find("check box", "关闭预览", within=frame))
    status_label(app, frame, "就绪...")
    session.screenshot("join-preview-off")
    session.close_window(app, JOIN_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [crop_preview_steps_with_arrow_keys, join_preview_and_placeholder]
