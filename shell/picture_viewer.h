#pragma once
// The picture viewer "查看图片": one listed picture as it is, at its size with
// scroll bars, in a window of its own. Made hidden once and only shown and
// hidden afterwards. The picture is read and decoded on a worker; the window
// keeps answering meanwhile.

#include <QImage>
#include <QMainWindow>

namespace rz {

class PictureCanvas;
class PreviewRunner;
class UserChannel;

// The message of a picture the screen cannot decode.
QString viewerDecodeFailureText();

class PictureViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit PictureViewer(UserChannel& channel, QWidget* parent = nullptr);
    ~PictureViewer() override;

    // Shows `path` (through its viewer copy when the screen cannot show the file
    // itself) under the title `title`.
    void showInViewer(const QString& path, const QString& title);
    PictureCanvas* canvas() const { return canvas_; }
    bool waiting() const;

signals:
    // A picture was shown or refused; for tests and the desktop flows.
    void settled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void take(int outcome, const QImage& image, const QString& title);

    UserChannel& channel_;
    PictureCanvas* canvas_;
    PreviewRunner* runner_;
};

}  // namespace rz
