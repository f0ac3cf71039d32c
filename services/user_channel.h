#pragma once
// The one way logic talks to the person in front of the program. Logic never
// shows anything itself: the Qt shell implements this with message boxes and
// balloon hints, the headless front end prints, tests record.

#include <string>
#include <string_view>
#include <vector>

namespace rz {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Title icon codes of a balloon hint.
enum class HintIcon { None = 0, Information = 1, Warning = 2, Error = 3 };

// Where a form asks its panel to scroll after a refused input.
enum class ScrollRequest { Top, Bottom };

// Controls are named by each form's own enum; the channel carries them as ints
// and the window that owns the form maps them to widgets.
using ControlId = int;

template <typename E>
constexpr ControlId controlId(E control) {
    return static_cast<ControlId>(control);
}

class UserChannel {
public:
    virtual MessageAnswer showMessage(std::string_view text, std::string_view caption,
                                      MessageIcon icon,
                                      MessageButtons buttons = MessageButtons::Ok) = 0;

    // A remembered hint under the control (at most 7 stay open).
    virtual void showBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                                 std::string_view text, bool atPointer = false) = 0;
    // A hint that closes itself after `milliseconds`; not remembered.
    virtual void showTimedBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                                      std::string_view text, bool atPointer, int milliseconds) = 0;
    virtual void closeBalloonHints() = 0;

    virtual void focusControl(ControlId control) = 0;
    virtual void scrollPanel(ScrollRequest where) = 0;

    // Appends one entry to the information log. Callable from any thread.
    virtual void logInfo(std::string_view text) = 0;

    virtual void openFolder(const std::string& path) = 0;
    virtual void revealFile(const std::string& path) = 0;
    virtual void openWebPage(const std::string& address) = 0;

protected:
    virtual ~UserChannel() = default;
};

// The channel that start-up installs for the process; `logInfo` and the other
// free functions below go through it. Without one, log entries go to stderr.
void setProcessChannel(UserChannel* channel);
UserChannel* processChannel();

// Callable from any Part and any thread.
void logInfo(std::string_view text);

// While one of these lives on a thread, that thread's `logInfo` entries are
// collected here instead of being delivered. Batch workers that process several
// pictures at once use it to deliver each picture's entries in list order.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<std::string> take();

private:
    std::vector<std::string> entries_;
    ScopedLogCapture* previous_;
    friend void logInfo(std::string_view text);
};

}  // namespace rz
