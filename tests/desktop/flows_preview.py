"""Flows of the effect preview and the picture viewer: open the preview on two
pictures, step with the arrow keys, change the width and see the description
follow, ask for its help with F1, leave with Esc; look at a picture in the
viewer."""

import os

import pyatspi

from desktop import FlowFailure, has_state, poll, role_name, walk
from flows_panel import add_folder, make_pictures, tick, type_into

TITLE = "Vendaro图片批量处理工具(V13.0)"
HINT = "效果预览(提示:按ESC退出预览,按方向键可预览上一张,下一张图片)"


def check(condition, message):
    if not condition:
        raise FlowFailure(message)


def preview_title(name):
    return "%s - %s - %s" % (TITLE, HINT, name)


def processed_caption(app, starts):
    """The processed picture's description once it starts with `starts`."""
    def find():
        for label in app.find_all("label"):
            if label.name.startswith(starts):
                return label
        return None
    return poll("a caption starting %r" % starts, find, timeout=60)


def canvas_named(app, name):
    """A picture pane by its name (the caption above it is a label of its own)."""
    def find():
        for acc in walk(app.root()):
            if acc.name == name and role_name(acc) != "label":
                return acc
        return None
    return poll("the pane %r" % name, find)


def window_named(app, name, present=True):
    """A top-level window of the program by its title, whatever role the toolkit gives it."""
    def find():
        root = app.root()
        for i in range(root.childCount):
            acc = root.getChildAtIndex(i)
            if acc is not None and acc.name == name:
                return acc
        return None
    if present:
        return poll("window %r" % name, find, timeout=60)
    poll("window %r to close" % name, lambda: find() is None)
    return None


def open_preview(session, app):
    app.click(app.find("list item", "photo1.jpg"))
    button = app.find("check box", "效果预览")
    poll("效果预览 enabled", lambda: has_state(button, pyatspi.STATE_ENABLED))
    app.click(button)
    app.find("frame", preview_title("photo1.jpg"), timeout=60)
    processed_caption(app, "处理后图片尺寸: ")
    processed_caption(app, "原图尺寸: 1600 x 1200")
    return button


def step_and_resize_and_leave(session):
    photos = os.path.join(session.home, "photos")
    make_pictures(photos, 1, colour="#d8e4f0")
    os.rename(os.path.join(photos, "photo1.jpg"), os.path.join(photos, "keep.jpg"))
    make_pictures(photos, 2, size="1200x800", colour="#7090c0")
    os.remove(os.path.join(photos, "photo1.jpg"))
    os.rename(os.path.join(photos, "keep.jpg"), os.path.join(photos, "photo1.jpg"))
    app = session.start()
    frame = app.find("frame", TITLE)
    add_folder(session, app, photos, 2)
    tick(app, app.find("check box", "调整图片尺寸", within=frame))
    button = open_preview(session, app)
    check(has_state(button, pyatspi.STATE_CHECKED), "效果预览 is not pressed")
    session.screenshot("preview-open")

    # The arrow keys step through the list and wrap around at both ends.
    canvas = canvas_named(app, "处理后图片")
    app.click(canvas)
    poll("the processed pane focused", lambda: has_state(canvas, pyatspi.STATE_FOCUSED))
    app.key("Right")
    app.find("frame", preview_title("photo2.jpg"), timeout=60)
    processed_caption(app, "原图尺寸: 1200 x 800")
    session.screenshot("preview-second")
    app.key("Right")
    app.find("frame", preview_title("photo1.jpg"), timeout=60)
    app.key("Left")
    app.find("frame", preview_title("photo2.jpg"), timeout=60)
    app.key("Left")
    app.find("frame", preview_title("photo1.jpg"), timeout=60)

    # A new width takes effect on Enter.
    size = app.find("text", "尺寸值", within=frame)
    type_into(app, size, "400")
    app.key("Return")
    processed_caption(app, "处理后图片尺寸: 400 x 300, 类型: JPEG 图片")
    session.screenshot("preview-width-400")

    # F1 over the preview shows what it is and how to leave it (the pop-up
    # is drawn, not exposed to the accessibility bus: the screenshot shows it).
    app.click(canvas)
    app.key("F1")
    session.screenshot("preview-help")

    # Esc leaves from the preview, not from a settings field.
    app.click(canvas)
    poll("the processed pane focused", lambda: has_state(canvas, pyatspi.STATE_FOCUSED))
    app.key("Escape")
    app.find("frame", TITLE, timeout=30)
    poll("效果预览 released", lambda: not has_state(button, pyatspi.STATE_CHECKED))
    app.find("list item", "photo1.jpg")
    session.screenshot("preview-left")
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


def view_original(session):
    photos = os.path.join(session.home, "photos")
    make_pictures(photos, 1, size="900x700", colour="#c08040")
    app = session.start()
    add_folder(session, app, photos, 1)
    item = app.find("list item", "photo1.jpg")
    app.click(item)
    app.click(item, button=3)
    app.click(app.menu_entry("查看原图"))
    viewer = window_named(app, "photo1.jpg")
    check(role_name(viewer) == "frame", "the viewer is a %s" % role_name(viewer))
    session.screenshot("viewer")
    app.key("Escape")
    poll("the viewer hidden", lambda: not has_state(viewer, pyatspi.STATE_SHOWING))
    session.close_window(app, TITLE)
    check(app.wait_exit() == 0, "closing failed")


FLOWS = [step_and_resize_and_leave, view_original]
