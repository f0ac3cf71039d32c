/*
 * Shows a batch run's progress. begin() resets the bar and button and centres the window over its
 * owner; setProgress() moves the bar and adds a line with elapsed and remaining time; end() hides
 * the window. The bar counts in units of divisor_, which is set per run by progressDivisor, and
 * clock_ measures the run from begin().
 */
#include "shell/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include "batch/run_progress.h"

namespace rz {
namespace {

QString clockText(qint64 seconds) {
    // 3725 s reads "1:02:05". Below an hour the minutes are not padded, so 95 s reads "1:35".
    if (seconds >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                                 seconds % 60);
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}

}  // namespace

QString progressTimeText(qint64 elapsedMs, long done, long total) {
    // Fewer than three finished pictures give too little to estimate from, so no time line is
    // added.
    if (done < 3 || elapsedMs < 0)
        return {};
    // The remaining time scales the average time so far. With 42000 ms for 3 of 10 pictures: 42000
    // × 7 / 3 = 98000 ms, rounded up to 98 s, which gives "0:42" elapsed and "1:38" remaining.
    const qint64 left = elapsedMs * (total - done) / done;
    return QStringLiteral("已用 %1，预计剩余 %2")
        .arg(clockText(elapsedMs / 1000), clockText((left + 999) / 1000));
}

ProgressWindow::ProgressWindow(QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      owner_(owner) {
    setWindowTitle(QStringLiteral("处理进度"));
    setAccessibleName(QStringLiteral("处理进度"));
    setWindowModality(Qt::ApplicationModal);
    // The bar, the button and the first text line where they have always been; a
    // second line below holds the elapsed and remaining time.
    setFixedSize(346, 106);
    bar_ = new QProgressBar(this);
    bar_->setGeometry(16, 22, 239, 23);
    bar_->setTextVisible(false);
    bar_->setAccessibleName(QStringLiteral("处理进度"));
    stop_ = new QPushButton(QString::fromUtf8(kStopButtonText), this);
    stop_->setGeometry(265, 21, 66, 25);
    text_ = new QLabel(this);
    text_->setGeometry(16, 55, 318, 42);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setWordWrap(false);
    connect(stop_, &QPushButton::clicked, this, [this] {
        stop_->setText(QString::fromUtf8(kStoppingText));
        stop_->setEnabled(false);
        emit stopRequested();
    });
    setAutoFillBackground(true);
}

void ProgressWindow::begin(long total) {
    total_ = total;
    // divisor_ scales the bar. Its range is total / divisor_, and setProgress divides current the
    // same way, so both stay in one unit.
    divisor_ = progressDivisor(total);
    stop_->setText(QString::fromUtf8(kStopButtonText));
    stop_->setEnabled(true);
    bar_->setRange(0, static_cast<int>(total / divisor_));
    bar_->setValue(0);
    text_->setText(QString::fromStdString(progressText(total, 1)));
    clock_.start();
    if (owner_) {
        const QRect o = owner_->frameGeometry();
        move(o.x() + (o.width() - width()) / 2, o.y() + (o.height() - height()) / 2);
    }
    show();
    // The window handle exists once show() has run, so the owner's handle is set as transient
    // parent at that point.
    if (owner_ && owner_->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(owner_->windowHandle());
    raise();
    activateWindow();
}

void ProgressWindow::setProgress(long current, long done) {
    bar_->setValue(static_cast<int>(current / divisor_));
    QString text = QString::fromStdString(progressText(total_, current));
    const QString times = progressTimeText(clock_.elapsed(), done, total_);
    if (!times.isEmpty())
        text += QLatin1Char('\n') + times;
    text_->setText(text);
}

void ProgressWindow::end() {
    stop_->setText(QString::fromUtf8(kStopButtonText));
    stop_->setEnabled(true);
    hide();
}

}  // namespace rz
