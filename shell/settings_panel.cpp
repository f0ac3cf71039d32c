/*
 * Builds the settings panel as six stacked blocks plus a start button, shows a ProcessingSettings
 * record in its widgets and reads them back for a run. Each build function creates one block and
 * wires its user signals. restack() places the blocks using heights from blockHeight(), and these
 * shrink the text, picture and border blocks to a header and dots when unticked. Typed fields
 * share three maps: fieldKinds_ picks each field's rule, lastValid_ holds the text to roll back
 * to, and focusText_ holds the text at focus-in, so a change counts once. Every real change ends
 * in refreshPreviewFor(), which emits previewRefreshRequested.
 */
#include "shell/settings_panel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

#include "core/settings/panel_state.h"
#include "services/picture_reading.h"
#include "shell/app_event_filter.h"
#include "shell/commands.h"
#include "shell/help_popup.h"
#include "shell/main_window.h"
#include "shell/utf8_text.h"

namespace rz {
namespace {

std::string ss(const QString& s) {
    return s.toStdString();
}

// UpDown splits this height into two 11-pixel arrows.
constexpr int kRow = 22;  // height of a row of controls

// Which rule a typed field follows.
enum FieldKind {
    // The rule a typed field follows. registerField stores one kind per field in fieldKinds_, and
    // fieldEdited and fieldLeft switch on it. A field that was never registered reads back -1 and
    // takes the default branch. Text and picture rotation share RotationField.
    SizeField,
    LimitField,
    TextHOffsetField,
    TextVOffsetField,
    PicHOffsetField,
    PicVOffsetField,
    PadLRField,
    PadTBField,
    RotationField,
    RatioField,
    DpiField,
};

// Returns true for an empty string, since all_of finds nothing to reject; fieldEdited returns
// before calling this on empty text. "12a" gives false. Length is bounded by each field's max
// length, not here.
bool allDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// A percent size while it is typed: up to three digits, an optional point and
// two decimals, and at least 1 once a digit stands before the point.
bool validPercentText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{0,2})?$"));
    // "12." and "12.5" pass the pattern, so a point can be typed before its decimals. "1000" and
    // "1.234" fail it.
    if (!form.match(text).hasMatch())
        return false;
    // The pattern lets "0" and "0.5" through, and the lower bound turns them away, so "0.5" is
    // rejected while it is typed.
    return text.toDouble() >= 1.0 && text.toDouble() <= 999.99;
}

// label, list, check and slider each place one control of row height at x, y with width w, in
// parent coordinates. list and slider also set the accessible name.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, kRow);
    return l;
}

QComboBox* list(QWidget* parent, const QStringList& entries, int x, int y, int w,
                const QString& name) {
    auto* c = new QComboBox(parent);
    c->addItems(entries);
    c->setGeometry(x, y, w, kRow);
    c->setAccessibleName(name);
    return c;
}

QCheckBox* check(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* c = new QCheckBox(text, parent);
    c->setGeometry(x, y, w, kRow);
    return c;
}

QSlider* slider(QWidget* parent, int low, int high, int value, int x, int y, int w,
                const QString& name) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(low, high);
    s->setValue(value);
    s->setGeometry(x, y, w, kRow);
    s->setAccessibleName(name);
    return s;
}

// NoFocus keeps a click on the arrow from taking the focus away from a typed field.
QToolButton* arrowButton(QWidget* parent, int x, int y, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setArrowType(Qt::DownArrow);
    b->setGeometry(x, y, 16, kRow);
    b->setAccessibleName(name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The button is checkable, so isChecked() carries the style. Its own font shows the style only
// when the text is B, I, U or S; any other text keeps the plain font. The tip doubles as the
// accessible name.
QToolButton* styleButton(QWidget* parent, const QString& text, const QString& tip, int x, int y) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setGeometry(x, y, 22, kRow);
    QFont f = b->font();
    if (text == "B")
        f.setBold(true);
    if (text == "I")
        f.setItalic(true);
    if (text == "U")
        f.setUnderline(true);
    if (text == "S")
        f.setStrikeOut(true);
    b->setFont(f);
    return b;
}

// Keeps l showing s's value through format, which must take one int. valueChanged also fires when
// setValue changes the value, so showSettings updates these labels too. The starting text is the
// caller's job, as with "(16)" for a slider made at 16.
void addSlidersLabel(QSlider* s, QLabel* l, const char* format) {
    QObject::connect(s, &QSlider::valueChanged, l,
                     [l, format](int v) { l->setText(QString::asprintf(format, v)); });
}

// The small arrows of an offset: the upper one counts down, the lower one up,
// like the arrow keys in the panel's fields.
class UpDown : public QWidget {
public:
    // The arrows set the field's text directly. The new value is the field's integer minus or plus
    // one, clamped to low..high; text that is not a number counts as 0. With a range of 0..999,
    // "998" followed by two clicks on the lower arrow gives "999", and it stays there.
    UpDown(QLineEdit* field, int low, int high, QWidget* parent) : QWidget(parent) {
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        up->setGeometry(0, 0, 14, kRow / 2);
        down->setGeometry(0, kRow / 2, 14, kRow / 2);
        up->setAccessibleName(field->accessibleName() + QStringLiteral("减小"));
        down->setAccessibleName(field->accessibleName() + QStringLiteral("增大"));
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
        // Auto repeat fires clicked again while an arrow is held, but released comes only once at
        // the end. A long press therefore asks for one preview, not one per step.
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        auto step = [field, low, high](int by) {
            const int v = std::clamp(field->text().toInt() + by, low, high);
            // setText emits no textEdited, so fieldEdited does not check arrow steps; the clamp
            // keeps the value in range instead.
            field->setText(QString::number(v));
        };
        connect(up, &QToolButton::clicked, this, [step] { step(-1); });
        connect(down, &QToolButton::clicked, this, [step] { step(+1); });
        connect(up, &QToolButton::released, this, [this] { emit released(); });
        connect(down, &QToolButton::released, this, [this] { emit released(); });
        resize(14, kRow);
    }
    // Not a Q_OBJECT: the released notice is a plain callback.
    std::function<void()> onReleased;
    // Forwards to onReleased when it is set; makeOffset sets it to refresh the preview for its
    // field.
    void released() {
        if (onReleased)
            onReleased();
    }
};

// The swatch picture for no colour, used by paintSwatch for a negative colour: white, with a red
// diagonal from bottom-left to top-right and a grey outline.
QPixmap noColourPicture(QSize size) {
    QPixmap p(size);
    p.fill(Qt::white);
    QPainter painter(&p);
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(0, size.height(), size.width(), 0);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return p;
}

// Colours are packed with red in the low byte, green in the next byte and blue in the third, so
// 0x0000ff is pure red and 0xff0000 is pure blue. toColorref packs the other way and drops alpha,
// so a round trip keeps only the three channels.
QColor fromColorref(std::uint32_t c) {
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

std::uint32_t toColorref(const QColor& c) {
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
           (std::uint32_t(c.blue()) << 16);
}

// In the anchor lists, index 0 is the entry for which applyEnableRules disables the offset box.
// fieldEdited names the near side for index 1 and the far side for any other index. switchUnit
// puts resizeMode_ on index 2 for percent sizes.
const QStringList kResizeModes{QStringLiteral("图片缩小"), QStringLiteral("图片放大"),
                               QStringLiteral("图片缩放")};
const QStringList kHorizontalAnchors{QStringLiteral("水平距中"), QStringLiteral("左边距"),
                                     QStringLiteral("右边距")};
const QStringList kVerticalAnchors{QStringLiteral("垂直距中"), QStringLiteral("上边距"),
                                   QStringLiteral("下边距")};

// Nineteen entries: "0", then 5 to 90 in steps of 5.
QStringList cornerRadii() {
    QStringList r;
    r << QStringLiteral("0");
    for (int v = 5; v <= 90; v += 5)
        r << QString::number(v);
    return r;
}

// Twenty-four fixed sizes from 8 to 200. The font size box starts at "26", which is one of them.
QStringList fontSizes() {
    QStringList r;
    for (int v : {8,  9,  10, 11, 12, 14, 16, 18,  20,  24,  26,  28,
                  36, 48, 60, 72, 80, 88, 96, 108, 128, 150, 180, 200})
        r << QString::number(v);
    return r;
}

// Keeps the current text on top of a refilled list.
void refill(QComboBox* box, const QStringList& entries) {
    // The current text is read before the clear, which would otherwise lose it. Signals are
    // blocked so the rebuild emits nothing. A typed text that is not among the entries goes on
    // top: "abc" with entries "x" and "y" gives "abc", "x", "y", at index 0. An empty text that
    // matches nothing leaves the index at -1. The edit text is restored last, because setting the
    // index rewrites it.
    const QString current = box->currentText();
    QSignalBlocker block(box);
    box->clear();
    box->addItems(entries);
    int at = box->findText(current);
    if (at < 0 && !current.isEmpty()) {
        box->insertItem(0, current);
        at = 0;
    }
    box->setCurrentIndex(at);
    box->setEditText(current);
}

}  // namespace

// extraWidth_ is added to each entry's text width when the popup is sized.
OpeningComboBox::OpeningComboBox(int extraWidth, QWidget* parent)
    : QComboBox(parent), extraWidth_(extraWidth) {}

// beforeOpening runs first, so the entries it refills are the ones measured. The popup is as wide
// as the box or as its widest entry plus extraWidth_, whichever is more. A 191-pixel box with a
// 250-pixel entry and an extra width of 6 opens 256 pixels wide.
void OpeningComboBox::showPopup() {
    if (beforeOpening)
        beforeOpening();
    int widest = width();
    const QFontMetrics metrics(view()->font());
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)) + extraWidth_);
    view()->setMinimumWidth(widest);
    QComboBox::showPopup();
}

// blocks_ must hold the blocks in order: restack and blockHeight number them 1 to 7, block b sits
// at blocks_[b-1], and the start button comes last. The button starts disabled until
// setStartEnabled turns it on. The enable rules run before restack, so the first layout already
// shows the right state.
SettingsPanel::SettingsPanel(Context context, QWidget* parent)
    : QWidget(parent), ctx_(std::move(context)) {
    setObjectName(QStringLiteral("settingsPanel"));
    setAccessibleName(QStringLiteral("设置面板"));
    setAutoFillBackground(true);
    blocks_ = {buildBasic(),  buildText(),  buildPicture(),
               buildBorder(), buildOther(), buildOutput()};
    startButton_ = new QPushButton(QStringLiteral("开始处理"), this);
    startButton_->setObjectName(QStringLiteral("panelStartButton"));
    startButton_->setEnabled(false);
    connect(startButton_, &QPushButton::clicked, this, &SettingsPanel::startRequested);
    blocks_.push_back(startButton_);
    for (QWidget* b : blocks_)
        b->setFixedWidth(kBlockWidth);
    if (ctx_.help)
        fillHelp();
    applyEnableRules();
    restack();
}

// ---------------------------------------------------------------- building

QLineEdit* SettingsPanel::makeDigitsEdit(QWidget* parent, int maxLength, const QString& name) {
    // Sets only the max length and the name. Digit checks come from registerField and fieldEdited,
    // which the caller must add.
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    e->setAccessibleName(name);
    return e;
}

// edit is the caller's member and is filled in here, so the caller can register it afterwards. The
// box is 48 pixels wide: a 34-pixel field and the 14-pixel arrows. Releasing an arrow refreshes
// the preview for the field itself, so refreshPreviewFor applies that field's rules.
QWidget* SettingsPanel::makeOffset(QWidget* parent, QLineEdit*& edit, int low, int high,
                                   const QString& name) {
    auto* box = new QWidget(parent);
    edit = makeDigitsEdit(box, 3, name);
    edit->setGeometry(0, 0, 34, kRow);
    markNumericField(edit, low, high);
    auto* arrows = new UpDown(edit, low, high, box);
    arrows->move(34, 0);
    QLineEdit* field = edit;
    arrows->onReleased = [this, field] { refreshPreviewFor(field); };
    box->resize(48, kRow);
    return box;
}

