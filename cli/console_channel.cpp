/*
 * Writes every message, hint and log line of the channel to the out_ stream as one LF-ended line,
 * under a lock so that lines from several threads never mix. Questions are not asked; each gets
 * the cautious answer at once.
 */
#include "cli/console_channel.h"

#include <string>

#include "services/worker_thread.h"

namespace rz {
namespace {

// The program's texts use CR LF inside messages; a terminal wants LF.
std::string forTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays. Trailing LFs are then cut,
        // so "a\r\nb\n\n" becomes "a\nb", and write adds back exactly one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace

void ConsoleChannel::write(std::string_view text) {
    std::lock_guard guard(lock_);
    std::string t = forTerminal(text);
    t += '\n';
    std::fwrite(t.data(), 1, t.size(), out_);
    std::fflush(out_);
}

MessageAnswer ConsoleChannel::showMessage(std::string_view text, std::string_view caption,
                                          MessageIcon, MessageButtons buttons) {
    expectNotOnWorker("showMessage");
    write("[" + std::string(caption) + "] " + std::string(text));
    // No one can answer, so Yes/No questions get No and OK/Cancel questions get Cancel. That way
    // nothing proceeds on a guess.
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::No;
        case MessageButtons::OkCancel:
            return MessageAnswer::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return MessageAnswer::Ok;
}

void ConsoleChannel::showBalloonHint(ControlId, std::string_view title, HintIcon,
                                     std::string_view text, bool) {
    write(title.empty() ? std::string(text) : std::string(title) + ": " + std::string(text));
}

void ConsoleChannel::showTimedBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                                          std::string_view text, bool atPointer, int) {
    showBalloonHint(control, title, icon, text, atPointer);
}

void ConsoleChannel::logInfo(std::string_view text) {
    {
        std::lock_guard guard(lock_);
        ++logs_;
    }
    write(text);
}

long ConsoleChannel::logCount() const {
    std::lock_guard guard(lock_);
    return logs_;
}

void ConsoleChannel::revealFile(const std::string& path) {
    write(path);
}

void ConsoleChannel::line(std::string_view text) {
    write(text);
}

}  // namespace rz
