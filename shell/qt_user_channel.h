#pragma once
// The user channel on the desktop: message boxes, balloon hints at a form's
// controls, the information log window, the desktop's file manager and browser.
// One channel per window: it knows how to find that window's controls.

#include <QObject>
#include <QPointer>
#include <functional>

#include "services/user_channel.h"

class QWidget;

namespace rz {

class InfoWindow;

class QtUserChannel : public QObject, public UserChannel {
    Q_OBJECT
public:
    using ControlResolver = std::function<QWidget*(ControlId)>;
    using ScrollHandler = std::function<void(ScrollRequest)>;

    explicit QtUserChannel(QWidget* window, ControlResolver controls = {},
                           ScrollHandler scroll = {});

    // The controls and the scrolling of the window's parts that are plugged in
    // after the window was made (the settings panel).
    void setControls(ControlResolver controls, ScrollHandler scroll) {
        controls_ = std::move(controls);
        scroll_ = std::move(scroll);
    }

    // The one log window of the process, shared by every channel.
    static void setInfoWindow(InfoWindow* window);

    MessageAnswer showMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void showBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                         std::string_view text, bool atPointer) override;
    void showTimedBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                              std::string_view text, bool atPointer, int milliseconds) override;
    void closeBalloonHints() override;
    void focusControl(ControlId control) override;
    void scrollPanel(ScrollRequest where) override;
    void logInfo(std::string_view text) override;
    void openFolder(const std::string& path) override;
    void revealFile(const std::string& path) override;
    void openWebPage(const std::string& address) override;

private:
    // Runs `work` on the GUI thread, waiting for it when called from a worker.
    void onGuiThread(const std::function<void()>& work);

    QPointer<QWidget> window_;
    ControlResolver controls_;
    ScrollHandler scroll_;
};

}  // namespace rz