// The fixed height of 108 must match blockHeight(1). The quality slider with its label and
// limitRow_ share one place, and switchCompression shows one or the other.
QWidget* SettingsPanel::buildBasic() {
    auto* b = new QWidget(this);
    b->setFixedHeight(108);
    auto* header = label(b, QStringLiteral("基本设置"), 0, 0, 200);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);

    resizeBox_ = check(b, QString(), 0, 24, 18);
    resizeBox_->setAccessibleName(QStringLiteral("调整图片尺寸"));
    resizeMode_ = list(b, kResizeModes, 20, 24, 84, QStringLiteral("调整方式"));
    dimension_ = list(b, {QStringLiteral("图片宽："), QStringLiteral("图片高：")}, 108, 24, 80,
                      QStringLiteral("尺寸"));
    sizeEdit_ = makeDigitsEdit(b, 4, QStringLiteral("尺寸值"));
    sizeEdit_->setGeometry(192, 24, 47, kRow);
    // Uses setFieldText rather than setText, so the default also becomes the rollback and focus
    // baseline.
    setFieldText(sizeEdit_, QStringLiteral("750"));

    unitLabel_ = label(b, QStringLiteral("像素"), 20, 50, 44);
    unitLabel_->setAccessibleName(QStringLiteral("单位"));
    // With this filter, a press on the unit label opens the unit menu, as the arrow next to it
    // does.
    unitLabel_->installEventFilter(this);
    unitArrow_ = arrowButton(b, 64, 50, QStringLiteral("选择单位"));
    connect(unitArrow_, &QToolButton::clicked, this, &SettingsPanel::openUnitMenu);
    keepRatio_ = check(b, qs(keepRatioLabel(0, 0)), 92, 50, 147);
    keepRatio_->setChecked(true);

    qualityBox_ = check(b, QStringLiteral("图片质量："), 0, 78, 90);
    compressionArrow_ = arrowButton(b, 88, 78, QStringLiteral("压缩方式"));
    connect(compressionArrow_, &QToolButton::clicked, this, &SettingsPanel::openCompressionMenu);
    qualitySlider_ = slider(b, 10, 100, 90, 106, 78, 80, QStringLiteral("图片质量"));
    qualityLabel_ = label(b, QStringLiteral("95(高)"), 188, 78, 51);

    limitRow_ = new QWidget(b);
    limitRow_->setGeometry(106, 78, 133, kRow);
    label(limitRow_, QStringLiteral("≤"), 0, 0, 12);
    maxSizeEdit_ = makeDigitsEdit(limitRow_, 5, QStringLiteral("文件大小最大值"));
    maxSizeEdit_->setGeometry(14, 0, 50, kRow);
    setFieldText(maxSizeEdit_, QStringLiteral("128"));
    label(limitRow_, QStringLiteral("KB"), 68, 0, 22);
    limitHelp_ = new QToolButton(limitRow_);
    limitHelp_->setText(QStringLiteral("?"));
    limitHelp_->setAccessibleName(QStringLiteral("文件大小说明"));
    limitHelp_->setGeometry(92, 0, 22, kRow);
    limitRow_->hide();
    connect(limitHelp_, &QToolButton::clicked, this, [this] {
        ctx_.channel->showMessage(
            "图片质量：≤ xxx KB\n\n"
            "设置图片压缩后生成的文件大小最大值，这只是一个预期值，软件无法保证图片经过压缩后"
            "生成的文件大小一定会是这个值，只会尽可能得接近这个值。\n\n"
            "例如：设置文件大小【最大值】为 1KB，对于一张大尺寸的图片进行最大程度的压缩后生成的"
            "文件大小还是会大于1KB\n\n"
            "因此，这个值不能随意的去设置，需要参考图片的尺寸(宽与高)。",
            "注意", MessageIcon::Information);
    });

    registerField(sizeEdit_, SizeField);
    registerField(maxSizeEdit_, LimitField);
    // clicked and activated come only from the user, never from setChecked or setCurrentIndex.
    // showSettings can therefore fill the widgets without asking for a preview.
    connect(resizeBox_, &QCheckBox::clicked, this, &SettingsPanel::resizeTicked);
    connect(resizeMode_, &QComboBox::activated, this, [this] {
        updateKeepRatioCaption();
        refreshPreviewFor(resizeMode_);
    });
    connect(dimension_, &QComboBox::activated, this, [this] {
        updateKeepRatioCaption();
        refreshPreviewFor(dimension_);
    });
    connect(keepRatio_, &QCheckBox::clicked, this, [this] { refreshPreviewFor(keepRatio_); });
    connect(qualityBox_, &QCheckBox::clicked, this, [this] {
        applyEnableRules();
        refreshPreviewFor(qualityBox_);
    });
    // The label follows the slider while it is dragged, but the preview waits for sliderReleased,
    // so one drag asks for one preview.
    connect(qualitySlider_, &QSlider::valueChanged, this, [this] { updateQualityLabel(); });
    connect(qualitySlider_, &QSlider::sliderReleased, this,
            [this] { refreshPreviewFor(qualitySlider_); });
    return b;
}

// The body starts at y 26 and is 290 tall, so it ends at 316, within the 317 that blockHeight(2)
// gives a ticked block. When unticked, the block is 50 tall and shows only the header and dots.
// Rows step down by 26.
QWidget* SettingsPanel::buildText() {
    auto* b = new QWidget(this);
    textHeader_ = check(b, QStringLiteral("文字水印"), 0, 0, 200);
    textDots_ = label(b, QStringLiteral(". . ."), 20, 24, 100);
    textBody_ = new QWidget(b);
    textBody_->setGeometry(0, 26, kBlockWidth, 290);
    QWidget* t = textBody_;
    int y = 0;
    const int step = 26;

    auto* textLabel = label(t, QStringLiteral("文字："), 0, y, 46);
    textList_ = new OpeningComboBox(6, t);
    textList_->setEditable(true);
    textList_->lineEdit()->setMaxLength(127);
    textList_->setGeometry(48, y, 191, kRow);
    textList_->setAccessibleName(QStringLiteral("文字："));
    textList_->lineEdit()->setAccessibleName(QStringLiteral("文字："));
    textLabel->setBuddy(textList_);
    // Refilled from the text history each time the list opens, so texts used since then appear;
    // refill keeps whatever is typed.
    textList_->beforeOpening = [this] {
        QStringList entries;
        if (ctx_.history)
            for (const std::string& e : ctx_.history(History::Text))
                entries << qs(e);
        refill(textList_, entries);
    };
    registerTypedList(textList_, true);

    y += step;
    auto* fontLabel = label(t, QStringLiteral("字体："), 0, y, 46);
    // NoInsert keeps typed names out of the list. Fonts come in the catalogue's order when a
    // catalogue is given; otherwise the list starts empty.
    fontList_ = new OpeningComboBox(22, t);
    fontList_->setEditable(true);
    fontList_->setInsertPolicy(QComboBox::NoInsert);
    fontList_->setGeometry(48, y, 135, kRow);
    fontList_->setAccessibleName(QStringLiteral("字体："));
    fontLabel->setBuddy(fontList_);
    if (ctx_.fonts)
        for (const std::string& f : ctx_.fonts->fontListOrder())
            fontList_->addItem(qs(f));
    fontSize_ = new OpeningComboBox(6, t);
    fontSize_->setEditable(true);
    fontSize_->lineEdit()->setMaxLength(3);
    fontSize_->addItems(fontSizes());
    fontSize_->setGeometry(187, y, 52, kRow);
    fontSize_->setToolTip(QStringLiteral("字体大小"));
    fontSize_->setAccessibleName(QStringLiteral("字体大小"));
    fontSize_->setCurrentText(QStringLiteral("26"));
    // Rebuilt on opening, so the fixed sizes stay in the list and a typed size that is not among
    // them shows on top.
    fontSize_->beforeOpening = [this] { refill(fontSize_, fontSizes()); };
    registerTypedList(fontSize_, true);

    y += step;
    label(t, QStringLiteral("颜色："), 0, y, 46);
    textColourSwatch_ = new QToolButton(t);
    textColourSwatch_->setGeometry(48, y, 48, kRow);
    textColourSwatch_->setIconSize(QSize(40, 17));
    textColourSwatch_->setAccessibleName(QStringLiteral("文字颜色"));
    bold_ = styleButton(t, QStringLiteral("B"), QStringLiteral("粗体"), 104, y);
    italic_ = styleButton(t, QStringLiteral("I"), QStringLiteral("斜体"), 128, y);
    underline_ = styleButton(t, QStringLiteral("U"), QStringLiteral("下划线"), 152, y);
    strike_ = styleButton(t, QStringLiteral("S"), QStringLiteral("删除线"), 176, y);

    y += step;
    label(t, QStringLiteral("位置："), 0, y, 46);
    textHAnchor_ = list(t, kHorizontalAnchors, 48, y, 84, QStringLiteral("文字水平位置"));
    // Index 2 leaves the offset box enabled; index 0 would disable it.
    textHAnchor_->setCurrentIndex(2);
    makeOffset(t, textHOffset_, 0, 999, QStringLiteral("文字水平边距"))->move(136, y);
    y += step;
    textVAnchor_ = list(t, kVerticalAnchors, 48, y, 84, QStringLiteral("文字垂直位置"));
    textVAnchor_->setCurrentIndex(2);
    makeOffset(t, textVOffset_, 0, 999, QStringLiteral("文字垂直边距"))->move(136, y);
    // Set after makeOffset has created the fields. registerField later copies the same text into
    // lastValid_.
    setFieldText(textHOffset_, QStringLiteral("16"));
    setFieldText(textVOffset_, QStringLiteral("16"));

    y += step;
    label(t, QStringLiteral("背景："), 0, y, 46);
    backgroundSwatch_ = new QToolButton(t);
    backgroundSwatch_->setGeometry(48, y, 48, kRow);
    backgroundSwatch_->setIconSize(QSize(40, 17));
    backgroundSwatch_->setAccessibleName(QStringLiteral("背景："));
    clearBackground_ = new QToolButton(t);
    clearBackground_->setText(QStringLiteral("×"));
    clearBackground_->setToolTip(QStringLiteral("清除背景色"));
    clearBackground_->setAccessibleName(QStringLiteral("清除背景色"));
    clearBackground_->setGeometry(98, y, 20, kRow);
    label(t, QStringLiteral("边框颜色："), 124, y, 66);
    textBorderSwatch_ = new QToolButton(t);
    textBorderSwatch_->setGeometry(191, y, 48, kRow);
    textBorderSwatch_->setIconSize(QSize(40, 17));
    textBorderSwatch_->setAccessibleName(QStringLiteral("边框颜色："));

    y += step;
    auto* borderLabel = label(t, QStringLiteral("边框："), 0, y, 46);
    QStringList sizes;
    for (int i = 0; i <= 9; ++i)
        sizes << QString::number(i);
    textBorderSize_ = list(t, sizes, 48, y, 48, QStringLiteral("边框："));
    borderLabel->setBuddy(textBorderSize_);
    auto* radiusLabel = label(t, QStringLiteral("角的半径："), 124, y, 66);
    cornerRadius_ = list(t, cornerRadii(), 191, y, 48, QStringLiteral("角的半径："));
    radiusLabel->setBuddy(cornerRadius_);

    y += step;
    auto* lrLabel = label(t, QStringLiteral("左右填充："), 0, y, 66);
    padLR_ = makeDigitsEdit(t, 2, QStringLiteral("左右填充："));
    padLR_->setGeometry(68, y, 30, kRow);
    lrLabel->setBuddy(padLR_);
    auto* tbLabel = label(t, QStringLiteral("上下填充："), 124, y, 66);
    padTB_ = makeDigitsEdit(t, 2, QStringLiteral("上下填充："));
    padTB_->setGeometry(191, y, 30, kRow);
    tbLabel->setBuddy(padTB_);
    setFieldText(padLR_, QStringLiteral("0"));
    setFieldText(padTB_, QStringLiteral("0"));

    y += step;
    auto* rotationLabel = label(t, QStringLiteral("旋转角度："), 0, y, 66);
    textRotation_ = makeDigitsEdit(t, 3, QStringLiteral("旋转角度："));
    textRotation_->setGeometry(68, y, 32, kRow);
    rotationLabel->setBuddy(textRotation_);
    textAngleArrow_ = arrowButton(t, 100, y, QStringLiteral("选择常用旋转角度"));
    textAngleArrow_->setToolTip(QStringLiteral("选择常用旋转角度"));
    auto* opacityLabel = label(t, QStringLiteral("不透明："), 124, y, 52);
    textOpacity_ = slider(t, 1, 100, 100, 176, y, 63, QStringLiteral("不透明："));
    opacityLabel->setBuddy(textOpacity_);

    y += step;
    ratioBox_ = check(t, QStringLiteral("文字大小按比例"), 0, y, 118);
    // The arrows clamp to 1..99, and the max length of 2 set next overrides makeOffset's 3, so
    // typing also stops at "99". ratioSpin_ is the whole box, field and arrows together, and
    // applyEnableRules enables it with the ratio tick.
    auto* ratioBox = makeOffset(t, ratioEdit_, 1, 99, QStringLiteral("文字大小比例"));
    ratioEdit_->setMaxLength(2);
    ratioSpin_ = ratioBox;
    ratioBox->move(120, y);
    label(t, QStringLiteral("%"), 170, y, 14);
    ratioType_ = list(t, {QStringLiteral("高"), QStringLiteral("宽")}, 186, y, 53,
                      QStringLiteral("比例依据"));

    y += step;
    textTiled_ = check(t, QStringLiteral("平铺"), 0, y, 52);
    auto* spacingLabel = label(t, QStringLiteral("间距："), 56, y, 40);
    textSpacing_ = slider(t, 0, 500, 16, 96, y, 100, QStringLiteral("间距："));
    spacingLabel->setBuddy(textSpacing_);
    textSpacingLabel_ = label(t, QStringLiteral("(16)"), 200, y, 39);
    addSlidersLabel(textSpacing_, textSpacingLabel_, "(%d)");

    registerField(textHOffset_, TextHOffsetField);
    registerField(textVOffset_, TextVOffsetField);
    registerField(padLR_, PadLRField);
    registerField(padTB_, PadTBField);
    registerField(textRotation_, RotationField);
    registerField(ratioEdit_, RatioField);

    // Ticking or unticking the header changes the block's height, so the blocks are restacked as
    // well as re-enabled.
    connect(textHeader_, &QCheckBox::clicked, this, [this] {
        applyEnableRules();
        restack();
        refreshPreviewFor(textHeader_);
    });
    connect(textHAnchor_, &QComboBox::activated, this,
            [this] { anchorChosen(textHAnchor_, textHOffset_); });
    connect(textVAnchor_, &QComboBox::activated, this,
            [this] { anchorChosen(textVAnchor_, textVOffset_); });
    connect(fontList_, &QComboBox::activated, this, [this] {
        updateStyleButtons();
        refreshPreviewFor(fontList_);
    });
    for (QToolButton* style : {bold_, italic_})
        connect(style, &QToolButton::clicked, this, [this, style] { refreshPreviewFor(style); });
    // Underline and strike-through exclude each other: ticking one unticks the other. setChecked
    // does not emit clicked, so only one refresh follows.
    connect(underline_, &QToolButton::clicked, this, [this](bool on) {
        if (on)
            strike_->setChecked(false);
        refreshPreviewFor(underline_);
    });
    connect(strike_, &QToolButton::clicked, this, [this](bool on) {
        if (on)
            underline_->setChecked(false);
        refreshPreviewFor(strike_);
    });
    connect(textColourSwatch_, &QToolButton::clicked, this,
            [this] { chooseColour(textColour_, textColourSwatch_); });
    connect(backgroundSwatch_, &QToolButton::clicked, this, [this] {
        // A negative backgroundColour_ means no background, and the dialog then starts from white.
        // chooseColour writes into this local copy and, because the swatch is the background one,
        // stores the result in backgroundColour_. A cancelled dialog leaves the background
        // unchanged.
        std::uint32_t c = backgroundColour_ < 0 ? 0xffffff : std::uint32_t(backgroundColour_);
        chooseColour(c, backgroundSwatch_);
    });
    connect(clearBackground_, &QToolButton::clicked, this, [this] {
        backgroundColour_ = -1;
        paintSwatch(backgroundSwatch_, -1);
        refreshPreviewFor(clearBackground_);
    });
    connect(textBorderSwatch_, &QToolButton::clicked, this,
            [this] { chooseColour(textBorderColour_, textBorderSwatch_); });
    connect(textBorderSize_, &QComboBox::activated, this,
            [this] { refreshPreviewFor(textBorderSize_); });
    connect(cornerRadius_, &QComboBox::activated, this,
            [this] { refreshPreviewFor(cornerRadius_); });
    connect(textAngleArrow_, &QToolButton::clicked, this,
            [this] { openAngleMenu(textRotation_, textAngleArrow_); });
    connect(textOpacity_, &QSlider::sliderReleased, this,
            [this] { refreshPreviewFor(textOpacity_); });
    connect(ratioBox_, &QCheckBox::clicked, this, [this] {
        applyEnableRules();
        refreshPreviewFor(ratioBox_);
    });
    connect(ratioType_, &QComboBox::activated, this, [this] { refreshPreviewFor(ratioType_); });
    connect(textTiled_, &QCheckBox::clicked, this, [this] {
        applyEnableRules();
        refreshPreviewFor(textTiled_);
    });
    connect(textSpacing_, &QSlider::sliderReleased, this,
            [this] { refreshPreviewFor(textSpacing_); });
    // The text and its border start black; the background starts with none.
    paintSwatch(textColourSwatch_, 0);
    paintSwatch(backgroundSwatch_, -1);
    paintSwatch(textBorderSwatch_, 0);
    return b;
}

