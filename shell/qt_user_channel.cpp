/*
 * Implements the user channel for one window with Qt widgets and desktop services. Every call
 * except logInfo goes through onGuiThread, which runs the work at once on the GUI thread and
 * otherwise blocks the calling thread until the GUI thread has run it, so callers see each call as
 * synchronous. Controls are found through the window's ControlResolver and scrolling goes through
 * its ScrollHandler; either may be empty. The log window is a single process-wide pointer shared
 * by every channel.
 */
#include "shell/qt_user_channel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include "services/worker_thread.h"
#include "shell/balloon_hint.h"
#include "shell/info_window.h"

namespace rz {
namespace {

// A QPointer, so the shared log window reads as null once it is destroyed, and logInfo then drops
// the entry.
QPointer<InfoWindow> gInfoWindow;

// A string_view carries no terminator, so its size is passed explicitly.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// Any other result, Ok included, reads as Ok.
MessageAnswer answerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return MessageAnswer::Cancel;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        default:
            return MessageAnswer::Ok;
    }
}

}  // namespace

QtUserChannel::QtUserChannel(QWidget* window, ControlResolver controls, ScrollHandler scroll)
    : QObject(window),
      window_(window),
      controls_(std::move(controls)),
      scroll_(std::move(scroll)) {}

void QtUserChannel::setInfoWindow(InfoWindow* window) {
    gInfoWindow = window;
}

void QtUserChannel::onGuiThread(const std::function<void()>& work) {
    // Blocks until the GUI thread has run `work`; a run's worker must not come here.
    expectNotOnWorker("a window of the user channel");
    // A blocking queued call from the GUI thread to itself would wait on itself forever, so work
    // on the GUI thread runs directly.
    if (QThread::currentThread() == qApp->thread()) {
        work();
    } else {
        QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
    }
}

MessageAnswer QtUserChannel::showMessage(std::string_view text, std::string_view caption,
                                         MessageIcon icon, MessageButtons buttons) {
    MessageAnswer answer = MessageAnswer::Ok;
    QString t = qs(text), c = qs(caption);
    // Locals are captured by reference. This holds because onGuiThread returns only after the work
    // has run. window_ may be null once the window is gone, and the box then has no parent.
    onGuiThread([&] {
        QMessageBox box(boxIcon(icon), c, t, boxButtons(buttons), window_.data());
        answer = answerOf(box.exec());
    });
    return answer;
}

void QtUserChannel::showBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                                    std::string_view text, bool atPointer) {
    QString ti = qs(title), te = qs(text);
    onGuiThread([&] {
        // Without a resolver the hint is given no control.
        BalloonHints::instance().show(controls_ ? controls_(control) : nullptr, ti, icon, te,
                                      atPointer);
    });
}

void QtUserChannel::showTimedBalloonHint(ControlId control, std::string_view title, HintIcon icon,
                                         std::string_view text, bool atPointer, int milliseconds) {
    QString ti = qs(title), te = qs(text);
    onGuiThread([&] {
        BalloonHints::instance().showTimed(controls_ ? controls_(control) : nullptr, ti, icon, te,
                                           atPointer, milliseconds);
    });
}

void QtUserChannel::closeBalloonHints() {
    onGuiThread([] { BalloonHints::instance().closeAll(); });
}

void QtUserChannel::focusControl(ControlId control) {
    onGuiThread([&] {
        if (QWidget* w = controls_ ? controls_(control) : nullptr)
            w->setFocus();
    });
}

void QtUserChannel::scrollPanel(ScrollRequest where) {
    onGuiThread([&] {
        if (scroll_)
            scroll_(where);
    });
}

void QtUserChannel::logInfo(std::string_view text) {
    // Queued, never blocking: a worker logging a failure must not wait for paint.
    QString t = qs(text);
    // The text is captured by value because the queued call may run after this function returns.
    // On the GUI thread the entry is appended at once, so it keeps its order relative to work
    // already running there.
    QMetaObject::invokeMethod(
        qApp,
        [t] {
            if (gInfoWindow)
                gInfoWindow->appendEntry(t);
        },
        QThread::currentThread() == qApp->thread() ? Qt::DirectConnection : Qt::QueuedConnection);
}

void QtUserChannel::openFolder(const std::string& path) {
    QString p = qs(path);
    onGuiThread([p] { QDesktopServices::openUrl(QUrl::fromLocalFile(p)); });
}

void QtUserChannel::revealFile(const std::string& path) {
    QString p = qs(path);
    onGuiThread([p] {
        // The file manager's own "show this item" where the desktop offers it,
        // else the folder that holds it.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of file URIs and a startup id, which is empty here.
        call << QStringList{QUrl::fromLocalFile(p).toString()} << QString();
        // Blocks for up to 3000 ms. An error reply or a timeout yields a type other than
        // ReplyMessage, and the folder holding the file is opened instead.
        QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(p).absolutePath()));
    });
}

void QtUserChannel::openWebPage(const std::string& address) {
    QString a = qs(address);
    onGuiThread([a] { QDesktopServices::openUrl(QUrl(a)); });
}

}  // namespace rz
