/*
 * Drives SettingsPanel through its real widgets: typing into fields, leaving them, typed
 * drop-downs, the pixel/percent switch, options that exclude each other, showing records,
 * collecting them back, wheel scrolling and accessible names. The Panel fixture builds and shows a
 * panel over a recording channel, a help table, preferences and a small font catalogue. Each test
 * calls showSettings before acting. seen turns the channel's hint, message and close-hints events
 * into one string each, so a test compares plain lists of what the user was told. everyOption
 * switches every option on with values away from the defaults, and PassingServices answers yes to
 * every check collect makes through it.
 */
#include "shell/settings_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <fstream>

#include "shell/help_popup.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;

// Two families, one with both weights; 宋体 is not among them.
std::shared_ptr<const FontCatalogue> smallCatalogue() {
    // Heavy family 黑体 gets faces at weights 400 and 700, and Sans gets one face. Only 黑体 is marked
    // Chinese, and finish is called after every face is added.
    auto c = std::make_shared<FontCatalogue>();
    c->addFace({"黑体", "/fonts/hei.ttf", 400, false});
    c->addFace({"黑体", "/fonts/hei-bold.ttf", 700, false});
    c->addFace({"Sans", "/fonts/sans.ttf", 400, false});
    c->addChineseFamily("黑体");
    c->finish();
    return c;
}

// Services that let every check pass.
class PassingServices final : public CollectServices {
public:
    // Every check passes, no overlay or catalogue is returned, and the DPI is fixed at 96, so
    // these services refuse nothing.
    bool fontSupportsChinese(const std::string&) override { return true; }
    bool fontIsUsable(const std::string&) override { return true; }
    std::shared_ptr<MagickWand> renderTextOverlay(ProcessingSettings&) override { return nullptr; }
    std::optional<PreparedText> measureTextForRatio(ProcessingSettings&) override {
        return PreparedText{};
    }
    bool checkPictureFile(const std::string&) override { return true; }
    bool preparePictureOverlay(const std::string&, int, int,
                               std::shared_ptr<MagickWand>&) override {
        return true;
    }
    std::shared_ptr<const FontCatalogue> fonts() const override { return nullptr; }
    int screenDpi() const override { return 96; }
};

// What the user saw, one line per event.
std::vector<std::string> seen(const test::RecordingChannel& channel) {
    std::vector<std::string> out;
    for (const auto& e : channel.events()) {
        // Kinds other than hint, message and close-hints are dropped, so they never appear in the
        // compared lists.
        switch (e.kind) {
            case Kind::Hint:
                // A hint keeps its control id, so a test can tell which field was pointed at.
                out.push_back("hint " + std::to_string(e.control) + " [" + e.caption + "] " +
                              e.text);
                break;
            case Kind::Message:
                out.push_back("message [" + e.caption + "] " + e.text);
                break;
            case Kind::CloseHints:
                out.push_back("close hints");
                break;
            default:
                break;
        }
    }
    return out;
}

std::string hintAt(ControlId id, const std::string& title, const std::string& text) {
    // Builds the same string seen makes for a hint, so expected lists can name the control, title
    // and text.
    return "hint " + std::to_string(id) + " [" + title + "] " + text;
}