// The body is 130 tall starting at y 26, so it ends at 156, within blockHeight(3)'s 157. The path
// list takes up to 259 characters and is registered without Enter applying, so a typed path
// applies when the line is left or an entry is chosen.
QWidget* SettingsPanel::buildPicture() {
    auto* b = new QWidget(this);
    pictureHeader_ = check(b, QStringLiteral("图片水印"), 0, 0, 200);
    pictureDots_ = label(b, QStringLiteral(". . ."), 20, 24, 100);
    pictureBody_ = new QWidget(b);
    pictureBody_->setGeometry(0, 26, kBlockWidth, 130);
    QWidget* t = pictureBody_;
    int y = 0;
    const int step = 26;
    auto* pictureLabel = label(t, QStringLiteral("图片："), 0, y, 46);
    pictureList_ = new OpeningComboBox(6, t);
    pictureList_->setEditable(true);
    pictureList_->lineEdit()->setMaxLength(259);
    pictureList_->setGeometry(48, y, 141, kRow);
    pictureList_->setAccessibleName(QStringLiteral("图片："));
    pictureList_->lineEdit()->setAccessibleName(QStringLiteral("图片："));
    pictureLabel->setBuddy(pictureList_);
    pictureList_->beforeOpening = [this] {
        QStringList entries;
        if (ctx_.history)
            for (const std::string& e : ctx_.history(History::Picture))
                entries << qs(e);
        refill(pictureList_, entries);
    };
    registerTypedList(pictureList_, false);
    chooseButton_ = new QPushButton(QStringLiteral("选择"), t);
    chooseButton_->setGeometry(193, y, 46, kRow);

    y += step;
    label(t, QStringLiteral("位置："), 0, y, 46);
    picHAnchor_ = list(t, kHorizontalAnchors, 48, y, 84, QStringLiteral("图片水平位置"));
    picHAnchor_->setCurrentIndex(2);
    makeOffset(t, picHOffset_, 0, 999, QStringLiteral("图片水平边距"))->move(136, y);
    y += step;
    picVAnchor_ = list(t, kVerticalAnchors, 48, y, 84, QStringLiteral("图片垂直位置"));
    picVAnchor_->setCurrentIndex(2);
    makeOffset(t, picVOffset_, 0, 999, QStringLiteral("图片垂直边距"))->move(136, y);
    setFieldText(picHOffset_, QStringLiteral("16"));
    setFieldText(picVOffset_, QStringLiteral("16"));

    y += step;
    auto* rotationLabel = label(t, QStringLiteral("旋转角度："), 0, y, 66);
    picRotation_ = makeDigitsEdit(t, 3, QStringLiteral("图片旋转角度"));
    picRotation_->setGeometry(68, y, 32, kRow);
    rotationLabel->setBuddy(picRotation_);
    picAngleArrow_ = arrowButton(t, 100, y, QStringLiteral("选择常用旋转角度"));
    picAngleArrow_->setToolTip(QStringLiteral("选择常用旋转角度"));
    label(t, QStringLiteral("不透明："), 124, y, 52);
    picOpacity_ = slider(t, 1, 100, 100, 176, y, 63, QStringLiteral("图片不透明"));

    y += step;
    picTiled_ = check(t, QStringLiteral("平铺"), 0, y, 52);
    picTiled_->setAccessibleName(QStringLiteral("图片平铺"));
    label(t, QStringLiteral("间距："), 56, y, 40);
    picSpacing_ = slider(t, 0, 500, 16, 96, y, 100, QStringLiteral("图片间距"));
    picSpacingLabel_ = label(t, QStringLiteral("(16)"), 200, y, 39);
    addSlidersLabel(picSpacing_, picSpacingLabel_, "(%d)");

    registerField(picHOffset_, PicHOffsetField);
    registerField(picVOffset_, PicVOffsetField);
    // The picture's rotation follows the same rule as the text's.
    registerField(picRotation_, RotationField);

    connect(pictureHeader_, &QCheckBox::clicked, this, [this] {
        applyEnableRules();
        restack();
        refreshPreviewFor(pictureHeader_);
    });
    connect(chooseButton_, &QPushButton::clicked, this, &SettingsPanel::choosePicture);
    connect(picHAnchor_, &QComboBox::activated, this,
            [this] { anchorChosen(picHAnchor_, picHOffset_); });
    connect(picVAnchor_, &QComboBox::activated, this,
            [this] { anchorChosen(picVAnchor_, picVOffset_); });
    connect(picAngleArrow_, &QToolButton::clicked, this,
            [this] { openAngleMenu(picRotation_, picAngleArrow_); });
    connect(picOpacity_, &QSlider::sliderReleased, this,
            [this] { refreshPreviewFor(picOpacity_); });
    connect(picTiled_, &QCheckBox::clicked, this, [this] {
        applyEnableRules();
        refreshPreviewFor(picTiled_);
    });
    connect(picSpacing_, &QSlider::sliderReleased, this,
            [this] { refreshPreviewFor(picSpacing_); });
    return b;
}

// The body is 110 tall starting at y 26, so it ends at 136, within blockHeight(4)'s 138.
QWidget* SettingsPanel::buildBorder() {
    auto* b = new QWidget(this);
    borderHeader_ = check(b, QStringLiteral("边框设置"), 0, 0, 200);
    borderDots_ = label(b, QStringLiteral(". . ."), 20, 24, 100);
    borderBody_ = new QWidget(b);
    borderBody_->setGeometry(0, 26, kBlockWidth, 110);
    QWidget* t = borderBody_;
    const int step = 26;
    auto* locationLabel = label(t, QStringLiteral("位置："), 0, 0, 46);
    borderLocation_ = list(t, {QStringLiteral("外部"), QStringLiteral("内部")}, 48, 0, 84,
                           QStringLiteral("边框位置"));
    locationLabel->setBuddy(borderLocation_);
    label(t, QStringLiteral("大小："), 0, step, 46);
    // Size runs from 1 to 64 and starts at 3; padding runs from 0 to 64 and starts at 0. Each
    // label's starting text matches its slider's starting value.
    borderSize_ = slider(t, 1, 64, 3, 48, step, 140, QStringLiteral("边框大小"));
    borderSizeLabel_ = label(t, QStringLiteral("(3)"), 192, step, 47);
    addSlidersLabel(borderSize_, borderSizeLabel_, "(%d)");
    label(t, QStringLiteral("颜色："), 0, 2 * step, 46);
    borderColourSwatch_ = new QToolButton(t);
    borderColourSwatch_->setGeometry(48, 2 * step, 48, kRow);
    borderColourSwatch_->setIconSize(QSize(40, 17));
    borderColourSwatch_->setAccessibleName(QStringLiteral("边框颜色"));
    label(t, QStringLiteral("填充："), 0, 3 * step, 46);
    borderPadding_ = slider(t, 0, 64, 0, 48, 3 * step, 140, QStringLiteral("边框填充"));
    borderPaddingLabel_ = label(t, QStringLiteral("(0)"), 192, 3 * step, 47);
    addSlidersLabel(borderPadding_, borderPaddingLabel_, "(%d)");
    paintSwatch(borderColourSwatch_, 0);

    connect(borderHeader_, &QCheckBox::clicked, this, [this] {
        applyEnableRules();
        restack();
        refreshPreviewFor(borderHeader_);
    });
    connect(borderLocation_, &QComboBox::activated, this,
            [this] { refreshPreviewFor(borderLocation_); });
    connect(borderColourSwatch_, &QToolButton::clicked, this,
            [this] { chooseColour(borderColour_, borderColourSwatch_); });
    for (QSlider* s : {borderSize_, borderPadding_})
        connect(s, &QSlider::sliderReleased, this, [this, s] { refreshPreviewFor(s); });
    return b;
}

// The fixed height of 196 must match blockHeight(5). Rows here step by 22, not the 26 used in the
// other blocks.
QWidget* SettingsPanel::buildOther() {
    auto* b = new QWidget(this);
    b->setFixedHeight(196);
    auto* header = label(b, QStringLiteral("其他设置"), 0, 0, 200);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    const int step = 22;
    int y = step;
    brightBox_ = check(b, QStringLiteral("亮  度："), 0, y, 80);
    brightSlider_ = slider(b, -100, 100, 0, 84, y, 155, QStringLiteral("亮度值"));
    y += step;
    contrastBox_ = check(b, QStringLiteral("对比度："), 0, y, 80);
    contrastSlider_ = slider(b, -100, 100, 0, 84, y, 155, QStringLiteral("对比度值"));
    y += step;
    clarityBox_ = check(b, QStringLiteral("清晰度："), 0, y, 80);
    claritySlider_ = slider(b, -100, 100, 0, 84, y, 155, QStringLiteral("清晰度值"));
    y += step;
    bwBox_ = check(b, QStringLiteral("将彩色图片转换成黑白图片"), 0, y, 239);
    y += step;
    exifBox_ = check(b, QStringLiteral("去除Exif信息(拍照日期,相机型号等)"), 0, y, 239);
    y += step;
    colourSpaceBox_ = check(b, QString(), 0, y, 18);
    colourSpaceBox_->setAccessibleName(QStringLiteral("转换颜色空间"));
    // The source list has a fourth entry that the target list lacks, and the target starts at
    // index 2. srgbBox_ is enabled only when the colour space box is ticked and the target is not
    // at index 0.
    fromList_ = list(b,
                     {QStringLiteral("CMYK"), QStringLiteral("RGB"), QStringLiteral("sRGB"),
                      QStringLiteral("全部")},
                     18, y, 62, QStringLiteral("原颜色空间"));
    label(b, QStringLiteral("转"), 82, y, 14);
    toList_ = list(b, {QStringLiteral("CMYK"), QStringLiteral("RGB"), QStringLiteral("sRGB")}, 96,
                   y, 62, QStringLiteral("目标颜色空间"));
    toList_->setCurrentIndex(2);
    srgbBox_ = check(b, QStringLiteral("sRGB.icc"), 162, y, 77);
    srgbBox_->setToolTip(QStringLiteral("转换成sRGB颜色空间时，是否使用 sRGB.icc 配置文件"));
    y += step;
    dpiBox_ = check(b, QStringLiteral("分辨率(DPI)："), 0, y, 104);
    dpiEdit_ = makeDigitsEdit(b, 5, QStringLiteral("分辨率(DPI)："));
    dpiEdit_->setGeometry(106, y, 48, kRow);
    resampleBox_ = check(b, QStringLiteral("重新采样"), 158, y, 81);
    registerField(dpiEdit_, DpiField);

    // These boxes gate a slider or the colour space lists, so they rerun the enable rules. The
    // black-and-white and Exif boxes gate nothing and only refresh.
    for (QCheckBox* box : {brightBox_, contrastBox_, clarityBox_, colourSpaceBox_})
        connect(box, &QCheckBox::clicked, this, [this, box] {
            applyEnableRules();
            refreshPreviewFor(box);
        });
    for (QSlider* s : {brightSlider_, contrastSlider_, claritySlider_})
        connect(s, &QSlider::sliderReleased, this, [this, s] { refreshPreviewFor(s); });
    for (QCheckBox* box : {bwBox_, exifBox_})
        connect(box, &QCheckBox::clicked, this, [this, box] { refreshPreviewFor(box); });
    // The target list decides whether srgbBox_ is enabled, so both lists rerun the enable rules.
    for (QComboBox* c : {fromList_, toList_})
        connect(c, &QComboBox::activated, this, [this, c] {
            applyEnableRules();
            refreshPreviewFor(c);
        });
    // The sRGB, DPI and resample boxes have handlers of their own, and these can untick the box
    // again before any refresh.
    connect(srgbBox_, &QCheckBox::clicked, this, &SettingsPanel::srgbTicked);
    connect(dpiBox_, &QCheckBox::clicked, this, &SettingsPanel::dpiTicked);
    connect(resampleBox_, &QCheckBox::clicked, this, &SettingsPanel::resampleTicked);
    return b;
}

