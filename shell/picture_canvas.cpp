/*
 * Shows one unscaled picture on a white viewport inside a one-pixel black frame, and scrolls it
 * with the two bars of a QAbstractScrollArea. pictureOrigin and pictureScrollRange work out the
 * geometry of one side at a time, and both use the same fit test, so a centred side never has a
 * scroll range. setImage and clear swap the content and then call updateRanges before they restore
 * or reset the scroll position, so a kept position is clamped by the new picture's ranges.
 * paintEvent reads the bar values directly, which is why scrollContentsBy only has to repaint.
 */
#include "shell/picture_canvas.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace rz {

namespace {
constexpr int kMargin = 8;
constexpr int kFitSlack = 15;
}  // namespace

// Example: client 800, picture 700 gives 715 < 800, so the origin is 50 whatever the scroll.
// Client 800, picture 790 gives 805 ≥ 800, so the origin is 8 minus the scroll.
int pictureOrigin(int client, int picture, int scroll) {
    if (picture + kFitSlack < client)
        return (client - picture) / 2;
    return kMargin - scroll;
}

// Example: client 800, picture 1000 gives a range of 1000 + 16 - 800 = 216. At scroll 216 the
// origin is 8 - 216 = -208, and the right edge lands at 792, leaving the same 8-pixel margin as on
// the left.
int pictureScrollRange(int client, int picture) {
    if (picture + kFitSlack < client)
        return 0;
    return std::max(0, picture + 2 * kMargin - client);
}

PictureCanvas::PictureCanvas(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every pixel white itself, so Qt does not need to clear the viewport before
    // each paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Arrow clicks move one pixel at a time; the wheel uses its own step of kWheelStep.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
}

void PictureCanvas::setImage(const QImage& image, bool keepScroll) {
    const QPoint before = scrollPosition();
    image_ = image;
    note_.clear();
    updateRanges();
    // The position is set only after updateRanges, so a kept position that is past the new maximum
    // is clamped to it.
    setScrollPosition(keepScroll ? before : QPoint(0, 0));
    viewport()->update();
}

void PictureCanvas::clear(const QString& note) {
    image_ = QImage();
    note_ = note;
    updateRanges();
    setScrollPosition(QPoint(0, 0));
    viewport()->update();
}

QPoint PictureCanvas::scrollPosition() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void PictureCanvas::setScrollPosition(QPoint position) {
    // The bars clamp to their ranges.
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

QPoint PictureCanvas::pictureTopLeft() const {
    const QSize client = viewport()->size();
    return QPoint(pictureOrigin(client.width(), image_.width(), horizontalScrollBar()->value()),
                  pictureOrigin(client.height(), image_.height(), verticalScrollBar()->value()));
}

void PictureCanvas::updateRanges() {
    // The bars' own presence changes the client size: settle in two passes.
    for (int pass = 0; pass < 2; ++pass) {
        const QSize client = viewport()->size();
        const int h = image_.isNull() ? 0 : pictureScrollRange(client.width(), image_.width());
        const int v = image_.isNull() ? 0 : pictureScrollRange(client.height(), image_.height());
        horizontalScrollBar()->setRange(0, h);
        // The page step is the client size, so a click in the trough moves one screenful.
        horizontalScrollBar()->setPageStep(std::max(1, client.width()));
        verticalScrollBar()->setRange(0, v);
        verticalScrollBar()->setPageStep(std::max(1, client.height()));
    }
}

void PictureCanvas::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    if (image_.isNull()) {
        if (!note_.isEmpty()) {
            p.setPen(QColor(0x55, 0x55, 0x55));
            p.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, note_);
        }
        return;
    }
    const QPoint at = pictureTopLeft();
    p.setPen(Qt::black);
    // With the 1-pixel pen, a rectangle of width+1 starting one pixel before `at` traces the row
    // and column just outside the picture, so the frame never covers image pixels.
    p.drawRect(QRect(at.x() - 1, at.y() - 1, image_.width() + 1, image_.height() + 1));
    p.drawImage(at, image_);
}

void PictureCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRanges();
}

// The bars already hold their new values and pictureTopLeft reads them, so a repaint is enough; no
// pixels are shifted.
void PictureCanvas::scrollContentsBy(int, int) {
    viewport()->update();
}

void PictureCanvas::wheelEvent(QWheelEvent* event) {
    // One standard notch is 120. Smaller deltas from fine-grained devices round to 0 and are
    // swallowed. Example: a delta of -240 gives -2 notches, and the bar moves forward by 100.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->accept();
        return;
    }
    QScrollBar* bar =
        verticalScrollBar()->maximum() > 0 ? verticalScrollBar() : horizontalScrollBar();
    // A turn towards the user (negative delta) goes down or right.
    bar->setValue(std::clamp(bar->value() - notches * kWheelStep, 0, bar->maximum()));
    event->accept();
}

void PictureCanvas::contextMenuEvent(QContextMenuEvent* event) {
    // With no entry text, no menu is shown at all.
    if (exitEntry_.isEmpty())
        return;
    QMenu menu(this);
    QAction* exit = menu.addAction(exitEntry_);
    if (menu.exec(event->globalPos()) == exit)
        emit exitRequested();
}

}  // namespace rz
