/*
 * Draws and places hint bubbles. BalloonHint is a frameless tool-tip window parented to the
 * control's window; showAt sizes it from the wrapped text and bold title and places it below or
 * above the anchor, and paintEvent draws the rounded body joined with an arrow pointing back at
 * it. BalloonHints, one per process, creates hints at the point balloonAnchor gives; remembered
 * ones are handed over as OpenBalloon, and timed ones close on a single-shot timer.
 */
#include "shell/balloon_hint.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace rz {
namespace {

constexpr int kArrowHeight = 12;
constexpr int kArrowWidth = 16;
constexpr int kMargin = 10;
constexpr int kMaxTextWidth = 360;

QIcon iconFor(HintIcon icon) {
    QStyle* style = QApplication::style();
    switch (icon) {
        case HintIcon::Information:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case HintIcon::Warning:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case HintIcon::Error:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case HintIcon::None:
            break;
    }
    return {};
}

// Holds the hint by QPointer, so closing one that a click already closed and deleted does nothing.
class OpenBalloon : public OpenHint {
public:
    explicit OpenBalloon(BalloonHint* hint) : hint_(hint) {}
    void close() override {
        if (hint_)
            hint_->deleteLater();
    }

private:
    QPointer<BalloonHint> hint_;
};

}  // namespace

BalloonHint::BalloonHint(QWidget* control, const QString& title, HintIcon icon, const QString& text)
    : QWidget(control ? control->window() : nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      title_(title),
      text_(text),
      icon_(icon) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Any close, by click or by timer, also deletes the hint.
    setAttribute(Qt::WA_DeleteOnClose);
    // Screen readers and window tools see the hint by what it says.
    setWindowTitle(title.isEmpty() ? text : title);
    setAccessibleName(title.isEmpty() ? text : title);
    setAccessibleDescription(text);
}

void BalloonHint::showAt(const QPoint& anchor) {
    QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    QFontMetrics bfm(bold);
    QRect textRect = fm.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, text_);
    // At least the 16-pixel icon plus a 6-pixel gap; paintEvent advances by the same amount, so
    // the two must change together.
    int titleHeight = title_.isEmpty() ? 0 : std::max(bfm.height(), 16) + 6;
    int titleWidth =
        title_.isEmpty() ? 0 : bfm.horizontalAdvance(title_) + (icon_ != HintIcon::None ? 22 : 0);
    int w = std::max(textRect.width(), titleWidth) + 2 * kMargin;
    // Example: 200x40 text, no title: w = 220, h = 40 + 20 + 12 = 72.
    int h = titleHeight + textRect.height() + 2 * kMargin + kArrowHeight;

    // Without a screen at the anchor, a 32768-pixel square bounds the placement.
    QRect screen = QGuiApplication::screenAt(anchor)
                       ? QGuiApplication::screenAt(anchor)->availableGeometry()
                       : QRect(0, 0, 1 << 15, 1 << 15);
    // Below the control when it fits, above it otherwise.
    arrowUp_ = anchor.y() + h <= screen.bottom();
    // The arrow sits 16 pixels in from the left edge; the inner max keeps the clamp's range valid
    // when the hint is wider than the screen. Example: anchor x 5 on a screen starting at 0 gives
    // x = 0.
    int x = std::clamp(anchor.x() - kArrowWidth, screen.left(),
                       std::max(screen.left(), screen.right() - w));
    // Above, the bubble's bottom edge, where the arrow tip is, rests on the anchor.
    int y = arrowUp_ ? anchor.y() : anchor.y() - h;
    setGeometry(x, y, w, h);
    arrowTip_ = anchor;
    show();
    raise();
}

void BalloonHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The body leaves the arrow's 12-pixel strip on the anchor side; half-pixel offsets keep the
    // 1-pixel outline sharp.
    QRectF body = arrowUp_
                      ? QRectF(0.5, kArrowHeight + 0.5, width() - 1, height() - kArrowHeight - 1)
                      : QRectF(0.5, 0.5, width() - 1, height() - kArrowHeight - 1);
    QPoint tip = mapFromGlobal(arrowTip_);
    qreal baseY = arrowUp_ ? body.top() : body.bottom();
    // Kept 8 pixels from the sides so the arrow clears the 6-pixel corner rounding.
    qreal tipX = std::clamp<qreal>(tip.x(), 8, width() - 8);
    QPainterPath path;
    path.addRoundedRect(body, 6, 6);
    QPainterPath arrow;
    // The arrow is a right triangle: straight from the tip to the body, then 16 pixels along it,
    // cut short near the body's right corner.
    arrow.moveTo(tipX, arrowUp_ ? 0.5 : height() - 0.5);
    arrow.lineTo(tipX, baseY);
    arrow.lineTo(std::min<qreal>(tipX + kArrowWidth, width() - 8), baseY);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QPen(QColor(118, 118, 118), 1));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(path);

    int top = static_cast<int>(body.top()) + kMargin;
    int left = kMargin;
    if (!title_.isEmpty()) {
        if (icon_ != HintIcon::None) {
            iconFor(icon_).paint(&p, QRect(left, top, 16, 16));
            left += 22;
        }
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QRect(left, top, width() - left - kMargin, 18), Qt::AlignVCenter | Qt::AlignLeft,
                   title_);
        p.setFont(font());
        top += std::max(QFontMetrics(bold).height(), 16) + 6;
    }
    p.setPen(Qt::black);
    p.drawText(QRect(kMargin, top, width() - 2 * kMargin, height()), Qt::TextWordWrap, text_);
}

// A click anywhere on the hint closes it, and so deletes it.
void BalloonHint::mousePressEvent(QMouseEvent*) {
    close();
}

BalloonHints& BalloonHints::instance() {
    static BalloonHints hints;
    return hints;
}

BalloonHint* BalloonHints::create(QWidget* control, const QString& title, HintIcon icon,
                                  const QString& text, bool atPointer) {
    if (!control)
        return nullptr;
    QRect r(control->mapToGlobal(QPoint(0, 0)), control->size());
    ScreenRect rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    ScreenPoint anchor = balloonAnchor(rect, QCursor::pos().x(), atPointer);
    auto* hint = new BalloonHint(control, title, icon, text);
    hint->showAt(QPoint(anchor.x, anchor.y));
    return hint;
}

BalloonHint* BalloonHints::show(QWidget* control, const QString& title, HintIcon icon,
                                const QString& text, bool atPointer) {
    BalloonHint* hint = create(control, title, icon, text, atPointer);
    if (hint)
        remembered_.remember(std::make_unique<OpenBalloon>(hint));
    return hint;
}

void BalloonHints::showTimed(QWidget* control, const QString& title, HintIcon icon,
                             const QString& text, bool atPointer, int milliseconds) {
    // A timer on the GUI thread stands in for the short-lived sleeping thread.
    BalloonHint* hint = create(control, title, icon, text, atPointer);
    if (hint)
        QTimer::singleShot(milliseconds, hint, [hint] { hint->close(); });
}

void BalloonHints::closeAll() {
    remembered_.closeAll();
}

}  // namespace rz