// The fixed height of 80 must match blockHeight(6). The two radio buttons share this parent and so
// form one exclusive pair. The folder line is read-only; folders arrive through chooseOutputFolder
// or setOutputFolder.
QWidget* SettingsPanel::buildOutput() {
    auto* b = new QWidget(this);
    b->setFixedHeight(80);
    saveToRadio_ = new QRadioButton(QStringLiteral("处理后保存到"), b);
    saveToRadio_->setGeometry(0, 0, 116, kRow);
    saveToRadio_->setChecked(true);
    overwriteRadio_ = new QRadioButton(QStringLiteral("直接覆盖原图"), b);
    overwriteRadio_->setGeometry(120, 0, 119, kRow);
    auto* folderLabel = label(b, QStringLiteral("保存到："), 0, 26, 52);
    folderEdit_ = new QLineEdit(b);
    folderEdit_->setReadOnly(true);
    folderEdit_->setAccessibleName(QStringLiteral("保存到："));
    folderEdit_->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
    folderEdit_->setGeometry(52, 26, 139, kRow);
    folderLabel->setBuddy(folderEdit_);
    folderButton_ = new QPushButton(QStringLiteral("选择"), b);
    folderButton_->setAccessibleName(QStringLiteral("选择保存文件夹"));
    folderButton_->setGeometry(193, 26, 46, kRow);
    structureBox_ = check(b, QStringLiteral("按原文件夹(子文件夹)结构保存图片"), 0, 52, 239);
    connect(saveToRadio_, &QRadioButton::clicked, this, [this] { outputModeClicked(false); });
    connect(overwriteRadio_, &QRadioButton::clicked, this, [this] { outputModeClicked(true); });
    connect(folderButton_, &QPushButton::clicked, this, &SettingsPanel::chooseOutputFolder);
    return b;
}

// ---------------------------------------------------------------- layout

int SettingsPanel::blockHeight(int block) const {
    // Heights of blocks 1 to 7, held in blocks_[0] to blocks_[6]. Blocks 1, 5 and 6 must equal the
    // fixed heights set in their build functions; blocks 2 to 4 depend on their header tick. Any
    // other number gives 0.
    switch (block) {
        case 1:
            return 108;
        case 2:
            return textHeader_->isChecked() ? 317 : 50;
        case 3:
            return pictureHeader_->isChecked() ? 157 : 50;
        case 4:
            return borderHeader_->isChecked() ? 138 : 51;
        case 5:
            return 196;
        case 6:
            return 80;
        case 7:
            return 24;
    }
    return 0;
}

// Follows the same walk as restack: a gap on top, then each block plus a gap, then the 2 pixels
// restack adds before the start button. The block heights alone come to 1020 with all three
// headers ticked and 559 with none.
int SettingsPanel::contentHeight() const {
    int h = kBlockGap;
    for (int b = 1; b <= 7; ++b)
        h += blockHeight(b) + kBlockGap;
    return h + 2;
}

// Adds a gap on each side of the blocks and one below the content.
QSize SettingsPanel::sizeHint() const {
    return QSize(kBlockWidth + 2 * kBlockGap, contentHeight() + kBlockGap);
}

void SettingsPanel::restack() {
    int y = kBlockGap;
    for (int b = 1; b <= 7; ++b) {
        // The 2 extra pixels before the start button; contentHeight counts them.
        if (b == 7)
            y += 2;
        QWidget* w = blocks_[std::size_t(b - 1)];
        w->setGeometry(kBlockGap, y, kBlockWidth, blockHeight(b));
        y += blockHeight(b) + kBlockGap;
    }
    // A collapsed block shows its dots instead of its body.
    textBody_->setVisible(textHeader_->isChecked());
    textDots_->setVisible(!textHeader_->isChecked());
    pictureBody_->setVisible(pictureHeader_->isChecked());
    pictureDots_->setVisible(!pictureHeader_->isChecked());
    borderBody_->setVisible(borderHeader_->isChecked());
    borderDots_->setVisible(!borderHeader_->isChecked());
    updateGeometry();
    // Inside a scroll area the panel is made at least as tall as the viewport, so it fills a tall
    // window; taller content is left for the area's scroll bar.
    if (area_) {
        resize(width(), std::max(sizeHint().height(), area_->viewport()->height()));
        area_->verticalScrollBar()->setSingleStep(kLineStep);
    }
    // Listeners can read the new sizeHint now.
    emit contentHeightChanged();
}

void SettingsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

void SettingsPanel::attachScrollArea(QScrollArea* area) {
    // area_ is set first, because restack below and eventFilter both use it.
    area_ = area;
    area->verticalScrollBar()->setSingleStep(kLineStep);
    area->viewport()->installEventFilter(this);
    // A list or slider under the pointer would take the wheel and change its
    // value while the user only meant to scroll; unless it has the focus, the
    // wheel scrolls the panel.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w)) {
            // findChildren also reaches widgets inside collapsed bodies, so those are covered
            // before they are ever shown. StrongFocus leaves out wheel focus, so a wheel turn no
            // longer focuses such a widget, and the filter keeps handing the wheel to the panel.
            w->setFocusPolicy(Qt::StrongFocus);
            w->installEventFilter(this);
        }
    restack();
}

// Top goes to the scroll bar's minimum and any other request to its maximum. Without a scroll area
// nothing moves.
void SettingsPanel::scrollTo(ScrollRequest where) {
    if (!area_)
        return;
    QScrollBar* bar = area_->verticalScrollBar();
    bar->setValue(where == ScrollRequest::Top ? bar->minimum() : bar->maximum());
}

// ---------------------------------------------------------------- showing

void SettingsPanel::setFieldText(QLineEdit* field, const QString& text) {
    // Also sets both baselines. fieldEdited rolls back to this text, and leaving the field
    // refreshes only when the text differs from it, so text set by code is neither refused nor
    // counted as a user change. setText emits no textEdited.
    field->setText(text);
    lastValid_[field] = text;
    focusText_[field] = text;
}

// Fills every widget from s through panelStateFor, plus the values the panel state does not carry:
// the unit texts, colours, style buttons and compression mode. Widget setters emit no clicked or
// activated, so no preview is asked for. Captions, enable rules and layout are redone at the end,
// after every value is in place.
void SettingsPanel::showSettings(const ProcessingSettings& s) {
    ShownFontList fonts;
    if (ctx_.fonts) {
        fonts.entries = ctx_.fonts->fontListOrder();
        auto catalogue = ctx_.fonts;
        // The callback holds its own shared pointer to the catalogue, so the catalogue stays valid
        // for as long as the callback is kept.
        fonts.knows = [catalogue](std::string_view name) {
            return !catalogue->resolveFamily(name).empty();
        };
    }
    const SettingsPanelState p = panelStateFor(s, ctx_.fonts ? &fonts : nullptr);

    // The unit first: the size box's length and the resize list follow it.
    pixelText_ = QString::number(s.sizeValue);
    // Both unit texts are kept. The one not on show waits in pixelText_ or percentText_ for
    // switchUnit and storeDirectFields.
    percentText_ = qs(percentSizeText(s.fSizeValue));
    percentMode_ = s.zoomUnit == 1;
    unitLabel_->setText(percentMode_ ? QStringLiteral("百分比") : QStringLiteral("像素"));
    sizeEdit_->setMaxLength(percentMode_ ? 6 : 4);
    // Clamped so that switching back to pixels selects a real entry: a zoomType of 5 becomes 2,
    // and -1 becomes 0.
    modeBeforePercent_ = std::clamp(s.zoomType, 0, 2);

    resizeBox_->setChecked(p.resizeTicked);
    resizeMode_->setCurrentIndex(p.resizeModeIndex);
    dimension_->setCurrentIndex(p.dimensionIndex);
    setFieldText(sizeEdit_, qs(p.sizeText));
    keepRatio_->setChecked(p.keepRatioTicked);
    qualityBox_->setChecked(p.qualityTicked);
    qualitySlider_->setValue(p.qualitySlider);
    setFieldText(maxSizeEdit_, qs(p.maxFileSizeText));
    // A qualityMode of 1 shows the file-size row; any other value shows the quality slider.
    switchCompression(s.qualityMode == 1);

    textHeader_->setChecked(p.textWatermarkTicked);
    textList_->setEditText(qs(p.watermarkText));
    selectFont(qs(p.fontName));
    fontSize_->setEditText(qs(p.fontSizeText));
    textColour_ = std::uint32_t(s.sy_text_rgbColors);
    // Kept signed, because a negative background means none.
    backgroundColour_ = std::int32_t(s.sy_text_background_color);
    textBorderColour_ = std::uint32_t(s.sy_text_border_color);
    textWeight_ = s.sy_text_weight;
    bold_->setChecked(s.sy_text_isBold != 0);
    italic_->setChecked(s.sy_text_isItalic != 0);
    underline_->setChecked(s.sy_text_isUnderlineDecoration != 0);
    // Strike-through is ticked only when underline is not, keeping the pair exclusive as the
    // buttons do.
    strike_->setChecked(s.sy_text_isLineThroughDecoration != 0 && !underline_->isChecked());
    textHAnchor_->setCurrentIndex(p.textHorizontalAnchor);
    setFieldText(textHOffset_, qs(p.textHorizontalOffset));
    textVAnchor_->setCurrentIndex(p.textVerticalAnchor);
    setFieldText(textVOffset_, qs(p.textVerticalOffset));
    // A text that is not in the list makes findText return -1, and max turns that into index 0.
    textBorderSize_->setCurrentIndex(
        std::max(0, textBorderSize_->findText(qs(p.textBorderSizeText))));
    cornerRadius_->setCurrentIndex(std::max(0, cornerRadius_->findText(qs(p.cornerRadiusText))));
    setFieldText(padLR_, qs(p.paddingLeftRightText));
    setFieldText(padTB_, qs(p.paddingTopBottomText));
    setFieldText(textRotation_, qs(p.textRotationText));
    textOpacity_->setValue(p.textOpacitySlider);
    ratioBox_->setChecked(p.ratioTicked);
    setFieldText(ratioEdit_, qs(p.ratioText));
    ratioType_->setCurrentIndex(p.ratioTypeIndex);
    textTiled_->setChecked(p.textTiledTicked);
    textSpacing_->setValue(p.textSpacingSlider);

    pictureHeader_->setChecked(p.pictureWatermarkTicked);
    pictureList_->setEditText(qs(p.picturePath));
    picHAnchor_->setCurrentIndex(p.pictureHorizontalAnchor);
    setFieldText(picHOffset_, qs(p.pictureHorizontalOffset));
    picVAnchor_->setCurrentIndex(p.pictureVerticalAnchor);
    setFieldText(picVOffset_, qs(p.pictureVerticalOffset));
    setFieldText(picRotation_, qs(p.pictureRotationText));
    picOpacity_->setValue(p.pictureOpacitySlider);
    picTiled_->setChecked(p.pictureTiledTicked);
    picSpacing_->setValue(p.pictureSpacingSlider);

    borderHeader_->setChecked(p.borderTicked);
    borderLocation_->setCurrentIndex(p.borderLocationIndex);
    borderSize_->setValue(p.borderSizeSlider);
    borderPadding_->setValue(p.borderPaddingSlider);
    borderColour_ = std::uint32_t(s.border_color);

    brightBox_->setChecked(p.brightnessTicked);
    brightSlider_->setValue(p.brightnessSlider);
    contrastBox_->setChecked(p.contrastTicked);
    contrastSlider_->setValue(p.contrastSlider);
    clarityBox_->setChecked(p.clarityTicked);
    claritySlider_->setValue(p.claritySlider);
    bwBox_->setChecked(p.blackAndWhiteTicked);
    exifBox_->setChecked(p.removeExifTicked);
    colourSpaceBox_->setChecked(p.colorspaceTicked);
    fromList_->setCurrentIndex(p.fromColorspaceIndex);
    toList_->setCurrentIndex(p.toColorspaceIndex);
    srgbBox_->setChecked(p.srgbIccTicked);
    dpiBox_->setChecked(p.dpiTicked);
    setFieldText(dpiEdit_, qs(p.dpiText));
    resampleBox_->setChecked(p.resampleTicked);

    // Swatches are painted only after all colours have been read. The background swatch shows the
    // no-colour picture when its value is negative.
    paintSwatch(textColourSwatch_, std::int32_t(textColour_));
    paintSwatch(backgroundSwatch_, backgroundColour_);
    paintSwatch(textBorderSwatch_, std::int32_t(textBorderColour_));
    paintSwatch(borderColourSwatch_, std::int32_t(borderColour_));
    updateKeepRatioCaption();
    updateQualityLabel();
    applyEnableRules();
    restack();
}

