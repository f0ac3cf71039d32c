#pragma once
// The program's main-loop routing, as one application-wide event filter:
// - every click and key press closes the remembered balloon hints;
// - F2 toggles the information log, F1 shows the help of the control under the
//   pointer;
// - Up and Down step the numeric fields (Up lowers the value);
// - the wheel never reaches a slider, a drop-down list or a numeric field: it
//   scrolls the settings panel instead when the panel can scroll;
// - while the thumbnail worker walks the list, input is discarded and the wait
//   cursor shows (moving and closing the window still work: the window manager
//   does those).
// Qt hands an event along a chain of widgets and the filter sees every step;
// each rule acts at the first widget and ends the chain there.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace rz {

class InfoWindow;
class MainWindow;

// Marks a line edit as a numeric field stepped by the arrow keys within
// [minimum, maximum].
void markNumericField(QLineEdit* field, int minimum, int maximum);
bool isNumericField(const QWidget* widget);

// The text after one arrow-key step: Up lowers the value by 1 (not below the
// minimum), Down raises it (not above the maximum). An empty field becomes the
// minimum on Up and "1" on Down; a value beyond a limit is left as it is by a
// step towards that limit's far side.
QString steppedFieldText(const QString& text, bool up, int minimum, int maximum);

class AppEventFilter : public QObject {
    Q_OBJECT
public:
    explicit AppEventFilter(InfoWindow* infoWindow, QObject* parent = nullptr);

    void setMainWindow(MainWindow* window) { mainWindow_ = window; }
    // The effect preview's keys (stepping, Esc); asked first for every key press.
    using KeyHook = std::function<bool(QWidget* target, QKeyEvent* key)>;
    void setPreviewKeys(KeyHook hook) { previewKeys_ = std::move(hook); }
    // The thumbnail worker's walking state; GUI thread (the worker posts it).
    void setBusy(bool busy);
    bool busy() const { return busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool routeKey(QWidget* target, QEvent* event);
    bool routeWheel(QWidget* target, QEvent* event);

    QPointer<InfoWindow> infoWindow_;
    QPointer<MainWindow> mainWindow_;
    KeyHook previewKeys_;
    bool busy_ = false;
    bool redirecting_ = false;
};

}  // namespace rz
