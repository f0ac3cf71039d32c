#pragma once
// The user channel of rorazere-batch: every text goes to standard error exactly
// as the desktop program would show or log it. Questions are answered "no": a
// script is never asked anything.

#include <cstdio>
#include <mutex>

#include "services/user_channel.h"

namespace rz {

class ConsoleChannel : public UserChannel {
public:
    explicit ConsoleChannel(std::FILE* out = stderr) : out_(out) {}

    MessageAnswer showMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void showBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                         std::string_view text, bool atPointer) override;
    void showTimedBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                              std::string_view text, bool atPointer, int milliseconds) override;
    void closeBalloonHints() override {}
    void focusControl(ControlId) override {}
    void scrollPanel(ScrollRequest) override {}
    void logInfo(std::string_view text) override;
    void openFolder(const std::string&) override {}
    void revealFile(const std::string& path) override;
    void openWebPage(const std::string&) override {}

    // One line of its own (progress, summaries).
    void line(std::string_view text);

    // How many information log lines were written so far.
    long logCount() const;

private:
    void write(std::string_view text);

    std::FILE* out_;
    mutable std::mutex lock_;
    long logs_ = 0;
};

}  // namespace rz