// A name in the list selects its entry. Any other name is only shown as edit text, and the list
// stays unchanged. The bold and italic buttons then follow the font on show.
void SettingsPanel::selectFont(const QString& name) {
    int at = fontList_->findText(name);
    if (at >= 0)
        fontList_->setCurrentIndex(at);
    else
        fontList_->setEditText(name);
    updateStyleButtons();
}

void SettingsPanel::setFontCatalogue(std::shared_ptr<const FontCatalogue> fonts) {
    ctx_.fonts = std::move(fonts);
    updateStyleButtons();
}

// Inserting at 0 moves every index down by one, so the current font is selected again by its text.
// If the new name equals the current one, findText finds the new top entry.
void SettingsPanel::addFontAtTop(const QString& name) {
    const QString current = fontList_->currentText();
    fontList_->insertItem(0, name);
    selectFont(current);
}

void SettingsPanel::removeFontEntries(const QString& name) {
    // Matching ignores case. Removal runs from the end, so deleting an entry never skips the next
    // one. Only when the font on show was removed and entries remain does the first entry become
    // current and a preview follow.
    const bool wasSelected = fontList_->currentText().compare(name, Qt::CaseInsensitive) == 0;
    for (int i = fontList_->count() - 1; i >= 0; --i)
        if (fontList_->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            fontList_->removeItem(i);
    if (!wasSelected || fontList_->count() == 0)
        return;
    fontList_->setCurrentIndex(0);
    updateStyleButtons();
    refreshPreviewFor(fontList_);
}

// Without a catalogue the buttons stay as they are. Only their visibility changes here.
void SettingsPanel::updateStyleButtons() {
    if (!ctx_.fonts)
        return;
    const auto choices = ctx_.fonts->styleChoices(ss(fontList_->currentText()));
    bold_->setVisible(choices.bold);
    italic_->setVisible(choices.italic);
}

void SettingsPanel::updateKeepRatioCaption() {
    keepRatio_->setText(
        qs(keepRatioLabel(resizeMode_->currentIndex(), dimension_->currentIndex())));
}

void SettingsPanel::updateQualityLabel() {
    qualityLabel_->setText(qs(rz::qualityLabel(qualitySlider_->value())));
}

// The 40×17 size matches the icon size set on every swatch. The grey outline frames light colours
// against the button.
void SettingsPanel::paintSwatch(QToolButton* swatch, std::int32_t colour) {
    const QSize size(40, 17);
    if (colour < 0) {
        swatch->setIcon(QIcon(noColourPicture(size)));
        return;
    }
    QPixmap p(size);
    p.fill(fromColorref(std::uint32_t(colour)));
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    swatch->setIcon(QIcon(p));
}

// ---------------------------------------------------------------- reading

SettingsPanelState SettingsPanel::panelState() const {
    // Reads every widget into the state without checks. Editable lists give their current edit
    // text, which need not be an entry.
    SettingsPanelState p;
    p.resizeTicked = resizeBox_->isChecked();
    p.resizeModeIndex = resizeMode_->currentIndex();
    p.dimensionIndex = dimension_->currentIndex();
    p.sizeText = ss(sizeEdit_->text());
    p.keepRatioTicked = keepRatio_->isChecked();
    p.qualityTicked = qualityBox_->isChecked();
    p.qualitySlider = qualitySlider_->value();
    p.maxFileSizeText = ss(maxSizeEdit_->text());

    p.textWatermarkTicked = textHeader_->isChecked();
    p.watermarkText = ss(textList_->currentText());
    p.fontName = ss(fontList_->currentText());
    p.fontSizeText = ss(fontSize_->currentText());
    p.textHorizontalAnchor = textHAnchor_->currentIndex();
    p.textHorizontalOffset = ss(textHOffset_->text());
    p.textVerticalAnchor = textVAnchor_->currentIndex();
    p.textVerticalOffset = ss(textVOffset_->text());
    p.textBorderSizeText = ss(textBorderSize_->currentText());
    p.cornerRadiusText = ss(cornerRadius_->currentText());
    p.paddingLeftRightText = ss(padLR_->text());
    p.paddingTopBottomText = ss(padTB_->text());
    p.textRotationText = ss(textRotation_->text());
    p.textOpacitySlider = textOpacity_->value();
    p.textTiledTicked = textTiled_->isChecked();
    p.textSpacingSlider = textSpacing_->value();
    p.ratioTicked = ratioBox_->isChecked();
    p.ratioText = ss(ratioEdit_->text());
    p.ratioTypeIndex = ratioType_->currentIndex();

    p.pictureWatermarkTicked = pictureHeader_->isChecked();
    p.picturePath = ss(pictureList_->currentText());
    p.pictureHorizontalAnchor = picHAnchor_->currentIndex();
    p.pictureHorizontalOffset = ss(picHOffset_->text());
    p.pictureVerticalAnchor = picVAnchor_->currentIndex();
    p.pictureVerticalOffset = ss(picVOffset_->text());
    p.pictureRotationText = ss(picRotation_->text());
    p.pictureOpacitySlider = picOpacity_->value();
    p.pictureTiledTicked = picTiled_->isChecked();
    p.pictureSpacingSlider = picSpacing_->value();

    p.borderTicked = borderHeader_->isChecked();
    p.borderLocationIndex = borderLocation_->currentIndex();
    p.borderSizeSlider = borderSize_->value();
    p.borderPaddingSlider = borderPadding_->value();

    p.brightnessTicked = brightBox_->isChecked();
    p.brightnessSlider = brightSlider_->value();
    p.contrastTicked = contrastBox_->isChecked();
    p.contrastSlider = contrastSlider_->value();
    p.clarityTicked = clarityBox_->isChecked();
    p.claritySlider = claritySlider_->value();
    p.blackAndWhiteTicked = bwBox_->isChecked();
    p.removeExifTicked = exifBox_->isChecked();
    p.colorspaceTicked = colourSpaceBox_->isChecked();
    p.fromColorspaceIndex = fromList_->currentIndex();
    p.toColorspaceIndex = toList_->currentIndex();
    p.srgbIccTicked = srgbBox_->isChecked();
    p.dpiTicked = dpiBox_->isChecked();
    p.dpiText = ss(dpiEdit_->text());
    p.resampleTicked = resampleBox_->isChecked();
    return p;
}

// Writes the values the panel state does not carry. In percent mode pixelText_ supplies sizeValue;
// in pixel mode percentText_ supplies fSizeValue, but only if a percent was ever shown. For
// example, 750 pixels switched to 50 percent still stores a sizeValue of 750.
void SettingsPanel::storeDirectFields(ProcessingSettings& s) const {
    s.zoomUnit = percentMode_ ? 1 : 0;
    s.qualityMode = sizeMode_ ? 1 : 0;
    // The text kept aside for the unit not on show survives in the record too.
    if (percentMode_)
        s.sizeValue = pixelText_.toInt();
    else if (!percentText_.isEmpty())
        s.fSizeValue = percentText_.toFloat();
    s.sy_text_rgbColors = std::int32_t(textColour_);
    s.sy_text_htmlColor = colorToHtml(textColour_);
    s.sy_text_background_color = backgroundColour_;
    s.sy_text_border_color = std::int32_t(textBorderColour_);
    s.border_color = std::int32_t(borderColour_);
    s.sy_text_isBold = bold_->isChecked() ? 1 : 0;
    s.sy_text_isItalic = italic_->isChecked() ? 1 : 0;
    s.sy_text_isUnderlineDecoration = underline_->isChecked() ? 1 : 0;
    s.sy_text_isLineThroughDecoration = strike_->isChecked() ? 1 : 0;
}

// Writes back only the font size text, from the state that collectSettings has seen.
void SettingsPanel::showCorrections(const SettingsPanelState& state) {
    fontSize_->setEditText(qs(state.fontSizeText));
}

std::optional<ProcessingSetup> SettingsPanel::collect(ProcessingSettings& record,
                                                      CollectServices& services,
                                                      const IccProfiles& profiles) {
    // Direct fields go in first, so the record already holds them when collectSettings reads it.
    // Corrections are shown after it returns, whatever its result.
    storeDirectFields(record);
    SettingsPanelState state = panelState();
    auto setup = collectSettings(record, state, *ctx_.channel, services, profiles);
    showCorrections(state);
    return setup;
}

// Maps a control id to its widget, for balloon hints and focus. Two pairs of ids share a widget:
// both size-limit ids give maxSizeEdit_, and both ratio ids give ratioEdit_. An id that is not
// listed gives nullptr.
QWidget* SettingsPanel::control(ControlId id) const {
    switch (id) {
        case controlId(SettingsControl::SizeText):
            return sizeEdit_;
        case controlId(SettingsControl::MaxFileSizeText):
        case controlId(PanelControl::SizeLimitText):
            return maxSizeEdit_;
        case controlId(SettingsControl::WatermarkText):
            return textList_;
        case controlId(SettingsControl::FontList):
            return fontList_;
        case controlId(SettingsControl::FontSizeList):
            return fontSize_;
        case controlId(SettingsControl::TextHorizontalOffset):
            return textHOffset_;
        case controlId(SettingsControl::TextVerticalOffset):
            return textVOffset_;
        case controlId(SettingsControl::TextRotation):
            return textRotation_;
        case controlId(SettingsControl::RatioText):
        case controlId(PanelControl::RatioText):
            return ratioEdit_;
        case controlId(SettingsControl::PicturePath):
            return pictureList_;
        case controlId(SettingsControl::PictureChooseButton):
            return chooseButton_;
        case controlId(SettingsControl::PictureHorizontalOffset):
            return picHOffset_;
        case controlId(SettingsControl::PictureVerticalOffset):
            return picVOffset_;
        case controlId(SettingsControl::PictureRotation):
            return picRotation_;
        case controlId(SettingsControl::DpiText):
            return dpiEdit_;
        case controlId(SettingsControl::SaveToFolderButton):
            // The save-to-folder id resolves to the radio button.
            return saveToRadio_;
        case controlId(SettingsControl::OutputFolderBrowseButton):
            return folderButton_;
        case controlId(PanelControl::ResizeBox):
            return resizeBox_;
        case controlId(PanelControl::ResampleBox):
            return resampleBox_;
        case controlId(PanelControl::TextPaddingLeftRight):
            return padLR_;
        case controlId(PanelControl::TextPaddingTopBottom):
            return padTB_;
    }
    return nullptr;
}

// ---------------------------------------------------------------- rules

void SettingsPanel::applyEnableRules() {
    // Sets every enabled state from the current ticks, indexes and unit, so it can run after any
    // change and in any order. A disabled parent disables its children whatever they are set to,
    // so the text, picture and border bodies override the settings inside them.
    const bool resize = resizeBox_->isChecked();
    // In percent mode resizeMode_ stays on index 2, as set by switchUnit, and cannot be changed.
    resizeMode_->setEnabled(resize && !percentMode_);
    dimension_->setEnabled(resize);
    sizeEdit_->setEnabled(resize);
    unitLabel_->setEnabled(resize);
    unitArrow_->setEnabled(resize);
    keepRatio_->setEnabled(resize);

    const bool quality = qualityBox_->isChecked();
    compressionArrow_->setEnabled(quality);
    qualitySlider_->setEnabled(quality);
    qualityLabel_->setEnabled(quality);
    limitRow_->setEnabled(quality);

    textBody_->setEnabled(textHeader_->isChecked());
    // Index 0 of an anchor disables its whole offset box, field and arrows together.
    textHOffset_->parentWidget()->setEnabled(textHAnchor_->currentIndex() != 0);
    textVOffset_->parentWidget()->setEnabled(textVAnchor_->currentIndex() != 0);
    const bool ratio = ratioBox_->isChecked();
    ratioSpin_->setEnabled(ratio);
    ratioType_->setEnabled(ratio);
    // A size taken from the ratio replaces the typed font size.
    fontSize_->setEnabled(!ratio);
    textSpacing_->setEnabled(textTiled_->isChecked());
    textSpacingLabel_->setEnabled(textTiled_->isChecked());

    pictureBody_->setEnabled(pictureHeader_->isChecked());
    picHOffset_->parentWidget()->setEnabled(picHAnchor_->currentIndex() != 0);
    picVOffset_->parentWidget()->setEnabled(picVAnchor_->currentIndex() != 0);
    picSpacing_->setEnabled(picTiled_->isChecked());
    picSpacingLabel_->setEnabled(picTiled_->isChecked());

    borderBody_->setEnabled(borderHeader_->isChecked());

    brightSlider_->setEnabled(brightBox_->isChecked());
    contrastSlider_->setEnabled(contrastBox_->isChecked());
    claritySlider_->setEnabled(clarityBox_->isChecked());
    const bool space = colourSpaceBox_->isChecked();
    fromList_->setEnabled(space);
    toList_->setEnabled(space);
    srgbBox_->setEnabled(space && toList_->currentIndex() != 0);
    dpiEdit_->setEnabled(dpiBox_->isChecked());
    resampleBox_->setEnabled(dpiBox_->isChecked());

    const bool toFolder = saveToRadio_->isChecked();
    folderEdit_->setEnabled(toFolder);
    folderButton_->setEnabled(toFolder);
    structureBox_->setEnabled(toFolder);
}

// For any anchor other than index 0, the offset field takes the focus with the cursor at the end,
// ready for typing.
void SettingsPanel::anchorChosen(QComboBox* anchor, QLineEdit* offset) {
    applyEnableRules();
    if (anchor->currentIndex() != 0) {
        offset->setFocus();
        offset->setCursorPosition(offset->text().size());
    }
    refreshPreviewFor(anchor);
}

QString SettingsPanel::resizeModeText() const {
    return resizeMode_->currentText();
}

void SettingsPanel::resizeTicked() {
    // Resize cannot be ticked while DPI and resample are both ticked. The tick is undone. The
    // panel scrolls down so the resample box, which the balloon points at, is in view. The message
    // blocks until it is dismissed, with the balloon still showing; then the balloon closes and
    // the panel scrolls back up. No refresh follows, since nothing changed.
    if (resizeBox_->isChecked() && dpiBox_->isChecked() && resampleBox_->isChecked()) {
        UserChannel& ch = *ctx_.channel;
        scrollTo(ScrollRequest::Bottom);
        resizeBox_->setChecked(false);
        ch.showBalloonHint(controlId(PanelControl::ResampleBox), "看这里", HintIcon::Warning,
                           "勾选了【重新采样】选项", false);
        ch.showMessage("勾选了【重新采样】选项后，不能同时再勾选这个选项。", "提示",
                       MessageIcon::Warning);
        ch.closeBalloonHints();
        scrollTo(ScrollRequest::Top);
        return;
    }
    applyEnableRules();
    refreshPreviewFor(resizeBox_);
}

void SettingsPanel::resampleTicked() {
    // The mirror of resizeTicked: resample cannot join a ticked resize. The resize mode's text
    // names the conflicting option in both the balloon and the message. Resample gates no other
    // widget, so the enable rules do not run.
    if (resampleBox_->isChecked() && resizeBox_->isChecked()) {
        UserChannel& ch = *ctx_.channel;
        const std::string mode = ss(resizeModeText());
        scrollTo(ScrollRequest::Top);
        resampleBox_->setChecked(false);
        ch.showBalloonHint(controlId(PanelControl::ResizeBox), "看这里", HintIcon::Warning,
                           "勾选了【" + mode + "】选项", false);
        ch.showMessage("勾选了【" + mode + "】选项后，不能同时再勾选这个选项。", "提示",
                       MessageIcon::Warning);
        ch.closeBalloonHints();
        scrollTo(ScrollRequest::Bottom);
        return;
    }
    refreshPreviewFor(resampleBox_);
}

void SettingsPanel::dpiTicked() {
    // The enable rules run first, so the resample box and DPI field follow the tick. If resize and
    // resample are both on, ticking DPI unticks resample after both balloons and the message.
    // Otherwise a ticked DPI puts the focus in its field with the text selected. A refresh follows
    // in either case.
    applyEnableRules();
    if (dpiBox_->isChecked() && resizeBox_->isChecked() && resampleBox_->isChecked()) {
        UserChannel& ch = *ctx_.channel;
        const std::string mode = ss(resizeModeText());
        ch.showBalloonHint(controlId(PanelControl::ResizeBox), "看这里", HintIcon::Warning,
                           "勾选了【" + mode + "】选项", false);
        ch.showBalloonHint(controlId(PanelControl::ResampleBox), "看这里", HintIcon::Warning,
                           "勾选了【重新采样】选项", false);
        ch.showMessage(
            "勾选了【" + mode +
                "】选项后，不能同时再勾选【重新采样】选项。\n\n【重新采样】选项将自动取消"
                "勾选。",
            "提示", MessageIcon::Warning);
        resampleBox_->setChecked(false);
        ch.closeBalloonHints();
    } else if (dpiBox_->isChecked()) {
        dpiEdit_->setFocus();
        dpiEdit_->selectAll();
    }
    refreshPreviewFor(dpiBox_);
}

void SettingsPanel::srgbTicked() {
    // Ticking needs the sRGB.icc file to be found; otherwise an error is shown and the tick is
    // undone. If there is a profile holder without an sRGB profile yet, loadSrgbProfile is called
    // here and its result kept in the holder. If that gives nothing, the tick is undone without a
    // refresh. Unticking only refreshes.
    if (srgbBox_->isChecked()) {
        if (!findIccProfile("sRGB.icc")) {
            ctx_.channel->showMessage("无法启用 sRGB.icc\n\n没有找到 sRGB.icc 配置文件。", "错误",
                                      MessageIcon::Error);
            srgbBox_->setChecked(false);
            return;
        }
        if (ctx_.profiles && !ctx_.profiles->srgb) {
            ctx_.profiles->srgb = loadSrgbProfile(*ctx_.channel);
            if (!ctx_.profiles->srgb) {
                srgbBox_->setChecked(false);
                return;
            }
        }
    }
    refreshPreviewFor(srgbBox_);
}

// A request for the current unit does nothing. Example: pixels "750" with resize mode 0, switched
// to percent. pixelText_ becomes "750", the field shows "100" (or the last percent shown),
// modeBeforePercent_ becomes 0 and the mode becomes 2. Switching back stores "100" in percentText_
// and restores "750" and mode 0. setFieldText moves the baselines, so leaving the field adds no
// second refresh.
void SettingsPanel::switchUnit(bool percent) {
    if (percent == percentMode_)
        return;
    if (percent) {
        pixelText_ = sizeEdit_->text();
        percentMode_ = true;
        unitLabel_->setText(QStringLiteral("百分比"));
        sizeEdit_->setMaxLength(6);
        setFieldText(sizeEdit_, percentText_.isEmpty() ? QStringLiteral("100") : percentText_);
        modeBeforePercent_ = resizeMode_->currentIndex();
        resizeMode_->setCurrentIndex(2);
        updateKeepRatioCaption();
    } else {
        percentText_ = sizeEdit_->text();
        percentMode_ = false;
        unitLabel_->setText(QStringLiteral("像素"));
        sizeEdit_->setMaxLength(4);
        setFieldText(sizeEdit_, pixelText_);
        if (modeBeforePercent_ != resizeMode_->currentIndex()) {
            resizeMode_->setCurrentIndex(modeBeforePercent_);
            updateKeepRatioCaption();
        }
    }
    applyEnableRules();
    sizeEdit_->setFocus();
    sizeEdit_->setCursorPosition(sizeEdit_->text().size());
    // Passing unitLabel_ as the changed widget puts this under refreshPreviewFor's size rule,
    // which skips an empty size.
    refreshPreviewFor(unitLabel_);
}

// Shows either the quality slider with its label or the file-size row, which share one place.
// sizeMode_ is what storeDirectFields writes. No preview is asked for here; openCompressionMenu
// asks for one.
void SettingsPanel::switchCompression(bool bySize) {
    sizeMode_ = bySize;
    qualitySlider_->setVisible(!bySize);
    qualityLabel_->setVisible(!bySize);
    limitRow_->setVisible(bySize);
}

// fillPanelMenu fills the entries; each is made checkable, and the one matching the current unit
// is ticked. exec blocks and returns nullptr when the menu is dismissed, in which case nothing
// changes.
void SettingsPanel::openUnitMenu() {
    QMenu menu(this);
    fillPanelMenu(&menu, PanelMenu::Unit);
    for (QAction* a : menu.actions()) {
        a->setCheckable(true);
        a->setChecked((a->data().toInt() == cmd::UnitPercent) == percentMode_);
    }
    QAction* chosen = menu.exec(unitLabel_->mapToGlobal(QPoint(0, unitLabel_->height())));
    if (chosen)
        switchUnit(chosen->data().toInt() == cmd::UnitPercent);
}

// Works like the unit menu, but chooses between compressing by quality and by file size.
void SettingsPanel::openCompressionMenu() {
    QMenu menu(this);
    fillPanelMenu(&menu, PanelMenu::Compression);
    for (QAction* a : menu.actions()) {
        a->setCheckable(true);
        a->setChecked((a->data().toInt() == cmd::CompressBySize) == sizeMode_);
    }
    QAction* chosen =
        menu.exec(compressionArrow_->mapToGlobal(QPoint(0, compressionArrow_->height())));
    if (chosen) {
        switchCompression(chosen->data().toInt() == cmd::CompressBySize);
        refreshPreviewFor(compressionArrow_);
    }
}

void SettingsPanel::openAngleMenu(QLineEdit* field, QToolButton*) {
    QMenu menu(this);
    fillPanelMenu(&menu, PanelMenu::Angle);
    for (QAction* a : menu.actions()) {
        // An entry's angle is its command minus AngleFirst, times 45, so AngleFirst + 2 gives 90.
        // The entry equal to the field's text is ticked.
        const int degrees = (a->data().toInt() - cmd::AngleFirst) * 45;
        a->setCheckable(true);
        a->setChecked(field->text() == QString::number(degrees));
    }
    QAction* chosen = menu.exec(field->mapToGlobal(QPoint(0, field->height())));
    if (chosen)
        chooseAngle(field, (chosen->data().toInt() - cmd::AngleFirst) * 45);
}

// setFieldText moves the baselines, so leaving the field later does not refresh a second time; the
// refresh here covers the change.
void SettingsPanel::chooseAngle(QLineEdit* field, int degrees) {
    setFieldText(field, QString::number(degrees));
    field->setFocus();
    field->selectAll();
    refreshPreviewFor(field);
}

void SettingsPanel::chooseColour(std::uint32_t& colour, QToolButton* swatch) {
    // QColorDialog keeps its custom colours for the whole process, so every
    // chooser of the panel shares them.
    QWidget* over = window();
    // The dialog is parented to the panel's window. colour is a member passed by reference and
    // changes only when a colour is chosen; an invalid result means the dialog was cancelled.
    const QColor chosen = QColorDialog::getColor(fromColorref(colour), over, QString(),
                                                 QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
        return;
    colour = toColorref(chosen);
    // The background is kept signed, separately from the colour passed in, so the chosen value is
    // copied over here.
    if (swatch == backgroundSwatch_)
        backgroundColour_ = std::int32_t(colour);
    paintSwatch(swatch, std::int32_t(colour));
    refreshPreviewFor(swatch);
}

void SettingsPanel::choosePicture() {
    // The dialog opens in the folder of the current path when that path names a file; otherwise it
    // opens in the remembered folder, if preferences exist.
    QString start;
    const QString current = pictureList_->currentText().trimmed();
    if (!current.isEmpty() && QFileInfo(current).isFile())
        start = QFileInfo(current).absolutePath();
    else if (ctx_.prefs)
        start = qs(ctx_.prefs->file_dlg_choose_logo);
    QFileDialog dialog(window(), QStringLiteral("选择水印图片"), start,
                       QStringLiteral("图片文件 (*.png *.jpg *.gif *.PNG *.JPG *.GIF)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // The folder is remembered before the check, so even a rejected file sets where the next
    // dialog opens.
    if (ctx_.prefs)
        ctx_.prefs->file_dlg_choose_logo = ss(QFileInfo(path).absolutePath());
    // A file that fails checkPictureFile leaves the path unchanged and moves the focus to the
    // choose button.
    if (!checkPictureFile(ss(path))) {
        ctx_.channel->showMessage("选择的水印图片格式不对，请重新选择", "提示", MessageIcon::Error);
        chooseButton_->setFocus();
        return;
    }
    // setEditText emits no activated, so the refresh is asked for here.
    pictureList_->setEditText(path);
    refreshPreviewFor(pictureList_);
}

// ---------------------------------------------------------------- output

void SettingsPanel::outputModeClicked(bool overwrite) {
    // saveToWasActive_ records that save-to was on before an overwrite click, so a click on an
    // overwrite button that is already ticked does nothing. Clicking save-to puts the remembered
    // folder back in the line.
    if (!overwrite) {
        saveToWasActive_ = true;
        folderEdit_->setText(outputFolder_);
        applyEnableRules();
        return;
    }
    if (!saveToWasActive_)
        return;
    // No question is asked when preferences ask for quiet overwriting (pic_save_mode 2 with the
    // no-alert flag at 1) or when windowShown reports false. Any answer other than Ok ticks
    // save-to again with setChecked, which emits no clicked, so this handler is not re-entered and
    // the folder line keeps its text.
    const bool quiet = ctx_.prefs && ctx_.prefs->pic_save_mode == 2 &&
                       ctx_.prefs->pic_save_select_overwrite_no_alert == 1;
    const bool shown = ctx_.windowShown ? ctx_.windowShown() : true;
    if (!quiet && shown) {
        const MessageAnswer answer = ctx_.channel->showMessage(
            "直接覆盖原图，有可能因参数设置错误造成无法挽回的损失。\n\n确定要覆盖原图吗？", "注意",
            MessageIcon::Question, MessageButtons::OkCancel);
        if (answer != MessageAnswer::Ok) {
            saveToRadio_->setChecked(true);
            return;
        }
    }
    // On Ok the line is emptied, but outputFolder_ keeps the folder for a later switch back.
    saveToWasActive_ = false;
    folderEdit_->clear();
    applyEnableRules();
}

// Opens at the folder on show and lists directories only. A cancel leaves everything as it was.
void SettingsPanel::chooseOutputFolder() {
    QFileDialog dialog(window(), QStringLiteral("图片处理后保存到："), folderEdit_->text());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    setOutputFolder(dialog.selectedFiles().first());
}

// Choosing a folder also switches to save-to mode if overwrite was on, without the question that
// outputModeClicked asks.
void SettingsPanel::setOutputFolder(const QString& folder) {
    outputFolder_ = folder;
    if (!saveToRadio_->isChecked()) {
        saveToRadio_->setChecked(true);
        saveToWasActive_ = true;
    }
    folderEdit_->setText(folder);
    applyEnableRules();
}

// The folder text is read as shown, which is empty while overwriting.
OutputForm SettingsPanel::outputForm() const {
    OutputForm f;
    f.saveToFolderTicked = saveToRadio_->isChecked();
    f.overwriteTicked = overwriteRadio_->isChecked();
    f.outputFolderText = ss(folderEdit_->text());
    f.keepStructureTicked = structureBox_->isChecked();
    return f;
}

OutputModeState SettingsPanel::outputModes() const {
    OutputModeState m;
    m.saveToFolder = saveToRadio_->isChecked();
    m.overwrite = overwriteRadio_->isChecked();
    m.folderFieldEnabled = folderEdit_->isEnabled();
    return m;
}

void SettingsPanel::applyOutputModes(const OutputModeState& modes) {
    // Clearing both buttons of an exclusive pair needs the group let go briefly.
    saveToRadio_->setAutoExclusive(false);
    overwriteRadio_->setAutoExclusive(false);
    saveToRadio_->setChecked(modes.saveToFolder);
    overwriteRadio_->setChecked(modes.overwrite);
    saveToRadio_->setAutoExclusive(true);
    overwriteRadio_->setAutoExclusive(true);
    // saveToWasActive_ follows the restored state, so the next overwrite click asks only if
    // save-to was restored as on. The folder field's enabled state is set last, so the stored
    // value wins over applyEnableRules.
    saveToWasActive_ = modes.saveToFolder;
    folderEdit_->setText(modes.overwrite ? QString() : outputFolder_);
    applyEnableRules();
    folderEdit_->setEnabled(modes.folderFieldEnabled);
}

void SettingsPanel::setStartEnabled(bool enabled) {
    startButton_->setEnabled(enabled);
}

// ---------------------------------------------------------------- typed fields

void SettingsPanel::registerField(QLineEdit* field, int kind) {
    // The field's current text becomes its rollback baseline. The filter catches the field's focus
    // events for fieldLeft and the baselines. textEdited comes only from typing, so text set by
    // code is never checked.
    fieldKinds_[field] = kind;
    lastValid_[field] = field->text();
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this, field] { fieldEdited(field); });
    // Enter refreshes only when the text differs from the focus baseline, then moves the baseline
    // so that leaving afterwards adds no second refresh. fieldLeft's checks do not run on Enter.
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        if (field->text() != focusText_.value(field)) {
            focusText_[field] = field->text();
            refreshPreviewFor(field, true);
        }
    });
}