// A record with every option on and away from its default.
ProcessingSettings everyOption(const std::string& picture) {
    // Starting from the parsed default text keeps every field not set below at its default.
    ProcessingSettings s = parseSettingsText(defaultSettingsText());
    s.bSize = 1;
    s.zoomType = 2;
    s.sizeType = 1;
    s.zoomUnit = 1;
    s.sizeValue = 640;
    s.fSizeValue = 12.5f;
    s.bZoomSameScale = 0;
    s.bQuanlity = 1;
    s.quanlity = 77;
    s.qualityMode = 1;
    s.maxFileSize = 300;
    s.bSYText = 1;
    s.sy_text = "水印";
    s.sy_text_rotate = 90;
    s.sy_text_opacity = 60;
    s.sy_text_w_direction = 1;
    s.sy_text_w_value = 20;
    s.sy_text_h_direction = 1;
    s.sy_text_h_value = 30;
    s.sy_text_fontName = "Sans";
    s.sy_text_fontSize = 36;
    s.sy_text_isItalic = 0;
    s.sy_text_isUnderlineDecoration = 1;
    s.sy_text_rgbColors = 0x0000ff;
    // The HTML colour is derived from the same value as the RGB colour, so the two agree in the
    // saved text.
    s.sy_text_htmlColor = colorToHtml(0x0000ff);
    s.sy_text_background_color = 0x00ff00;
    s.sy_text_border_color = 0xff0000;
    s.sy_text_border_size = 3;
    s.sy_text_border_corner_radius = 45;
    s.sy_text_padding_left_right = 7;
    s.sy_text_padding_top_bottom = 8;
    s.bTextSizeScale = 1;
    s.nTextSizeScaleValue = 8;
    s.nTextSizeScaleType = 1;
    s.bTiled = 1;
    s.nTiledSpacing = 40;
    s.bSYImage = 1;
    s.sy_image = picture;
    s.sy_image_w_direction = 1;
    s.sy_image_w_value = 5;
    s.sy_image_h_direction = 0;
    s.sy_image_h_value = 16;
    s.sy_image_rotate = 180;
    s.sy_image_opacity = 50;
    s.sy_image_tiled = 1;
    s.sy_image_tiled_spacing = 12;
    s.bBorder = 1;
    s.border_location = 1;
    s.border_size = 5;
    s.border_color = 0x123456;
    s.border_padding = 2;
    s.bLight = 1;
    s.lightValue = 10;
    s.bContrast = 1;
    s.contrastValue = -20;
    s.bClearly = 1;
    s.clearlyValue = 30;
    s.bConvertBlackToWhite = 1;
    s.bRemovePhotoOtherInfo = 1;
    s.bColorspaceTo = 1;
    s.fromColorspace = 3;
    s.toColorspace = 1;
    s.bUseSRGB_ICC = 0;
    s.bDpi = 1;
    s.dpi = 300;
    s.bDpiResample = 0;
    return s;
}

class Panel : public ::testing::Test {
protected:
    // Every test starts with a new, shown panel; windowShown always answers true.
    Panel() {
        SettingsPanel::Context c;
        c.channel = &channel;
        c.help = &help;
        c.fonts = smallCatalogue();
        c.prefs = &prefs;
        c.windowShown = [] { return true; };
        panel = std::make_unique<SettingsPanel>(c);
        panel->show();
    }

    test::TempFolder folder;
    test::RecordingChannel channel;
    HelpTable help;
    AppPreferences prefs;
    // Declared last, so it is destroyed first, before the channel, help table and preferences it
    // points to.
    std::unique_ptr<SettingsPanel> panel;
};

