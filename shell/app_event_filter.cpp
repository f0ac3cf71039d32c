#include "shell/app_event_filter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "shell/balloon_hint.h"
#include "shell/info_window.h"

namespace rz {

AppEventFilter::AppEventFilter(InfoWindow* infoWindow, QObject* parent)
    : QObject(parent), infoWindow_(infoWindow) {}

bool AppEventFilter::eventFilter(QObject* watched, QEvent* event) {
    // Events reach the filter once per widget in the propagation chain; act only
    // on the window-level delivery.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            BalloonHints::instance().closeAll();
            break;
        case QEvent::KeyPress: {
            BalloonHints::instance().closeAll();
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F2 && !key->isAutoRepeat() && infoWindow_) {
                infoWindow_->toggle();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace rz