// The watermark text, font size and picture path drop-downs are typed into as
// well as chosen from. Typing never adds an entry (the histories fill them);
// a typed change applies when the line is left, or on Enter where Enter
// applies. The text a line had when it gained the focus is its starting text.
void SettingsPanel::registerTypedList(QComboBox* list, bool enterApplies) {
    list->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* line = list->lineEdit();
    // typedLists_ lets eventFilter find the line that belongs to a watched drop-down.
    typedLists_[list] = line;
    focusText_[line] = line->text();
    // The drop-down holds the focus and hands focus events to its line
    // directly, so they are watched on the drop-down.
    list->installEventFilter(this);
    // A choice from the list applies at once. Enter on a text that matches an
    // entry also reaches here as a choice; the starting text makes it count once.
    connect(list, &QComboBox::activated, this, [this, list, line] {
        if (line->text() == focusText_.value(line))
            return;
        focusText_[line] = line->text();
        refreshPreviewFor(list);
    });
    connect(line, &QLineEdit::returnPressed, this, [this, list, line, enterApplies] {
        // The popup closes on Enter whether or not the text applies.
        list->hidePopup();
        if (!enterApplies || line->text() == focusText_.value(line))
            return;
        focusText_[line] = line->text();
        refreshPreviewFor(list, true);
    });
}

