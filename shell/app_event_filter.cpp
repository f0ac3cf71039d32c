/*
 * Installed application-wide, the filter sees each event before its widget does and either
 * swallows it (returns true) or lets it pass. While busy it drops input before anything else.
 * Otherwise clicks and keys close the remembered hints, keys go to the preview hook and then to
 * the F-key and arrow-step rules, and the wheel is rerouted away from protected controls. Numeric
 * fields keep their range in two dynamic properties.
 */
#include "shell/app_event_filter.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "shell/balloon_hint.h"
#include "shell/info_window.h"
#include "shell/main_window.h"

namespace rz {
namespace {

// The minimum's presence alone marks a numeric field; both values give the Up/Down range.
const char* const kStepMin = "rzStepMinimum";
const char* const kStepMax = "rzStepMaximum";

// Only these are dropped while busy; paint, resize, focus and timer events still pass.
bool isInputEvent(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
    }
}

// A control the wheel must never change: a slider (scroll bars are not), a
// drop-down list, a spin box or a numeric field, or a part of one. The walk
// stops at a window, so the open list of a drop-down is not its drop-down.
QWidget* wheelProtectedControl(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        // Tested first because a scroll bar is itself an abstract slider and must stay
        // wheel-scrollable.
        if (qobject_cast<QScrollBar*>(w))
            return nullptr;
        if (qobject_cast<QAbstractSlider*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || isNumericField(w))
            return w;
        // Stopping at a window keeps a drop-down's popup list, which is a separate window,
        // scrollable.
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

}  // namespace

void markNumericField(QLineEdit* field, int minimum, int maximum) {
    field->setProperty(kStepMin, minimum);
    field->setProperty(kStepMax, maximum);
}

bool isNumericField(const QWidget* widget) {
    return widget && widget->property(kStepMin).isValid();
}

QString steppedFieldText(const QString& text, bool up, int minimum, int maximum) {
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    // Example: empty or "abc" gives the minimum on Up and "1" on Down, whatever the range.
    if (!ok)
        return up ? QString::number(minimum) : QStringLiteral("1");
    // Example with range 1..10: "5" Up gives "4", "1" Up stays "1", "0" Up stays "0"; "10" Down
    // stays "10", "12" Down stays "12".
    if (up)
        return QString::number(value <= minimum ? value : value - 1);
    return QString::number(value >= maximum ? value : value + 1);
}

AppEventFilter::AppEventFilter(InfoWindow* infoWindow, QObject* parent)
    : QObject(parent), infoWindow_(infoWindow) {}

void AppEventFilter::setBusy(bool busy) {
    // The early return keeps override cursors paired: each set is matched by exactly one restore.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool AppEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // Checked before any routing, so even F2 and hint closing wait until the worker is done.
    if (busy_ && isInputEvent(event->type()))
        return true;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Clicks close the hints but still pass on to their widget.
        case QEvent::NonClientAreaMouseButtonPress:
            BalloonHints::instance().closeAll();
            break;
        case QEvent::KeyPress:
            BalloonHints::instance().closeAll();
            return routeKey(target, event);
        case QEvent::Wheel:
            return routeWheel(target, event);
        default:
            break;
    }
    return false;
}

bool AppEventFilter::routeKey(QWidget* target, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The preview hook sees each key first; returning true consumes it before the F-keys or
    // stepping.
    if (previewKeys_ && previewKeys_(target, key))
        return true;
    switch (key->key()) {
        case Qt::Key_F2:
            if (!key->isAutoRepeat() && infoWindow_) {
                infoWindow_->toggle();
                return true;
            }
            return false;
        case Qt::Key_F1:
            if (mainWindow_) {
                const QPoint pointer = QCursor::pos();
                mainWindow_->showHelpAt(QApplication::widgetAt(pointer), pointer);
                return true;
            }
            return false;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            if (!isNumericField(target) || key->modifiers() != Qt::NoModifier)
                return false;
            auto* field = qobject_cast<QLineEdit*>(target);
            if (!field || field->isReadOnly())
                return false;
            field->setText(steppedFieldText(field->text(), key->key() == Qt::Key_Up,
                                            target->property(kStepMin).toInt(),
                                            target->property(kStepMax).toInt()));
            field->selectAll();
            return true;
        }
        default:
            return false;
    }
}

bool AppEventFilter::routeWheel(QWidget* target, QEvent* event) {
    // A resent wheel event comes back through this filter; the flag passes it untouched instead of
    // rerouting it again.
    if (redirecting_)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // The picture list gets the wheel without Ctrl or Shift: a wheel scrolls it
    // by lines, never by pages or sideways.
    QWidget* listArea = mainWindow_ ? mainWindow_->listArea() : nullptr;
    if (listArea && listArea->isAncestorOf(target) && wheel->modifiers() != Qt::NoModifier) {
        // A copy without modifiers, sent to the same widget, makes it scroll by lines like a plain
        // wheel.
        QWheelEvent plain(wheel->position(), wheel->globalPosition(), wheel->pixelDelta(),
                          wheel->angleDelta(), wheel->buttons(), Qt::NoModifier, wheel->phase(),
                          wheel->inverted());
        redirecting_ = true;
        QCoreApplication::sendEvent(target, &plain);
        redirecting_ = false;
        return true;
    }
    QWidget* control = wheelProtectedControl(target);
    if (!control)
        return false;
    // The panel scrolls instead, when the control is on it and it can scroll.
    QScrollArea* panel = mainWindow_ ? mainWindow_->panelArea() : nullptr;
    if (panel && panel->isAncestorOf(control)) {
        QScrollBar* bar = panel->verticalScrollBar();
        if (bar && bar->maximum() > bar->minimum()) {
            // The position is mapped into the scroll bar's coordinates; delta, buttons and
            // modifiers are kept.
            QWheelEvent copy(bar->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                             wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                             wheel->modifiers(), wheel->phase(), wheel->inverted());
            redirecting_ = true;
            QCoreApplication::sendEvent(bar, &copy);
            redirecting_ = false;
        }
    }
    // A protected control never sees the wheel, even when the panel cannot scroll or the control
    // is off the panel.
    return true;
}

}  // namespace rz
