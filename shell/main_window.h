#pragma once
// The main window: the picture list on the left, the settings panel on the right,
// a toolbar above and a two-part status bar below. The list, panel and toolbar
// move in with their own code; this is the frame they live in.

#include <QMainWindow>

class QLabel;
class QScreen;

namespace rz {

class QtUserChannel;

QString mainWindowTitle();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Sizes the window by the screen's available area and centres it.
    void placeOnScreen(const QScreen* screen);

    QtUserChannel* channel() const { return channel_; }
    QLabel* statusPart(int index) const { return index == 0 ? statusCount_ : statusInfo_; }
    QSize clientSize() const;

private:
    QtUserChannel* channel_;
    QLabel* statusCount_;
    QLabel* statusInfo_;
};

}  // namespace rz
