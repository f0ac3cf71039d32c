#pragma once
// The information log window: every per-picture failure of a run lands here.
// Always on top, green on black, read-only; closing it only hides it, F2 toggles it.

#include <QWidget>
#include <string>

class QPlainTextEdit;

namespace rz {

class InfoWindow : public QWidget {
    Q_OBJECT
public:
    explicit InfoWindow(QWidget* parent = nullptr);

    // Appends one entry by the log's rule and shows the window. GUI thread only;
    // other threads go through `QtUserChannel::logInfo`.
    void appendEntry(const QString& text);
    void toggle();

    // The field's text as the log rule keeps it (with "\r\n" line ends).
    const std::u16string& logText() const { return text_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit* field_;
    std::u16string text_;
};

}  // namespace rz
