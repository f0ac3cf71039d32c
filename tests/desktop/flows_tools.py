"""Flows of the tool windows: open from the toolbar, choose the source by typing
it into the folder picker, run, answer the end question, check the files; and
closing a tool window while it runs."""

import os
import subprocess

from desktop import FlowFailure, poll, showing, text_of

MAIN_TITLE = "Vendaro图片批量处理工具(V13.0)"
CONVERT_TITLE = "Vendaro图片批量格式转换工具"
PNG_TITLE = "VendaroPNG图片批量处理工具"


def check(condition, message):
    if not condition:
        raise FlowFailure(message)


def make_pictures(folder, count, size="160x120", ext="png"):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        subprocess.run(["convert", "-size", size, "plasma:fractal",
                        os.path.join(folder, "p%02d.%s" % (i, ext))], check=True)


def message_box(app, caption):
    box = app.find("alert", caption, timeout=60)
    texts = [text_of(label) for label in app.find_all("label", within=box)]
    return box, "\n".join(texts)


def answer(app, box, button):
    """Clicks a box's button; Qt's own Chinese texts carry a mnemonic ("否(N)")."""
    def find():
        for acc in app.find_all("push button", within=box):
            if acc.name == button or acc.name.startswith(button + "("):
                return acc
        return None
    app.click(poll("button %r" % button, find))


def pick_folder_by_typing(app, session, button_name, folder):
    """Opens the picker behind `button_name` and types the folder into it."""
    app.click_named("push button", button_name)
    dialog = app.find("dialog", "源图片文件夹：")
    session.screenshot("folder-picker")
    app.key("ctrl+a")
    app.type(folder)
    app.key("Return")
    app.gone("dialog", "源图片文件夹：")
    del dialog


def tool_window(app, title):
    """A tool window: a top-level widget, which Qt may give another role than a frame."""
    def find():
        for acc in app.root():
            if acc is not None and acc.name == title and showing(acc):
                return acc
        return None
    return poll("window %r" % title, find)


def open_tool(app, session, toolbar_name, title):
    app.find("frame", MAIN_TITLE)
    app.click_named("push button", toolbar_name)
    frame = tool_window(app, title)
    poll("the main window to hide", lambda: not app.find_all("frame", MAIN_TITLE))
    session.screenshot("tool-window")
    return frame


def convert_a_folder(session):
    source = os.path.join(session.home, "photos")
    make_pictures(source, 3)
    make_pictures(os.path.join(source, "trip"), 2)
    app = session.start()
    frame = open_tool(app, session, "格式转换", CONVERT_TITLE)
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    field = app.find("text", "源图片文件夹", within=frame)
    poll("the source in its field", lambda: text_of(field) == source)
    app.click(app.find("check box", "png", within=frame))
    app.click(app.find("check box", "同时处理所有子文件夹里的图片", within=frame))
    session.screenshot("convert-ready")
    app.click_named("push button", "开始转换")
    box, text = message_box(app, "完成")
    check(text == "图片批量处理已完成，是否要打开目标文件夹查看处理后的图片？", "end question: %r" % text)
    session.screenshot("convert-done")
    answer(app, box, "否")
    app.gone("alert", "完成")
    out = source + "_处理后"
    for name in ["p00.jpg", "p01.jpg", "p02.jpg", "trip/p00.jpg", "trip/p01.jpg"]:
        check(os.path.isfile(os.path.join(out, name)), "missing " + name)
    session.close_window(app, CONVERT_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


def png_tool_over_the_sources(session):
    source = os.path.join(session.home, "art")
    make_pictures(source, 3, "300x200")
    app = session.start()
    frame = open_tool(app, session, "处理PNG", PNG_TITLE)
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    # Radios that may both be unticked are not exclusive: Qt may call them check boxes.
    app.click(poll("直接覆盖原图", lambda: (app.find_all("radio button", "直接覆盖原图", within=frame) or
                                          app.find_all("check box", "直接覆盖原图", within=frame) or
                                          [None])[0]))
    box, text = message_box(app, "注意")
    check(text.startswith("直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。"), "question: %r" % text)
    answer(app, box, "确定")
    app.gone("alert", "注意")
    session.screenshot("png-overwrite")
    app.click_named("push button", "开始处理")
    box, text = message_box(app, "完成")
    check(text == "图片处理已完成，是否查看处理后的图片？", "end question: %r" % text)
    session.screenshot("png-done")
    answer(app, box, "否")
    app.gone("alert", "完成")
    for i in range(3):
        with open(os.path.join(source, "p%02d.png" % i), "rb") as f:
            header = f.read(26)
        check(header[25] == 3, "p%02d.png is not a palette PNG" % i)
    check(not os.path.exists(source + "_处理后"), "an output folder was made in overwrite mode")
    session.close_window(app, PNG_TITLE)
    app.find("frame", MAIN_TITLE)
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


def close_while_running(session):
    source = os.path.join(session.home, "big")
    make_pictures(source, 8, "2400x1800")
    app = session.start()
    frame = open_tool(app, session, "格式转换", CONVERT_TITLE)
    pick_folder_by_typing(app, session, "选择源图片文件夹", source)
    app.click(app.find("check box", "png", within=frame))
    app.click_named("push button", "开始转换")
    session.close_window(app, CONVERT_TITLE)
    box, text = message_box(app, "询问")
    check(text == "当前正在处理图片，关闭窗口将中断当前的图片处理。\n\n确定要关闭窗口吗？",
          "close question: %r" % text)
    session.screenshot("close-question")
    answer(app, box, "确定")
    box, text = message_box(app, "提示")
    check(text == "任务已中止", "stop message: %r" % text)
    answer(app, box, "确定")
    app.find("frame", MAIN_TITLE)
    session.screenshot("back-to-main")
    written = os.listdir(source + "_处理后")
    check(len(written) < 8, "every picture was written although the run was stopped")
    session.close_window(app, MAIN_TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [convert_a_folder, png_tool_over_the_sources, close_while_running]