// Empty text is let through while typing; fieldLeft deals with it. reporting_ prevents re-entry
// while a rollback and its message are under way.
void SettingsPanel::fieldEdited(QLineEdit* field) {
    const QString text = field->text();
    if (text.isEmpty() || reporting_)
        return;
    const int kind = fieldKinds_.value(field, -1);
    bool valid = true;
    std::string title = "提示";
    std::string hint;
    std::string message;
    // Index 1 of an anchor is the near side (left or top); any other index is the far side.
    auto side = [](QComboBox* anchor, const char* near, const char* far) {
        return anchor->currentIndex() == 1 ? std::string(near) : std::string(far);
    };
    const std::string dimension = dimension_->currentIndex() == 0 ? "图片宽" : "图片高";
    // Size and limit fields get a balloon hint, offsets and paddings get a message box, and
    // rotation gets neither. Any other kind, ratio and DPI included, is kept as typed.
    switch (kind) {
        case SizeField:
            if (percentMode_) {
                valid = validPercentText(text);
                hint = dimension + "的取值范围: 1.0 - 999.9 (百分比)";
            } else {
                valid = allDigits(text);
                hint = dimension + "必须为整数,取值范围: 1 - 9999 (像素)";
            }
            break;
        case LimitField:
            valid = allDigits(text);
            hint = "必须为整数,取值范围: 1 - 99999";
            break;
        case TextHOffsetField:
            valid = allDigits(text);
            message = "文字水印的" + side(textHAnchor_, "左边距", "右边距") +
                      "必须为整数,取值范围: 0 - 999";
            break;
        case TextVOffsetField:
            valid = allDigits(text);
            message = "文字水印的" + side(textVAnchor_, "上边距", "下边距") +
                      "必须为整数,取值范围: 0 - 999";
            break;
        case PicHOffsetField:
            valid = allDigits(text);
            message = "图片水印的" + side(picHAnchor_, "左边距", "右边距") +
                      "必须为整数,取值范围: 0 - 999";
            break;
        case PicVOffsetField:
            valid = allDigits(text);
            message = "图片水印的" + side(picVAnchor_, "上边距", "下边距") +
                      "必须为整数,取值范围: 0 - 999";
            break;
        case PadLRField:
            valid = allDigits(text);
            message = "文字水印的左右填充必须为整数,取值范围: 0 - 99";
            break;
        case PadTBField:
            valid = allDigits(text);
            message = "文字水印的上下填充必须为整数,取值范围: 0 - 99";
            break;
        case RotationField:
            valid = allDigits(text);
            break;
        default:
            break;
    }
    // A valid text becomes the new rollback point, so typing "7", "75", "75a" rolls back to "75".
    if (valid) {
        lastValid_[field] = text;
        return;
    }
    // reporting_ holds while the text is put back and the hint or modal message is up, so
    // focus-out events that arrive meanwhile skip both fieldLeft and this handler. The cursor then
    // moves to the end and the focus returns to the field.
    reporting_ = true;
    field->setText(lastValid_.value(field));
    field->setCursorPosition(field->text().size());
    if (!hint.empty()) {
        // The balloon points at the size field for a size hint and at the limit field otherwise.
        ctx_.channel->showBalloonHint(kind == SizeField ? controlId(SettingsControl::SizeText)
                                                        : controlId(PanelControl::SizeLimitText),
                                      title, HintIcon::Warning, hint, false);
    } else if (!message.empty()) {
        ctx_.channel->showMessage(message, "提示", MessageIcon::Error);
    }
    field->setFocus();
    reporting_ = false;
}