// Every typed field with the texts a user may type: what stays in the field and
// what the user is told.
TEST_F(Panel, TypedTextIsCheckedPerFieldAndALastValidTextComesBack) {
    struct Case {
        const char* name;
        std::function<void(SettingsPanel&)> setup;
        // A pointer to a SettingsPanel getter, called on the fixture's panel for each case.
        QLineEdit* (SettingsPanel::*field)() const;
        const char* typed;
        const char* stays;
        std::vector<std::string> told;
    };
    const ControlId size = controlId(SettingsControl::SizeText);
    const ControlId limit = controlId(PanelControl::SizeLimitText);
    auto none = [](SettingsPanel&) {};
    // switchUnit(true) moves the size field to percent, and index 1 of the dimension list picks
    // its second entry.
    auto percent = [](SettingsPanel& p) { p.switchUnit(true); };
    auto height = [](SettingsPanel& p) { p.dimensionList()->setCurrentIndex(1); };
    // Makes a setup that picks the given entry of the text's horizontal anchor list, so one margin
    // field can be checked as left or right.
    auto anchor = [](int index) {
        return [index](SettingsPanel& p) { p.textHAnchorList()->setCurrentIndex(index); };
    };
    // Traced cases: "12a" in the pixel field keeps "12" and raises one hint. "x" typed over the
    // selected "640" is refused at once, so "640" comes back. In percent, "12.345" stops at
    // "12.34", and "1000" stops at "100" because 1000 is above 999.9. The size limit lets "0" pass
    // here.
    const Case cases[] = {
        {"pixel size takes digits", none, &SettingsPanel::sizeEdit, "1280", "1280", {}},
        {"pixel size refuses a letter",
         none,
         &SettingsPanel::sizeEdit,
         "12a",
         "12",
         {hintAt(size, "提示", "图片宽必须为整数,取值范围: 1 - 9999 (像素)")}},
        {"the first refused character brings back the shown text",
         height,
         &SettingsPanel::sizeEdit,
         "x",
         "640",
         {hintAt(size, "提示", "图片高必须为整数,取值范围: 1 - 9999 (像素)")}},
        {"percent takes two decimals", percent, &SettingsPanel::sizeEdit, "12.5", "12.5", {}},
        {"percent refuses a third decimal",
         percent,
         &SettingsPanel::sizeEdit,
         "12.345",
         "12.34",
         {hintAt(size, "提示", "图片宽的取值范围: 1.0 - 999.9 (百分比)")}},
        {"percent refuses 1000",
         percent,
         &SettingsPanel::sizeEdit,
         "1000",
         "100",
         {hintAt(size, "提示", "图片宽的取值范围: 1.0 - 999.9 (百分比)")}},
        {"size limit refuses a letter",
         none,
         &SettingsPanel::maxSizeEdit,
         "5b",
         "5",
         {hintAt(limit, "提示", "必须为整数,取值范围: 1 - 99999")}},
        {"size limit lets 0 pass for collection to refuse",
         none,
         &SettingsPanel::maxSizeEdit,
         "0",
         "0",
         {}},
        {"left text margin",
         anchor(1),
         &SettingsPanel::textHOffset,
         "12a",
         "12",
         {"message [提示] 文字水印的左边距必须为整数,取值范围: 0 - 999"}},
        {"right text margin",
         anchor(2),
         &SettingsPanel::textHOffset,
         "7-",
         "7",
         {"message [提示] 文字水印的右边距必须为整数,取值范围: 0 - 999"}},
        {"top text margin",
         none,
         &SettingsPanel::textVOffset,
         "9x",
         "9",
         {"message [提示] 文字水印的上边距必须为整数,取值范围: 0 - 999"}},
        {"left picture margin",
         none,
         &SettingsPanel::pictureHOffset,
         "3 ",
         "3",
         {"message [提示] 图片水印的左边距必须为整数,取值范围: 0 - 999"}},
        {"bottom picture margin",
         none,
         &SettingsPanel::pictureVOffset,
         "4z",
         "4",
         {"message [提示] 图片水印的下边距必须为整数,取值范围: 0 - 999"}},
        {"left-right padding",
         none,
         &SettingsPanel::paddingLeftRight,
         "7.",
         "7",
         {"message [提示] 文字水印的左右填充必须为整数,取值范围: 0 - 99"}},
        {"top-bottom padding",
         none,
         &SettingsPanel::paddingTopBottom,
         "x",
         "8",
         {"message [提示] 文字水印的上下填充必须为整数,取值范围: 0 - 99"}},
        {"a turn quietly keeps its digits", none, &SettingsPanel::textRotation, "4a", "4", {}},
        {"resolution is not checked while typed", none, &SettingsPanel::dpiEdit, "3a", "3a", {}},
    };
    const ProcessingSettings all = everyOption("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessingSettings s = all;
        // Each case shows 640 pixels on the first dimension entry, so the text that comes back is
        // known. The picture's vertical direction is moved off 0 so its offset field is enabled
        // for the check below.
        s.zoomUnit = 0;
        s.sizeValue = 640;
        s.sizeType = 0;
        s.sy_image_h_direction = 2;
        panel->showSettings(s);
        c.setup(*panel);
        // Cleared after setup, so hints raised by showing or by the setup are left out of the
        // comparison.
        channel.clear();
        QLineEdit* field = ((*panel).*(c.field))();
        ASSERT_TRUE(field->isEnabled());
        // With all text selected, the typed keys replace it, so stays is the whole field text.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text().toStdString(), c.stays);
        EXPECT_EQ(seen(channel), c.told);
    }
}

