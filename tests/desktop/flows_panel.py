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
        tick(app, app.find("check box", name, within=area))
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


def make_pictures(folder, count, size="1600x1200", colour="#d8e4f0"):
    """`count` plain pictures, so any watermark pixel stands out from the ground."""
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        subprocess.run(["convert", "-size", size, "xc:" + colour,
                        os.path.join(folder, "photo%d.jpg" % (i + 1))], check=True)


def answer(app, caption, button_prefix):
    box = app.find("alert", caption, timeout=120)
    buttons = [b for b in app.find_all("push button", within=box)
               if b.name.startswith(button_prefix)]
    check(buttons, "no %r button in %r" % (button_prefix, caption))
    app.click(buttons[0])
    app.gone("alert", caption)


def add_folder(session, app, folder, count):
    """The list's "添文件夹" with the folder typed into its dialog."""
    app.click_named("push button", "添文件夹")
    app.find("dialog", "添加图片文件夹：")
    app.key("ctrl+a")
    app.type(folder)
    app.key("Return")
    app.find("label", "%d 张图片" % count, timeout=60)


def type_into(app, field, text):
    app.click(field)
    app.key("ctrl+a")
    app.type(text)
    poll("%r in %s" % (text, field.name), lambda: text_of(field) == text)


def tick(app, box):
    if not has_state(box, pyatspi.STATE_CHECKED):
        app.click(box)
    poll(box.name + " ticked", lambda: has_state(box, pyatspi.STATE_CHECKED))


def picture_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                         stdout=subprocess.PIPE, text=True).stdout.split()
    return int(out[0]), int(out[1])


def dark_pixels(path, geometry):
    """Pixels of the region clearly darker than the pale ground."""
    out = subprocess.run(["convert", path, "-crop", geometry, "+repage", "-colorspace", "gray",
                          "-threshold", "60%", "-negate", "-format", "%[fx:mean*w*h]", "info:"],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    return float(out)


def new_user_run_with_a_text_watermark(session):
    photos = os.path.join(session.home, "photos")
    out = os.path.join(session.home, "out")
    make_pictures(photos, 5)
    os.makedirs(out)
    app = session.start()
    frame = app.find("frame", TITLE)
    add_folder(session, app, photos, 5)

    tick(app, app.find("check box", "调整图片尺寸", within=frame))
    type_into(app, app.find("text", "尺寸值", within=frame), "800")
    keep = app.find("check box", "高度等比例缩小", within=frame)
    check(has_state(keep, pyatspi.STATE_CHECKED), "keep-ratio is not ticked")

    tick(app, app.find("check box", "文字水印", within=frame))
    type_into(app, app.find("text", "文字：", within=frame), "样例水印")
    session.screenshot("options-set")

    header = app.find("check box", "文字水印", within=frame)
    scroll_panel(app, header, 30)
    app.click_named("push button", "选择保存文件夹")
    app.find("dialog", "图片处理后保存到：")
    app.key("ctrl+a")
    app.type(out)
    app.key("Return")
    folder = app.find("text", "保存到：", within=frame)
    poll("the output folder in its field", lambda: text_of(folder).rstrip("/") == out)
    session.screenshot("output-folder-chosen")

    app.click(panel_start_button(app, frame))
    box = app.find("alert", "完成", timeout=120)
    session.screenshot("run-finished")
    answer(app, "完成", "否")

    written = sorted(f for f in os.listdir(out) if f.lower().endswith(".jpg"))
    check(len(written) == 5, "written: %s" % written)
    for name in written:
        path = os.path.join(out, name)
        width, height = picture_size(path)
        check((width, height) == (800, 600), "%s is %dx%d" % (name, width, height))
        # The text sits at the bottom right, 16 pixels in; the opposite corner stays plain.
        corner = dark_pixels(path, "300x120+500+480")
        plain = dark_pixels(path, "300x120+0+0")
        check(corner > 50, "%s: no watermark in the corner (%d dark pixels)" % (name, corner))
        check(plain == 0, "%s: dark pixels away from the watermark (%d)" % (name, plain))
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def an_empty_output_folder_is_pointed_at(session):
    photos = os.path.join(session.home, "photos")
    make_pictures(photos, 2, size="200x100")
    app = session.start()
    frame = app.find("frame", TITLE)
    add_folder(session, app, photos, 2)
    header = app.find("check box", "文字水印", within=frame)
    scroll_panel(app, header, 30)
    app.click(panel_start_button(app, frame))
    box = app.find("alert", "提示")
    texts = [text_of(label) for label in app.find_all("label", within=box)]
    check("请选择图片处理后保存到的位置" in texts, "message: %r" % texts)
    # The hint's arrow points at the folder's "选择" button: its pale yellow
    # shows just below the button.
    button = extents(app.find("push button", "选择保存文件夹", within=frame))
    shot = session.screenshot("output-folder-hint")

    def hint_below_button():
        region = "%dx%d+%d+%d" % (button.width + 200, 60, button.x - 20, button.y + button.height)
        out = subprocess.run(["convert", shot, "-crop", region, "+repage", "-fill", "white",
                              "-fuzz", "2%", "+opaque", "rgb(255,255,225)", "-fill", "black",
                              "-opaque", "rgb(255,255,225)", "-negate", "-format",
                              "%[fx:mean*w*h]", "info:"],
                             check=True, stdout=subprocess.PIPE, text=True).stdout
        return float(out) > 500
    check(hint_below_button(), "no balloon hint under the folder's 选择 button")
    answer(app, "提示", "确定")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [panel_top_and_bottom, new_user_run_with_a_text_watermark,
         an_empty_output_folder_is_pointed_at]
