#include "shell/main_window.h"

#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include "services/product_site.h"
#include "shell/qt_user_channel.h"
#include "shell/window_geometry.h"

namespace rz {

QString mainWindowTitle() {
    return QString::asprintf("%s(V%0.1f)", kProductTitle, kProductVersion);
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(mainWindowTitle());
    setAcceptDrops(true);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("listAndPanelArea"));
    setCentralWidget(central);

    statusCount_ = new QLabel(QStringLiteral("0 张图片"), this);
    statusInfo_ = new QLabel(this);
    statusCount_->setMinimumWidth(260);
    statusBar()->addWidget(statusCount_);
    statusBar()->addWidget(statusInfo_, 1);

    channel_ = new QtUserChannel(this);
}

QSize MainWindow::clientSize() const {
    return QSize(width(), height() - statusBar()->sizeHint().height());
}

void MainWindow::placeOnScreen(const QScreen* screen) {
    QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1040);
    QRect full = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const int w = mainWindowClientWidth(available.width());
    const int h = mainWindowClientHeight(available.height());
    const int statusHeight = statusBar()->sizeHint().height();
    const int designWidth = std::min(kDesignWidth, available.width() - 8);
    setMinimumSize(std::min(designWidth, w),
                   std::min(kDesignHeight + statusHeight - 21, h + statusHeight));
    resize(w, h + statusHeight);
    WindowPosition pos = centredMainWindowPosition(full.width(), available.height(), w, h);
    move(available.left() + pos.x, available.top() + std::max(0, pos.y));
}

}  // namespace rz
