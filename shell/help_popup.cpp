/*
 * Places and draws the F1 help pop-up. `HelpTable::lookup` finds a control's text by walking up
 * its parents. `HelpPopup::showText` measures the wrapped line count, asks `helpPopupGeometry` for
 * a rectangle relative to the pointer's screen and moves it back into global coordinates.
 * `paintEvent` draws the box with its dotted shadow, and any mouse press hides it.
 */
#include "shell/help_popup.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

namespace rz {
namespace {

constexpr int kShadow = 5;
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 10;
const QColor kBackground(254, 255, 237);

// The text's rectangle inside the box, clear of the shadow strip and the padding. Both measuring
// and drawing use it, so the text wraps at the same width in both. At the full width of 326 it is
// 326 - 5 - 16 = 305 wide.
QRect textArea(int width, int height) {
    return QRect(kPaddingX, kPaddingY, width - kShadow - 2 * kPaddingX,
                 height - kShadow - 2 * kPaddingY + 3);
}

}  // namespace

QRect helpPopupGeometry(QPoint pointer, int lines, int lineHeight, int screenWidth,
                        int workAreaHeight) {
    // Example: 2 lines of height 15 give 2 * 18 + 22 = 58, which is even and becomes 59. With the
    // pointer at (100, 50) on a 1920-wide screen, x = -60 is clamped to 6. Since 50 + 59 + 31 is
    // below a 1040 work area, y = 66.
    int height = lines * (lineHeight + 3) + 22;
    if (height % 2 == 0)
        ++height;
    int x = pointer.x() - 160;
    if (x < 0)
        x = 6;
    // Checked after the left clamp, so on a screen narrow enough for both tests to hold, the
    // right-edge position wins.
    if (pointer.x() + 165 >= screenWidth)
        x = screenWidth - 332;
    int y;
    if (pointer.y() + height + 31 < workAreaHeight) {
        y = pointer.y() + 16;
    } else {
        y = pointer.y() - height - 16;
    }
    // A pointer above the screen top overrides both the below and the above placement.
    if (pointer.y() + 16 < 0)
        y = 6;
    return QRect(x, y, kHelpPopupWidth, height);
}

QString HelpTable::lookup(const QWidget* control) const {
    // The window itself is checked before the walk stops, but nothing above it is. No entry
    // anywhere, or a null control, gives an empty text.
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        auto it = entries_.find(w);
        if (it != entries_.end())
            return it.value();
        if (w->isWindow())
            break;
    }
    return {};
}

HelpPopup::HelpPopup(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("helpPopup"));
    setAccessibleName(QStringLiteral("帮助"));
    resize(kHelpPopupWidth, 28);
}

int HelpPopup::lineCount() const {
    // Lines as the text wraps inside the box, explicit line breaks included.
    const QRect area = textArea(kHelpPopupWidth, 200);
    QFontMetrics fm(font());
    const QRect r = fm.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, text_);
    // Rounds to the nearest whole line, with at least 1. Example: a bounding height of 45 with
    // spacing 15 gives (45 + 7) / 15 = 3.
    return std::max(1, (r.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
}

void HelpPopup::showText(const QString& text, QPoint pointer) {
    // Stored before the empty check, so `text()` also reports the empty text after the pop-up
    // hides.
    text_ = text;
    if (text.isEmpty()) {
        hide();
        return;
    }
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const QRect work = screen ? screen->availableGeometry() : full;
    QRect g = helpPopupGeometry(pointer - full.topLeft(), lineCount(),
                                QFontMetrics(font()).lineSpacing(), full.width(), work.height());
    setGeometry(g.translated(full.topLeft()));
    setAccessibleDescription(text);
    show();
    update();
}

void HelpPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect box(0, 0, width() - kShadow, height() - kShadow);
    p.fillRect(rect(), palette().window());
    // The dotted shadow along the right and bottom edges.
    QBrush dots(QColor(128, 128, 128), Qt::Dense4Pattern);
    p.fillRect(QRect(box.right() + 1, kShadow, kShadow, height() - kShadow), dots);
    p.fillRect(QRect(kShadow, box.bottom() + 1, width() - 2 * kShadow, kShadow), dots);
    p.fillRect(box, kBackground);
    p.setPen(QColor(128, 128, 128));
    // Shrunk by one pixel because a pen-drawn rectangle covers one pixel more than its size.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(textArea(width(), height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
}

void HelpPopup::mousePressEvent(QMouseEvent*) {
    hide();
}

}  // namespace rz