// Runs on focus-out, and judges emptiness on trimmed text. A field that must not stay empty keeps
// the focus through a zero-delay timer, because the focus is still moving when this runs; such a
// field then returns without a refresh.
void SettingsPanel::fieldLeft(QLineEdit* field) {
    const int kind = fieldKinds_.value(field, -1);
    const QString text = field->text().trimmed();
    const bool shown = ctx_.windowShown ? ctx_.windowShown() : true;
    auto keepFocus = [field] { QTimer::singleShot(0, field, [field] { field->setFocus(); }); };
    switch (kind) {
        case SizeField:
            // The size field insists on a value only while windowShown reports true and the field
            // is enabled. The limit field insists only while it is visible (compression by size)
            // and enabled.
            if (text.isEmpty() && shown && field->isEnabled()) {
                ctx_.channel->showBalloonHint(controlId(SettingsControl::SizeText), "请输入",
                                              HintIcon::Warning, "此项不能为空", false);
                keepFocus();
                return;
            }
            break;
        case LimitField:
            if (text.isEmpty() && field->isVisible() && field->isEnabled()) {
                ctx_.channel->showBalloonHint(controlId(PanelControl::SizeLimitText), "请输入",
                                              HintIcon::Warning, "此项不能为空", false);
                keepFocus();
                return;
            }
            break;
        case TextHOffsetField:
        case TextVOffsetField:
        case PicHOffsetField:
        case PicVOffsetField:
        case PadLRField:
        case PadTBField:
        case RotationField:
            // Offsets, paddings and rotation fall back to "0" when left empty.
            if (text.isEmpty())
                setFieldText(field, QStringLiteral("0"));
            break;
        case RatioField:
            // The ratio is checked only while it is enabled. Empty or zero text ("0", "00") keeps
            // the focus and shows a balloon.
            if (!field->isEnabled())
                break;
            if (text.isEmpty()) {
                ctx_.channel->showBalloonHint(controlId(PanelControl::RatioText), "请输入",
                                              HintIcon::Warning, "此项不能为空", false);
                keepFocus();
                return;
            }
            if (text.toInt() == 0) {
                ctx_.channel->showBalloonHint(controlId(PanelControl::RatioText), "请重新输入",
                                              HintIcon::Warning, "此项不能为 0", false);
                keepFocus();
                return;
            }
            break;
        default:
            break;
    }
    // Text that passes the checks refreshes the preview only if it differs from the text at
    // focus-in, and the baseline moves with it.
    if (field->text() != focusText_.value(field)) {
        focusText_[field] = field->text();
        refreshPreviewFor(field);
    }
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    // The wheel belongs to the panel over the viewport, or over a list or slider that does not
    // have the focus.
    const bool wheelForPanel =
        area_ && (watched == area_->viewport() ||
                  ((qobject_cast<QComboBox*>(watched) || qobject_cast<QSlider*>(watched)) &&
                   !static_cast<QWidget*>(watched)->hasFocus()));
    if (area_ && event->type() == QEvent::Wheel && wheelForPanel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = area_->verticalScrollBar();
        // angleDelta is in eighths of a degree, 120 per notch, so one notch up (+120) moves the
        // bar up by kWheelStep. The event is consumed, so the widget under the pointer does not
        // change its value.
        const int notches = wheel->angleDelta().y() / 120;
        bar->setValue(bar->value() - notches * kWheelStep);
        return true;
    }
    // A press on the unit label opens the unit menu when the label is enabled, and is consumed
    // either way.
    if (watched == unitLabel_ && event->type() == QEvent::MouseButtonPress) {
        if (unitLabel_->isEnabled())
            openUnitMenu();
        return true;
    }
    if (auto* list = qobject_cast<QComboBox*>(watched); list && typedLists_.contains(list)) {
        QLineEdit* line = typedLists_.value(list);
        // Focus-in sets the line's baseline. A focus-out caused by the drop-down's own popup is
        // not treated as leaving: the line keeps its baseline, and a change applies when the focus
        // really goes or through activated.
        if (event->type() == QEvent::FocusIn) {
            focusText_[line] = line->text();
        } else if (event->type() == QEvent::FocusOut && !reporting_ &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                   line->text() != focusText_.value(line)) {
            focusText_[line] = line->text();
            refreshPreviewFor(list);
        }
    }
    if (auto* field = qobject_cast<QLineEdit*>(watched); field && fieldKinds_.contains(field)) {
        // Focus-in sets both baselines: the text to compare with on leaving and the text to roll
        // back to.
        if (event->type() == QEvent::FocusIn) {
            focusText_[field] = field->text();
            lastValid_[field] = field->text();
        } else if (event->type() == QEvent::FocusOut && !reporting_) {
            fieldLeft(field);
        }
    }
    // Events not consumed above go on to their widgets.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- preview

void SettingsPanel::refreshPreviewFor(QWidget* changed, bool onEnter) {
    // Block 2 changes only show with a text, block 3's with a picture; the
    // picture's offsets and turn show regardless when left, but on Enter only
    // with a picture.
    const bool hasText = !textList_->currentText().trimmed().isEmpty();
    const bool hasPicture = !pictureList_->currentText().trimmed().isEmpty();
    // The checks run in this order, so picture fields are matched before the broader text-body
    // test. Changes to quality, border and the other settings match no branch and always emit.
    // Example: leaving a text offset while the watermark text is empty asks for nothing.
    if (changed == picHOffset_ || changed == picVOffset_ || changed == picRotation_) {
        if (onEnter && !hasPicture)
            return;
    } else if (changed == pictureList_ || changed == picOpacity_ || changed == picSpacing_ ||
               changed == picTiled_ || changed == pictureHeader_) {
        if (!hasPicture)
            return;
    } else if (textBody_->isAncestorOf(changed) || changed == textHeader_) {
        if (!hasText)
            return;
    } else if (changed == sizeEdit_ || changed == resizeBox_ || changed == resizeMode_ ||
               changed == dimension_ || changed == keepRatio_ || changed == unitLabel_) {
        // The size group skips an empty size, just as the DPI group below skips an empty DPI.
        if (sizeEdit_->text().trimmed().isEmpty())
            return;
    } else if (changed == dpiEdit_ || changed == dpiBox_ || changed == resampleBox_) {
        if (dpiEdit_->text().trimmed().isEmpty())
            return;
    }
    emit previewRefreshRequested();
}

// ---------------------------------------------------------------- F1 help

void SettingsPanel::fillHelp() {
    // Registers help texts per widget in ctx_.help. both() puts the same text on an editable list
    // and on its line. Offsets are registered on the box that holds their field and arrows.
    HelpTable& h = *ctx_.help;
    auto both = [&h](QComboBox* box, const QString& text) {
        h.set(box, text);
        if (box->lineEdit())
            h.set(box->lineEdit(), text);
    };
    const QString resizeModes = QStringLiteral(
        "选择对图片尺寸(宽与高)进行缩放。\n\n【图片缩小】：\n当原图尺寸大于设置的值时，会将原图的尺"
        "寸缩小到设置\n的值。如果原图尺寸小于设置的值时,"
        "图片尺寸保持不变。\n\n【图片放大】：\n当原图"
        "尺寸小于设置的值时，会将原图的尺寸放大到设置\n的值。如果原图尺寸大于设置的值时,"
        "图片尺寸保持"
        "不变。\n\n【图片缩放】：\n当原图尺寸小于设置的值时，会将原图的尺寸放大到设置\n的值。如果原"
        "图"
        "尺寸大于设置的值时,会将原图的尺寸缩小\n到设置的值。");
    h.set(resizeBox_, QStringLiteral("勾选此项后，按下面的设置调整图片的尺寸(宽与高)。"));
    h.set(resizeMode_, resizeModes);
    h.set(dimension_, QStringLiteral("选择按图片的宽度还是高度来调整图片尺寸。"));
    h.set(sizeEdit_, QStringLiteral("设置调整后的图片宽度或高度。\n\n像素：1 - 9999\n百分比：1 - "
                                    "999.99"));
    h.set(unitLabel_, QStringLiteral("图片尺寸的单位，点击可选择【像素】或【百分比】。"));
    h.set(unitArrow_, QStringLiteral("点击选择图片尺寸的单位：【像素】或【百分比】。"));
    h.set(keepRatio_,
          QStringLiteral("勾选此项后，图片的另一边按原图的比例随之缩放，\n图片不会变形。"));
    h.set(qualityBox_, QStringLiteral("勾选此项后，按设置的质量或文件大小压缩图片。"));
    h.set(compressionArrow_,
          QStringLiteral("点击选择压缩方式：\n按图片质量压缩，或按压缩后的文件大小最大值压缩。"));
    h.set(qualitySlider_,
          QStringLiteral("拖动滑块调整图片压缩后的质量。\n\n图片质量高，图片清晰度就高，图片"
                         "占用空间会大一些。\n反之，图片质量低一些，图片清晰度就低一些，但图"
                         "片占\n用的空间小，可以节省图片存储空间。\n\n可以从图片清晰度和图片"
                         "占用的空间之间寻找一个平衡点\n，图片质量建议设置： 80 至 95。"));
    h.set(maxSizeEdit_,
          QStringLiteral("设置图片压缩后生成的文件大小最大值，这只是一个预期\n值，软件无法保证"
                         "图片经过压缩后生成的文件大小一定会\n是这个值，只会尽可能得接近这个值"
                         "。\n\n例如：设置文件大小【最大值】为 1KB，对于一张大尺寸\n的图片进行"
                         "最大程度压缩后生成的文件大小还是会大于1KB\n\n因此，这个值不能随意的去"
                         "设置，需要参考图片的尺寸。"));

    h.set(textHeader_, QStringLiteral("勾选此项后，在图片上添加文字水印。"));
    both(textList_, QStringLiteral("输入水印文字，或从下拉列表中选择用过的文字。"));
    h.set(bold_, QStringLiteral("设置文字样式是否使用粗体。\n\n注意：不是所有的字体都支持粗体样式，"
                                "当选中的字体不\n支持粗体样式时，该按钮将隐藏。"));
    h.set(italic_, QStringLiteral("设置文字样式是否使用斜体。\n\n注意：不是所有的字体都支持斜体样式"
                                  "，当选中的字体不\n支持斜体样式时，该按钮将隐藏。"));
    h.set(underline_, QStringLiteral("给水印文字加下划线。\n\n下划线与删除线不能同时使用。"));
    h.set(strike_, QStringLiteral("给水印文字加删除线。\n\n下划线与删除线不能同时使用。"));
    const QString hAnchor =
        QStringLiteral("选择水印在水平方向上的位置：水平距中、左边距或右边距。");
    const QString vAnchor =
        QStringLiteral("选择水印在垂直方向上的位置：垂直距中、上边距或下边距。");
    const QString offset = QStringLiteral("水印与图片边缘的距离，单位：像素，值范围：0 - 999");
    h.set(textHAnchor_, hAnchor);
    h.set(textVAnchor_, vAnchor);
    h.set(textHOffset_->parentWidget(), offset);
    h.set(textVOffset_->parentWidget(), offset);
    const QString rotation = QStringLiteral("设置水印按顺时针方向旋转的角度，值范围：0 - 999");
    h.set(textRotation_, rotation);
    h.set(textOpacity_,
          QStringLiteral("拖动滑块设置文字水印的透明度。\n\n0：完全透明   100：不透明"));
    h.set(ratioBox_, QStringLiteral("勾选此项后，文字大小按图片的高或宽的比例自动计算。"));
    h.set(ratioSpin_, QStringLiteral("文字大小占图片高或宽的百分比，值范围：1 - 99"));
    h.set(ratioType_, QStringLiteral("选择文字大小按图片的高还是宽计算。"));
    h.set(textTiled_, QStringLiteral("勾选此项后，文字水印铺满整张图片。"));
    h.set(textSpacing_, QStringLiteral("平铺时水印之间的距离，单位：像素。"));
    h.set(backgroundSwatch_, QStringLiteral("点击选择文字水印的背景色。"));
    h.set(textColourSwatch_, QStringLiteral("点击选择水印文字的颜色。"));
    h.set(textBorderSwatch_, QStringLiteral("点击选择文字水印边框的颜色。"));
    h.set(clearBackground_, QStringLiteral("清除文字水印的背景色。"));
    h.set(textBorderSize_, QStringLiteral("设置【文字水印】边框的粗细，0：无边框。"));
    h.set(cornerRadius_,
          QStringLiteral("设置【文字水印】的【边界角的半径】。\n\n0：直角，其他值为圆角。"));
    h.set(padLR_,
          QStringLiteral("设置【文字水印】的左右填充，值范围：0 - 99\n\n提示：当设置了背景色"
                         "或边框颜色后该选项才有意义。"));
    h.set(padTB_,
          QStringLiteral("设置【文字水印】的上下填充，值范围：0 - 99\n\n提示：当设置了背景色"
                         "或边框颜色后该选项才有意义。"));

    h.set(pictureHeader_, QStringLiteral("勾选此项后，在图片上添加图片水印。"));
    both(pictureList_, QStringLiteral("水印图片的路径，可从下拉列表中选择用过的图片。"));
    h.set(chooseButton_, QStringLiteral("点击选择一张水印图片(PNG、JPG、GIF)。"));
    h.set(picHAnchor_, hAnchor);
    h.set(picVAnchor_, vAnchor);
    h.set(picHOffset_->parentWidget(), offset);
    h.set(picVOffset_->parentWidget(), offset);
    h.set(picRotation_, rotation);
    h.set(picOpacity_,
          QStringLiteral("拖动滑块设置图片水印的透明度。\n\n0：完全透明   100：不透明"));
    h.set(picTiled_, QStringLiteral("勾选此项后，图片水印铺满整张图片。"));
    h.set(picSpacing_, QStringLiteral("平铺时水印之间的距离，单位：像素。"));

    h.set(borderHeader_, QStringLiteral("勾选此项后，给图片添加边框。"));
    h.set(borderLocation_,
          QStringLiteral("外部：将边框添加到图片的外围，图片尺寸会变大一些。 \n\n内部"
                         "：将边框添加到图片的内侧，图片尺寸不会改变。"));
    h.set(borderSize_, QStringLiteral("拖动滑块设置边框的宽度，单位：像素。"));
    h.set(borderColourSwatch_, QStringLiteral("点击选择边框的颜色。"));
    h.set(borderPadding_, QStringLiteral("拖动滑块设置边框与图片之间的填充，单位：像素。"));

    h.set(brightBox_, QStringLiteral("勾选此项后，调整图片的亮度。"));
    h.set(brightSlider_, QStringLiteral("拖动滑块调整图片的亮度，值范围：-100 - 100"));
    h.set(contrastBox_, QStringLiteral("勾选此项后，调整图片的对比度。"));
    h.set(contrastSlider_, QStringLiteral("拖动滑块调整图片的对比度，值范围：-100 - 100"));
    h.set(clarityBox_, QStringLiteral("勾选此项后，调整图片的清晰度。"));
    h.set(claritySlider_, QStringLiteral("拖动滑块调整图片的清晰度，值范围：-100 - 100"));
    h.set(bwBox_, QStringLiteral("勾选此项后，将彩色图片转换成黑白图片。"));
    h.set(exifBox_, QStringLiteral("勾选此项后，去除图片中的Exif信息(拍照日期,相机型号等)。"));
    h.set(colourSpaceBox_, QStringLiteral("勾选此项后，转换图片的颜色空间。"));
    h.set(fromList_, QStringLiteral("选择需要转换的图片的颜色空间。"));
    h.set(toList_, QStringLiteral("选择转换后的颜色空间。"));
    h.set(srgbBox_, QStringLiteral("转换成sRGB颜色空间时，是否使用 sRGB.icc 配置文件"));
    h.set(dpiBox_, QStringLiteral("勾选此项后，设置图片的分辨率(DPI)。"));
    h.set(dpiEdit_, QStringLiteral("图片分辨率(DPI)值范围：1 - 65535，单位：像素/英寸"));
    h.set(resampleBox_,
          QStringLiteral("如果需要按当前设置的分辨率对图片进行重新采样，请勾\n选此项。\n\n提示："
                         "勾选此项后，如果设置的新分辨率与图片原分辨率\n不同时，会对图片尺寸(宽"
                         "与高)进行缩放。"));

    h.set(saveToRadio_,
          QStringLiteral("如果需要将处理后的图片另存到一个文件夹，请选此项。\n\n保存到目标文件夹"
                         "时，如果遇到文件名重名情况，将按：\n文件名[数字编号+].jpg 这样的格式"
                         "保存。\n\n注意：处理后的图片将采用JPG格式保存。"));
    h.set(overwriteRadio_,
          QStringLiteral("如果需要将处理后的图片直接覆盖原图，请选此项。\n\n注意：处"
                         "理后的图片将采用JPG格式保存。"));
    h.set(folderEdit_, QStringLiteral("处理后的图片保存到这个文件夹。"));
    h.set(folderButton_, QStringLiteral("点击选择处理后的图片保存到哪个文件夹。"));
    h.set(structureBox_,
          QStringLiteral("当您拖动一个包含子文件夹的文件夹到软件中进行处理，\n如果需要按原来的"
                         "文件夹结构保存图片，请钩选此项。"));
}

}  // namespace rz
