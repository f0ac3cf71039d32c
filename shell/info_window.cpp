/*
 * Keeps the log text in `text_` by `appendInfoLogEntry`'s rule and mirrors it into a read-only
 * field. Each append scrolls to the end and shows the window, and closing only hides it.
 */
#include "shell/info_window.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "services/info_log.h"

namespace rz {
namespace {

// The stored log keeps "\r\n" line ends; the field gets plain "\n".
QString forDisplay(std::u16string_view text) {
    return QString::fromStdU16String(std::u16string(text))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

InfoWindow::InfoWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint) {
    setWindowTitle(QStringLiteral("信息 - F2"));
    resize(616, 168);
    field_ = new QPlainTextEdit(this);
    field_->setReadOnly(true);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = field_->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(0, 255, 0));
    field_->setPalette(p);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_);
}

void InfoWindow::appendEntry(const QString& text) {
    const std::size_t before = text_.size();
    appendInfoLogEntry(text_, text.toStdU16String());
    // When the rule left the text shorter, or there was nothing before, the field is reset from
    // the whole text. Otherwise the first `before` characters are taken as unchanged.
    if (text_.size() < before || before == 0) {
        field_->setPlainText(forDisplay(text_));
    } else {
        // Only the tail changed: append it instead of re-laying the whole text.
        QTextCursor c = field_->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText(forDisplay(std::u16string_view(text_).substr(before)));
    }
    // Keeps the newest entry in view.
    field_->verticalScrollBar()->setValue(field_->verticalScrollBar()->maximum());
    if (!isVisible())
        show();
}

void InfoWindow::toggle() {
    setVisible(!isVisible());
}

void InfoWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the window and its text alive; it is only hidden.
    event->ignore();
    hide();
}

}  // namespace rz
