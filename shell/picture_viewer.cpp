/*
 * Shows one picture in its own window. showInViewer gives the reading and decoding to the
 * PreviewRunner, whose job returns a delivery that calls take with one of three outcomes. take
 * then clears the canvas, reports a decode failure through the user channel, or puts the image on
 * the canvas and brings the window forward, and every path ends by emitting settled. Closing
 * cancels the runner, clears the canvas and hides the window without destroying it, so later calls
 * reuse it.
 */
#include "shell/picture_viewer.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>

#include "batch/viewer_copy.h"
#include "services/user_channel.h"
#include "shell/picture_canvas.h"
#include "shell/preview_runner.h"

namespace rz {
namespace {

// The job passes these to take as a plain int. Shown is 0, so a job that reads and decodes the
// picture never has to change outcome.
enum Outcome { Shown = 0, Unreadable = 1, Undecodable = 2 };

}  // namespace

QString viewerDecodeFailureText() {
    return QStringLiteral("图片加载失败 - Call QImage::loadFromData Fail");
}

PictureViewer::PictureViewer(UserChannel& channel, QWidget* parent)
    : QMainWindow(parent), channel_(channel), runner_(new PreviewRunner(this)) {
    setWindowTitle(QStringLiteral("查看图片"));
    setObjectName(QStringLiteral("pictureViewer"));
    canvas_ = new PictureCanvas(this);
    canvas_->setAccessibleName(QStringLiteral("图片"));
    setCentralWidget(canvas_);
    resize(760, 580);
}

PictureViewer::~PictureViewer() {
    // The worker goes first: nothing it delivers may meet a half-gone window.
    delete runner_;
}

bool PictureViewer::waiting() const {
    return runner_->waiting();
}

void PictureViewer::showInViewer(const QString& path, const QString& title) {
    const std::string file = path.toStdString();
    runner_->request([this, file, title](std::stop_token) {
        // The screen shows RGB JPEG files as they are and everything else
        // through a JPEG copy, made here in memory.
        bool asIs = false;
        // No value means the file could not be read. When asIs comes back true, the returned bytes
        // are left unused and the file itself is read directly below.
        std::optional<std::string> bytes = viewerCopyBytes(file, &asIs);
        int outcome = Shown;
        QImage image;
        if (!bytes) {
            logInfo("图片读取失败:\r\n" + file);
            outcome = Unreadable;
        } else {
            QByteArray encoded;
            if (asIs) {
                QFile f(QString::fromStdString(file));
                if (f.open(QIODevice::ReadOnly))
                    encoded = f.readAll();
            } else {
                encoded = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
            }
            // An empty buffer, from a failed open or an empty copy, counts as Unreadable rather
            // than Undecodable, so take clears the canvas without a message box.
            if (encoded.isEmpty())
                outcome = Unreadable;
            else if (!image.loadFromData(encoded))
                outcome = Undecodable;
        }
        return PreviewRunner::Delivery(
            [this, outcome, image, title] { take(outcome, image, title); });
    });
}

void PictureViewer::take(int outcome, const QImage& image, const QString& title) {
    // Unreadable clears the canvas silently, since the job already logged it. Undecodable shows an
    // error box and leaves the canvas and title as they were. Only Shown changes the image and the
    // title.
    if (outcome == Unreadable) {
        canvas_->clear();
    } else if (outcome == Undecodable) {
        channel_.showMessage(viewerDecodeFailureText().toStdString(), "错误", MessageIcon::Error);
    } else if (outcome == Shown) {
        canvas_->setImage(image, false);
        setWindowTitle(title);
        // A first showing opens maximized and a minimized window is restored; in either case raise
        // and activateWindow then bring it to the front.
        if (!isVisible())
            showMaximized();
        else if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    emit settled();
}

void PictureViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PictureViewer::closeEvent(QCloseEvent* event) {
    // Closing only hides: the window is kept for the next picture.
    runner_->cancel();
    canvas_->clear();
    hide();
    // Ignoring the event stops Qt from closing the window; hide alone takes it off the screen.
    event->ignore();
}

}  // namespace rz
