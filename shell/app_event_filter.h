#pragma once
// Application-wide routing of clicks and keys: every click and key press closes
// the remembered balloon hints; F2 toggles the information log window.

#include <QObject>
#include <QPointer>

namespace rz {

class InfoWindow;

class AppEventFilter : public QObject {
    Q_OBJECT
public:
    explicit AppEventFilter(InfoWindow* infoWindow, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<InfoWindow> infoWindow_;
};

}  // namespace rz
