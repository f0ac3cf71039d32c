#pragma once
// A picture at 1:1 on white with a one-pixel black frame around it, scrollable:
// the surface of the effect preview and of the picture viewer. A picture that
// fits (with 15 pixels to spare) is centred; a larger one starts 8 pixels in
// and scrolls. The wheel moves 50 pixels a notch, the vertical bar when it has
// a range, else the horizontal one.

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>

namespace rz {

// Where a picture side of `picture` pixels starts in a client side of `client`
// pixels scrolled to `scroll`.
int pictureOrigin(int client, int picture, int scroll);
// The scroll range of one side: what does not fit of the picture and its margins.
int pictureScrollRange(int client, int picture);

class PictureCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget* parent = nullptr);

    // Shows `image`. `keepScroll`: the scroll positions stay where they were
    // (clamped by the new picture's range); otherwise both go back to 0.
    void setImage(const QImage& image, bool keepScroll);
    // No picture; `note` (may be empty) is written in the middle instead.
    void clear(const QString& note = {});
    const QImage& image() const { return image_; }
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);
    // Where the picture is drawn in viewport coordinates.
    QPoint pictureTopLeft() const;

    // A right click offers this one entry; empty: no menu.
    void setExitEntry(const QString& text) { exitEntry_ = text; }

    static constexpr int kWheelStep = 50;

signals:
    void exitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRanges();

    QImage image_;
    QString note_;
    QString exitEntry_;
};

}  // namespace rz