TEST_F(Panel, LeavingAFieldFillsOrAsksByItsRule) {
    panel->showSettings(everyOption(""));
    struct Case {
        QLineEdit* field;
        const char* stays;
        std::vector<std::string> told;
    };
    // Left empty: padding, rotation and the picture offset fill with 0. Size, size limit and ratio
    // stay empty and raise a hint. Resolution stays empty with no hint.
    const Case cases[] = {
        {panel->paddingLeftRight(), "0", {}},
        {panel->textRotation(), "0", {}},
        {panel->pictureHOffset(), "0", {}},
        {panel->sizeEdit(),
         "",
         {hintAt(controlId(SettingsControl::SizeText), "请输入", "此项不能为空")}},
        {panel->maxSizeEdit(),
         "",
         {hintAt(controlId(PanelControl::SizeLimitText), "请输入", "此项不能为空")}},
        {panel->ratioEdit(),
         "",
         {hintAt(controlId(PanelControl::RatioText), "请输入", "此项不能为空")}},
        {panel->dpiEdit(), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->accessibleName().toStdString());
        channel.clear();
        c.field->clear();
        panel->fieldLeft(c.field);
        EXPECT_EQ(c.field->text().toStdString(), c.stays);
        EXPECT_EQ(seen(channel), c.told);
    }
    channel.clear();
    // A ratio of 0 is refused with a different hint from an empty ratio.
    panel->ratioEdit()->setText("0");
    panel->fieldLeft(panel->ratioEdit());
    EXPECT_EQ(seen(channel), std::vector<std::string>{hintAt(controlId(PanelControl::RatioText),
                                                             "请重新输入", "此项不能为 0")});
}

