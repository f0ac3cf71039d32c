#pragma once
// A user channel that records what logic would have shown, for tests to assert
// the exact texts, captions, icons and controls.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "services/user_channel.h"

namespace rz::test {

struct ChannelEvent {
    enum class Kind {
        Message,
        Hint,
        TimedHint,
        CloseHints,
        Focus,
        Scroll,
        Log,
        OpenFolder,
        RevealFile,
        OpenWebPage
    };
    Kind kind;
    std::string text{};
    std::string caption{};  // message caption or hint title
    MessageIcon messageIcon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    HintIcon hintIcon = HintIcon::None;
    ControlId control = -1;
    ScrollRequest scroll = ScrollRequest::Top;
};

class RecordingChannel : public UserChannel {
public:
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

    // Answers handed out by showMessage, in order; Ok (or Yes) when the queue is empty.
    void queueAnswer(MessageAnswer answer);

    std::vector<ChannelEvent> events() const;
    std::vector<ChannelEvent> eventsOf(ChannelEvent::Kind kind) const;
    std::vector<std::string> logs() const;
    void clear();

private:
    void record(ChannelEvent e);

    mutable std::mutex lock_;
    std::vector<ChannelEvent> events_;
    std::deque<MessageAnswer> answers_;
};

// Installs a RecordingChannel as the process channel for the lifetime of the guard.
class ScopedProcessChannel {
public:
    explicit ScopedProcessChannel(UserChannel& channel) : previous_(processChannel()) {
        setProcessChannel(&channel);
    }
    ~ScopedProcessChannel() { setProcessChannel(previous_); }

private:
    UserChannel* previous_;
};

}  // namespace rz::test
