#pragma once
// A balloon hint of our own: a rounded bubble with an optional title and icon and
// an arrow whose tip sits on the anchor point under the control.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "services/balloon_hints.h"
#include "services/user_channel.h"

namespace rz {

class BalloonHint : public QWidget {
    Q_OBJECT
public:
    BalloonHint(QWidget* control, const QString& title, HintIcon icon, const QString& text);

    // Places the arrow's tip at `anchor` (global coordinates) and shows the hint.
    void showAt(const QPoint& anchor);
    QPoint arrowTip() const { return arrowTip_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString title_;
    QString text_;
    HintIcon icon_;
    QPoint arrowTip_;
    bool arrowUp_ = true;
};

// The process-wide hints: remembered ones (at most seven), timed ones.
// GUI thread only.
class BalloonHints {
public:
    static BalloonHints& instance();

    BalloonHint* show(QWidget* control, const QString& title, HintIcon icon, const QString& text,
                      bool atPointer);
    void showTimed(QWidget* control, const QString& title, HintIcon icon, const QString& text,
                   bool atPointer, int milliseconds);
    void closeAll();
    std::size_t count() const { return remembered_.count(); }

private:
    BalloonHint* create(QWidget* control, const QString& title, HintIcon icon, const QString& text,
                        bool atPointer);
    RememberedHints remembered_;
};

}  // namespace rz
