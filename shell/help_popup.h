#pragma once
// F1 help: the control under the pointer is looked up in the help table and its
// text shown in a small yellow pop-up near the pointer. A control without an
// entry shows nothing.

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace rz {

inline constexpr int kHelpPopupWidth = 326;

// Where the pop-up goes for a text of `lines` lines, the pointer at `pointer`
// (screen coordinates), on a screen `screenWidth` wide whose work area is
// `workAreaHeight` high.
QRect helpPopupGeometry(QPoint pointer, int lines, int lineHeight, int screenWidth,
                        int workAreaHeight);

// Control -> help text. Filled by the windows that own the controls.
class HelpTable {
public:
    void set(const QWidget* control, const QString& text) { entries_.insert(control, text); }
    // The entry of the control or, for the parts of a compound control (the
    // field inside a spin box), of the nearest ancestor that has one.
    QString lookup(const QWidget* control) const;
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QHash<const QWidget*, QString> entries_;
};

class HelpPopup : public QWidget {
    Q_OBJECT
public:
    explicit HelpPopup(QWidget* owner);

    // Shows `text` for the pointer at `pointer`; an empty text hides the pop-up.
    void showText(const QString& text, QPoint pointer);
    QString text() const { return text_; }
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
};

}  // namespace rz
