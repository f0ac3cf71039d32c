/*
 * Records every UserChannel call as a ChannelEvent appended to one list under one mutex, so
 * reports and reads from different threads do not race. showMessage also hands back the oldest
 * answer queued in advance with queueAnswer. Tests read the list through events, eventsOf and
 * logs, which return copies, and clear resets both the list and the pending answers.
 */
#include "support/recording_channel.h"

#include "services/worker_thread.h"

namespace rz::test {

using Kind = ChannelEvent::Kind;

MessageAnswer RecordingChannel::showMessage(std::string_view text, std::string_view caption,
                                            MessageIcon icon, MessageButtons buttons) {
    expectNotOnWorker("showMessage");
    ChannelEvent e{Kind::Message, std::string(text), std::string(caption)};
    e.messageIcon = icon;
    e.buttons = buttons;
    // record takes lock_ itself, so it runs before the guard below; locking the non-recursive
    // mutex twice in one thread would deadlock.
    record(e);
    std::lock_guard guard(lock_);
    if (!answers_.empty()) {
        MessageAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // With no queued answer, yes-no button sets get Yes and every other set gets Ok.
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
               ? MessageAnswer::Yes
               : MessageAnswer::Ok;
}

void RecordingChannel::showBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                                       std::string_view text, bool) {
    ChannelEvent e{Kind::Hint, std::string(text), std::string(title)};
    e.hintIcon = icon;
    e.control = control;
    record(e);
}

void RecordingChannel::showTimedBalloonHint(ControlId control, std::string_view title,
                                            HintIcon icon, std::string_view text, bool, int) {
    ChannelEvent e{Kind::TimedHint, std::string(text), std::string(title)};
    e.hintIcon = icon;
    e.control = control;
    record(e);
}

void RecordingChannel::closeBalloonHints() {
    record({Kind::CloseHints});
}

void RecordingChannel::focusControl(ControlId control) {
    ChannelEvent e{Kind::Focus};
    e.control = control;
    record(e);
}

void RecordingChannel::scrollPanel(ScrollRequest where) {
    ChannelEvent e{Kind::Scroll};
    e.scroll = where;
    record(e);
}

void RecordingChannel::logInfo(std::string_view text) {
    record({Kind::Log, std::string(text)});
}
void RecordingChannel::openFolder(const std::string& path) {
    record({Kind::OpenFolder, path});
}
void RecordingChannel::revealFile(const std::string& path) {
    record({Kind::RevealFile, path});
}
void RecordingChannel::openWebPage(const std::string& address) {
    record({Kind::OpenWebPage, address});
}

void RecordingChannel::queueAnswer(MessageAnswer answer) {
    std::lock_guard guard(lock_);
    answers_.push_back(answer);
}

std::vector<ChannelEvent> RecordingChannel::events() const {
    std::lock_guard guard(lock_);
    return events_;
}

std::vector<ChannelEvent> RecordingChannel::eventsOf(Kind kind) const {
    std::lock_guard guard(lock_);
    std::vector<ChannelEvent> out;
    for (const auto& e : events_)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

std::vector<std::string> RecordingChannel::logs() const {
    std::vector<std::string> out;
    // eventsOf takes the lock for its copy, so this loop works on the result without holding the
    // lock itself.
    for (const auto& e : eventsOf(Kind::Log))
        out.push_back(e.text);
    return out;
}

void RecordingChannel::clear() {
    std::lock_guard guard(lock_);
    events_.clear();
    // Pending answers are dropped too, so an answer meant for a later question has to be queued
    // after clearing.
    answers_.clear();
}

void RecordingChannel::record(ChannelEvent e) {
    std::lock_guard guard(lock_);
    events_.push_back(std::move(e));
}

}  // namespace rz::test