// The typed drop-downs: Enter never adds what was typed to the list; it applies
// a changed text (the preview refreshes once) in the text and size lists only,
// and leaving any of them with a changed text applies it.
TEST_F(Panel, TypedDropDownsApplyOnEnterOrLeavingWithoutAddingEntries) {
    ProcessingSettings s = everyOption("");
    s.bTextSizeScale = 0;  // the size list is typed into only without the ratio
    panel->showSettings(s);
    panel->activateWindow();
    // Focus changes and their focus-out events only reach widgets in the active window, and
    // leaving a list is tested through focus below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QSignalSpy refreshes(panel.get(), &SettingsPanel::previewRefreshRequested);
    struct Case {
        QComboBox* list;
        const char* typed;
        int refreshesOnEnter;
    };
    const Case cases[] = {
        {panel->watermarkTextList(), "新的水印", 1},
        {panel->fontSizeList(), "48", 1},
        {panel->watermarkPictureList(), "/tmp/other.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list->accessibleName().toStdString());
        QLineEdit* line = c.list->lineEdit();
        // An editable QComboBox adds typed text as a new entry on Enter by default, so an
        // unchanged count shows the panel stops that.
        const int entries = c.list->count();
        c.list->setFocus();
        QApplication::processEvents();
        // Cleared after focusing, so only the Enter key presses are counted.
        refreshes.clear();
        line->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(c.list->count(), entries);
        EXPECT_EQ(refreshes.count(), c.refreshesOnEnter);
        // A second Enter with the same text must not refresh again.
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(refreshes.count(), c.refreshesOnEnter) << "unchanged text applies nothing";
        // Adding "1" and then moving focus to the size field leaves the list with changed text.
        // That must refresh once more, for the picture list too, which does not refresh on Enter.
        line->setText(line->text() + QStringLiteral("1"));
        panel->sizeEdit()->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(refreshes.count(), c.refreshesOnEnter + 1) << "leaving with a change applies it";
    }
}

TEST_F(Panel, TheUnitSwitchKeepsPixelAndPercentTextsApart) {
    ProcessingSettings s = parseSettingsText(defaultSettingsText());
    s.bSize = 1;
    s.sizeValue = 640;
    s.zoomType = 1;
    panel->showSettings(s);
    EXPECT_EQ(panel->sizeEdit()->text(), "640");

    // The record holds no percent text, so 100.00 is shown. In percent the resize mode is fixed
    // and the list is disabled.
    panel->switchUnit(true);
    EXPECT_EQ(panel->unitLabel()->text(), "百分比");
    EXPECT_EQ(panel->sizeEdit()->text(), "100.00");  // the record's percent, two decimals
    EXPECT_EQ(panel->resizeModeList()->currentText(), "图片缩放");
    EXPECT_FALSE(panel->resizeModeList()->isEnabled());
    panel->sizeEdit()->selectAll();
    // 50 is typed in percent. Switching back shows 640 again, and switching once more shows 50, so
    // each unit keeps its own text.
    QTest::keyClicks(panel->sizeEdit(), "50");

    panel->switchUnit(false);
    EXPECT_EQ(panel->unitLabel()->text(), "像素");
    EXPECT_EQ(panel->sizeEdit()->text(), "640");
    EXPECT_EQ(panel->resizeModeList()->currentText(), "图片放大");
    EXPECT_TRUE(panel->resizeModeList()->isEnabled());
    // 4 characters allow up to 9999 pixels; in percent the limit is 6, the length of a text such
    // as "100.00".
    EXPECT_EQ(panel->sizeEdit()->maxLength(), 4);

    panel->switchUnit(false);  // already on: nothing changes
    EXPECT_EQ(panel->sizeEdit()->text(), "640");
    panel->switchUnit(true);
    EXPECT_EQ(panel->sizeEdit()->text(), "50");
    EXPECT_EQ(panel->sizeEdit()->maxLength(), 6);

    ProcessingSettings out = s;
    // Percent is shown, so zoomUnit becomes 1 while sizeValue stays 640. The typed percent lives
    // only in panelState's sizeText.
    panel->storeDirectFields(out);
    EXPECT_EQ(out.zoomUnit, 1);
    EXPECT_EQ(out.sizeValue, 640);
    EXPECT_EQ(panel->panelState().sizeText, "50");
}

TEST_F(Panel, ResizingAndResamplingExcludeEachOther) {
    const ControlId resize = controlId(PanelControl::ResizeBox);
    const ControlId resample = controlId(PanelControl::ResampleBox);
    ProcessingSettings s = parseSettingsText(defaultSettingsText());
    s.bDpi = 1;
    s.dpi = 300;
    s.bDpiResample = 1;
    panel->showSettings(s);
    channel.clear();
    // With resampling on, resizing is refused. The hint points at the resample box, the message
    // follows, and then the hints close.
    panel->resizeBox()->click();
    EXPECT_FALSE(panel->resizeBox()->isChecked());
    EXPECT_EQ(
        seen(channel),
        (std::vector<std::string>{
            hintAt(resample, "看这里", "勾选了【重新采样】选项"),
            "message [提示] 勾选了【重新采样】选项后，不能同时再勾选这个选项。", "close hints"}));

    s.bDpiResample = 0;
    s.bSize = 1;
    s.zoomType = 1;
    panel->showSettings(s);
    channel.clear();
    panel->resampleBox()->click();
    EXPECT_FALSE(panel->resampleBox()->isChecked());
    EXPECT_EQ(
        seen(channel),
        (std::vector<std::string>{
            hintAt(resize, "看这里", "勾选了【图片放大】选项"),
            "message [提示] 勾选了【图片放大】选项后，不能同时再勾选这个选项。", "close hints"}));

    // A file may hold resizing and resampling together with the resolution off.
    s.bDpi = 0;
    s.bDpiResample = 1;
    s.zoomType = 2;
    panel->showSettings(s);
    channel.clear();
    // Resolution is turned on while zoom type 2 and resampling are both held. Resolution stays on,
    // resampling is unchecked, and both boxes are pointed at before the message.
    panel->dpiBox()->click();
    EXPECT_TRUE(panel->dpiBox()->isChecked());
    EXPECT_FALSE(panel->resampleBox()->isChecked());
    EXPECT_EQ(seen(channel),
              (std::vector<std::string>{
                  hintAt(resize, "看这里", "勾选了【图片缩放】选项"),
                  hintAt(resample, "看这里", "勾选了【重新采样】选项"),
                  "message [提示] 勾选了【图片缩放】选项后，不能同时再勾选【重新采样】选项。\n\n"
                  "【重新采样】选项将自动取消勾选。",
                  "close hints"}));
}

TEST_F(Panel, UnderlineAndStrikeThroughExcludeEachOther) {
    ProcessingSettings s = parseSettingsText(defaultSettingsText());
    s.bSYText = 1;
    panel->showSettings(s);
    panel->underlineButton()->click();
    EXPECT_TRUE(panel->underlineButton()->isChecked());
    // Checking strike-through unchecks underline, and checking underline again unchecks
    // strike-through.
    panel->strikeButton()->click();
    EXPECT_TRUE(panel->strikeButton()->isChecked());
    EXPECT_FALSE(panel->underlineButton()->isChecked());
    panel->underlineButton()->click();
    EXPECT_FALSE(panel->strikeButton()->isChecked());
}

TEST_F(Panel, TheDefaultRecordShowsTheBuiltInTexts) {
    panel->showSettings(parseSettingsText(defaultSettingsText()));
    EXPECT_EQ(panel->sizeEdit()->text(), "750");
    EXPECT_EQ(panel->unitLabel()->text(), "像素");
    EXPECT_EQ(panel->keepRatioBox()->text(), "高度等比例缩小");
    EXPECT_TRUE(panel->keepRatioBox()->isChecked());
    EXPECT_EQ(panel->qualityLabel()->text(), QString::fromStdString(qualityLabel(91)));
    // An unset maximum size shows an empty field, and its row stays hidden.
    EXPECT_TRUE(panel->maxSizeEdit()->text().isEmpty());  // unset maximum size
    EXPECT_FALSE(panel->sizeLimitRow()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->textHOffset()->text(), "16");
    EXPECT_EQ(panel->textRotation()->text(), "0");
    // 宋体 is not installed here: the first font of the list is chosen.
    EXPECT_EQ(panel->fontList()->currentText(), "黑体");
    EXPECT_FALSE(panel->textHeader()->isChecked());
    // The collapsed blocks keep fixed heights. The content height adds up to 6 + 559 + 42 + 2 =
    // 609.
    EXPECT_EQ(panel->blockHeight(2), 50);
    EXPECT_EQ(panel->blockHeight(3), 50);
    EXPECT_EQ(panel->blockHeight(4), 51);
    EXPECT_EQ(panel->contentHeight(), 6 + (108 + 50 + 50 + 51 + 196 + 80 + 24) + 7 * 6 + 2);
    EXPECT_TRUE(panel->saveToRadio()->isChecked());
    EXPECT_FALSE(panel->srgbBox()->isEnabled());
}

TEST_F(Panel, ARecordWithEveryOptionShowsItsTexts) {
    ProcessingSettings s = everyOption("/tmp/logo.png");
    s.sy_text_rotate = -30;   // shows as 0
    s.sy_text_opacity = 150;  // the slider stops at 100
    panel->showSettings(s);
    // Size 12.5 with zoomUnit 1 is shown in percent with two decimals.
    EXPECT_EQ(panel->sizeEdit()->text(), "12.50");
    EXPECT_EQ(panel->unitLabel()->text(), "百分比");
    EXPECT_FALSE(panel->resizeModeList()->isEnabled());
    // sizeType 1 selects the list's second entry.
    EXPECT_EQ(panel->dimensionList()->currentText(), "图片高：");
    EXPECT_FALSE(panel->keepRatioBox()->isChecked());
    EXPECT_TRUE(panel->sizeLimitRow()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->maxSizeEdit()->text(), "300");
    EXPECT_EQ(panel->watermarkTextList()->currentText(), "水印");
    EXPECT_EQ(panel->fontList()->currentText(), "Sans");
    EXPECT_EQ(panel->textRotation()->text(), "0");
    EXPECT_EQ(panel->textOpacitySlider()->value(), 100);
    EXPECT_EQ(panel->textHOffset()->text(), "20");
    EXPECT_EQ(panel->textHAnchorList()->currentText(), "左边距");
    EXPECT_TRUE(panel->underlineButton()->isChecked());
    EXPECT_EQ(panel->ratioEdit()->text(), "8");
    EXPECT_TRUE(panel->ratioEdit()->isEnabled());
    EXPECT_EQ(panel->pictureRotation()->text(), "180");
    EXPECT_EQ(panel->pictureVOffset()->text(), "16");
    EXPECT_FALSE(panel->pictureVOffset()->parentWidget()->isEnabled());  // centred
    EXPECT_EQ(panel->dpiEdit()->text(), "300");
    EXPECT_TRUE(panel->srgbBox()->isEnabled());
    // With their options on, blocks 2 to 4 grow from 50, 50 and 51 to 317, 157 and 138.
    EXPECT_EQ(panel->blockHeight(2), 317);
    EXPECT_EQ(panel->blockHeight(3), 157);
    EXPECT_EQ(panel->blockHeight(4), 138);
    // The record keeps what the file said until it is collected.
    EXPECT_EQ(s.sy_text_opacity, 150);
}

// The shown record read back from the real widgets and collected gives the same
// record.
TEST_F(Panel, AShownRecordCollectsBackUnchanged) {
    const std::string picture = folder.file("logo.png");
    // The picture path points to a real one-byte file; PassingServices accepts it without reading
    // it as an image.
    std::ofstream(picture) << "x";
    const ProcessingSettings shown = everyOption(picture);
    panel->showSettings(shown);
    ProcessingSettings collected = parseSettingsText(defaultSettingsText());
    PassingServices services;
    // collect returns an empty optional on refusal. The failure message then shows how many events
    // the user was told.
    ASSERT_TRUE(panel->collect(collected, services, {}).has_value()) << seen(channel).size();
    EXPECT_TRUE(channel.events().empty());
    // In maximum-size mode the quality slider is not read.
    EXPECT_EQ(collected.quanlity, 91);
    // The quality is copied across, so the text comparison covers every other field.
    collected.quanlity = shown.quanlity;
    std::string a, b;
    // Comparing the saved texts checks every saved field at once, rather than field by field.
    settingsText(shown, a);
    settingsText(collected, b);
    EXPECT_EQ(b, a);
}

// The panel scrolls by its own steps, and a list under the pointer does not
// swallow the wheel.
TEST_F(Panel, TheWheelScrollsFiftyPixelsANotch) {
    // Hidden before it is moved into the scroll area, which then shows it as its child.
    panel->hide();
    QScrollArea area;
    area.resize(260, 300);
    area.setWidget(panel.get());
    // The panel sets the scroll bar's steps, so one notch moves by kLineStep rather than Qt's
    // default.
    panel->attachScrollArea(&area);
    area.show();
    panel->showSettings(everyOption(""));
    QScrollBar* bar = area.verticalScrollBar();
    // A maximum above 200 leaves room for the 150 pixels reached below.
    ASSERT_GT(bar->maximum(), 200);
    EXPECT_EQ(bar->singleStep(), SettingsPanel::kLineStep);
    auto wheel = [](QWidget* target, int delta) {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // -120 is one notch down, giving 50. -240 over the list is two notches, which scroll the page
    // to 150 and leave the list's index unchanged. +120 brings the bar back to 100.
    wheel(area.viewport(), -120);
    EXPECT_EQ(bar->value(), 50);
    const int mode = panel->resizeModeList()->currentIndex();
    wheel(panel->resizeModeList(), -240);
    EXPECT_EQ(bar->value(), 150);
    EXPECT_EQ(panel->resizeModeList()->currentIndex(), mode);
    wheel(area.viewport(), 120);
    EXPECT_EQ(bar->value(), 100);
    // QScrollArea owns the widget it is given, so the panel is taken back before the area is
    // destroyed. Otherwise the area would delete the panel that the fixture's unique_ptr still
    // owns.
    area.takeWidget();
}

TEST_F(Panel, EveryControlHasAnAccessibleNameAndTheHelpTableIsFilled) {
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QSlider*>(w) || qobject_cast<QAbstractButton*>(w);
        // Line edits inside a QComboBox are skipped; the combo box itself is checked.
        if (!control || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        // A button with no accessible name may use its text as its name.
        const QString name =
            w->accessibleName().isEmpty()
                ? (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                     : QString())
                : w->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className();
    }
    // The panel filled the help table while it was built, so entries are found without further
    // setup.
    EXPECT_TRUE(help.lookup(panel->qualitySlider()).startsWith("拖动滑块调整图片压缩后的质量。"));
    EXPECT_FALSE(help.lookup(panel->srgbBox()).isEmpty());
}

}  // namespace
}  // namespace rz
