/*
 * Tests collectSettings, which reads a SettingsPanelState into a ProcessingSettings record section
 * by section and returns no value once any check refuses. Refusals reach the user through a
 * RecordingChannel as scrolls, hints beside a control, message boxes and focus moves. seen() turns
 * each event into one line, so a test compares the whole sequence at once. FakeServices answers
 * the font, text and picture checks as each test sets them and logs every call, so tests also see
 * which checks ran and in what order. The last test sends a stored record through panelStateFor
 * and back through collection.
 */
#include "core/settings/collect_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/panel_state.h"
#include "services/gbk.h"
#include "services/program_folders.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

using Kind = test::ChannelEvent::Kind;
using C = SettingsControl;

// These are the names used in hint and focus lines. An id outside the enum prints as "?" with its
// number, so an unexpected control still shows up in a failing comparison.
std::string controlName(ControlId id) {
    switch (static_cast<C>(id)) {
        case C::SizeText:
            return "size";
        case C::MaxFileSizeText:
            return "maxFileSize";
        case C::WatermarkText:
            return "text";
        case C::FontList:
            return "font";
        case C::FontSizeList:
            return "fontSize";
        case C::TextHorizontalOffset:
            return "textH";
        case C::TextVerticalOffset:
            return "textV";
        case C::TextRotation:
            return "textRotation";
        case C::RatioText:
            return "ratio";
        case C::PicturePath:
            return "picture";
        case C::PictureChooseButton:
            return "choose";
        case C::PictureHorizontalOffset:
            return "pictureH";
        case C::PictureVerticalOffset:
            return "pictureV";
        case C::PictureRotation:
            return "pictureRotation";
        case C::DpiText:
            return "dpi";
        case C::SaveToFolderButton:
            return "saveToFolder";
        case C::OutputFolderBrowseButton:
            return "browse";
    }
    return "?" + std::to_string(id);
}

// The trailing "?" is reached only for a value outside the listed icons.
const char* iconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning:
            return "warning";
        case MessageIcon::Error:
            return "error";
        case MessageIcon::Information:
            return "information";
        case MessageIcon::Question:
            return "question";
        case MessageIcon::None:
            return "none";
    }
    return "?";
}

// What the user sees, one line per event, in order.
std::vector<std::string> seen(const test::RecordingChannel& channel) {
    std::vector<std::string> out;
    for (const auto& e : channel.events()) {
        switch (e.kind) {
            case Kind::Scroll:
                // Only Top is named; any other request prints as "scroll bottom".
                out.push_back(e.scroll == ScrollRequest::Top ? "scroll top" : "scroll bottom");
                break;
            case Kind::Hint:
                out.push_back("hint " + controlName(e.control) + " [" + e.caption + "] " + e.text +
                              (e.hintIcon == HintIcon::Warning ? "" : " (icon!)"));
                break;
            case Kind::Message:
                out.push_back("message [" + e.caption + "/" + iconName(e.messageIcon) + "] " +
                              e.text);
                break;
            case Kind::Focus:
                out.push_back("focus " + controlName(e.control));
                break;
            // An unlisted event kind still adds a line, so a stray event makes the comparison fail
            // instead of being dropped.
            default:
                out.push_back("other");
        }
    }
    return out;
}

using Lines = std::vector<std::string>;

Lines hintRefusal(const std::string& control, const std::string& title, const std::string& text,
                  const char* scroll = "scroll top") {
    // This is the usual shape of a field refusal: a scroll, a hint at the control, then focus on
    // that same control, with no message box in between.
    return {scroll, "hint " + control + " [" + title + "] " + text, "focus " + control};
}

// Services that answer as told and write down what they were asked, in order.
class FakeServices final : public CollectServices {
public:
    // All answers default to passing; setAnswers changes them for each test.
    bool chinese = true, usable = true, measure = true, check = true, prepare = true;
    std::vector<std::string> calls;

    bool fontSupportsChinese(const std::string& f) override {
        calls.push_back("chinese " + f);
        return chinese;
    }
    bool fontIsUsable(const std::string& f) override {
        calls.push_back("usable " + f);
        return usable;
    }
    std::shared_ptr<MagickWand> renderTextOverlay(ProcessingSettings& r) override {
        calls.push_back("render " + r.sy_text);
        // No overlay is returned; the tests look only at the call log.
        return nullptr;
    }
    std::optional<PreparedText> measureTextForRatio(ProcessingSettings& r) override {
        calls.push_back("measure " + r.sy_text);
        if (!measure)
            return std::nullopt;
        // An empty PreparedText counts as a successful measurement.
        return PreparedText{};
    }
    bool checkPictureFile(const std::string& p) override {
        calls.push_back("check " + p);
        return check;
    }
    bool preparePictureOverlay(const std::string& p, int rotation, int opacity,
                               std::shared_ptr<MagickWand>&) override {
        calls.push_back("prepare " + p + " " + std::to_string(rotation) + " " +
                        std::to_string(opacity));
        return prepare;
    }
    // There is no font catalogue, and the screen is a fixed 96 DPI.
    std::shared_ptr<const FontCatalogue> fonts() const override { return nullptr; }
    int screenDpi() const override { return 96; }
};

class Collect : public ::testing::Test {
protected:
    // Only whether a record came back is kept. The collected values are read from s, which
    // collectSettings fills in place, even when it refuses.
    bool collect() { return collectSettings(s, panel, channel, services).has_value(); }

    ProcessingSettings s;
    SettingsPanelState panel;
    test::RecordingChannel channel;
    FakeServices services;
    // This is a reference to the fake's own log, so clearing it here clears what the services
    // recorded.
    std::vector<std::string>& calls = services.calls;  // services in the order they ran

    void setAnswers(bool chinese, bool usable, bool measure, bool check, bool prepare) {
        services.chinese = chinese;
        services.usable = usable;
        services.measure = measure;
        services.check = check;
        services.prepare = prepare;
    }
};

TEST_F(Collect, TheBuiltInPanelPassesAndLeavesDpiUnset) {
    // These values are planted to show that an unticked DPI section overwrites them with -1 and 0.
    s.dpi = 300;
    s.bDpiResample = 1;
    ASSERT_TRUE(collect());
    EXPECT_TRUE(channel.events().empty());
    EXPECT_EQ(s.bSize, 0);
    EXPECT_EQ(s.bZoomSameScale, 1);
    EXPECT_EQ(s.bSYText, 0);
    EXPECT_EQ(s.bSYImage, 0);
    EXPECT_EQ(s.dpi, -1);
    EXPECT_EQ(s.bDpiResample, 0);
}

TEST_F(Collect, ResizeSizeIsCheckedByUnitAndDimension) {
    struct Case {
        int unit, dimension;
        const char* text;
        const char* refusal;  // nullptr: accepted
    };
    // With zoomUnit 1, the text must fall between 1 and about 999.99: "999.995" and "0.99" are
    // refused, and so is text that is not a number. With zoomUnit 0, only zero and blanks are
    // refused. Surrounding whitespace is trimmed, so " 640 " is accepted.
    const Case cases[] = {
        {1, 0, "999.99", nullptr},
        {1, 0, "1", nullptr},
        {1, 0, "999.995", "图片宽的取值范围: 1.0 - 999.9 (百分比)"},
        {1, 1, "0.99", "图片高的取值范围: 1.0 - 999.9 (百分比)"},
        {1, 0, "abc", "图片宽的取值范围: 1.0 - 999.9 (百分比)"},
        {0, 0, "0", "图片宽不能为 0"},
        {0, 1, "0", "图片高不能为 0"},
        {0, 0, " \t", "图片宽不能为空"},
        {1, 1, "", "图片高不能为空"},
        {0, 1, " 640 ", nullptr},
    };
    for (const auto& c : cases) {
        // The row index is taken from the pointer difference, so a failure names its case.
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        s = ProcessingSettings{};
        s.zoomUnit = c.unit;
        channel.clear();
        panel.resizeTicked = true;
        panel.resizeModeIndex = 2;
        // sizeType follows the dimension index, where 0 gives the width message and 1 the height
        // message.
        panel.dimensionIndex = c.dimension;
        panel.sizeText = c.text;
        bool ok = collect();
        // bSize, zoomType and sizeType are written before the text is checked, so they hold on
        // refused rows too.
        EXPECT_EQ(s.bSize, 1);
        EXPECT_EQ(s.zoomType, 2);
        EXPECT_EQ(s.sizeType, c.dimension);
        if (c.refusal) {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_EQ(seen(channel), hintRefusal("size", "提示", c.refusal)) << c.text;
        } else {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_TRUE(channel.events().empty());
        }
    }
    // After the loop, s still holds the last row, the accepted " 640 ".
    EXPECT_EQ(s.sizeValue, 640);
    s = ProcessingSettings{};
    s.zoomUnit = 1;
    panel.sizeText = "999.99";
    ASSERT_TRUE(collect());
    // A percent size lands in the float field fSizeValue.
    EXPECT_FLOAT_EQ(s.fSizeValue, 999.99f);
}

TEST_F(Collect, CompressionTakesTheSliderOrAMaximumSizeThatIsNotEmptyOrZero) {
    panel.qualityTicked = true;
    panel.qualitySlider = 77;
    ASSERT_TRUE(collect());
    EXPECT_EQ(s.bQuanlity, 1);
    EXPECT_EQ(s.quanlity, 77);

    struct Case {
        const char* text;
        Lines expected;
        int maxFileSize;
    };
    const Case cases[] = {
        {"", hintRefusal("maxFileSize", "请输入", "此项不能为空"), 0},
        {"0", hintRefusal("maxFileSize", "请重新输入", "值不能为 0"), 0},
        {"512", {}, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        s = ProcessingSettings{};
        // The mode comes from the record, not the panel; in mode 1 the maximum file size box is
        // read instead of the slider.
        s.qualityMode = 1;
        // The planted 999 shows that a refused row leaves 0, not the old value.
        s.maxFileSize = 999;
        channel.clear();
        panel.maxFileSizeText = c.text;
        // A row is accepted exactly when it expects no events.
        EXPECT_EQ(collect(), c.expected.empty()) << c.text;
        EXPECT_EQ(seen(channel), c.expected) << c.text;
        EXPECT_EQ(s.maxFileSize, c.maxFileSize);
        EXPECT_EQ(s.quanlity, 0);  // the slider is not read in this mode
    }
}

TEST_F(Collect, AChineseTextWithALatinFontIsRefusedBeforeAnyPictureIsTouched) {
    test::TempFolder dir;
    test::writeTestFile(dir.file("logo.png"), "png");
    setAnswers(false, true, true, true, true);
    panel.textWatermarkTicked = true;
    // Text with Chinese characters goes to fontSupportsChinese, which setAnswers made answer no.
    // The trimmed text is judged.
    panel.watermarkText = "  版权所有  ";
    panel.fontName = "DejaVu Sans";
    panel.pictureWatermarkTicked = true;
    panel.picturePath = dir.file("logo.png");
    s.sy_text = "old";

    EXPECT_FALSE(collect());
    EXPECT_EQ(seen(channel),
              (Lines{"scroll top", "hint text [看这里] 含有中文，请选择一个中文字体",
                     "message [提示/warning] 当前选择的字体: 'DejaVu Sans' "
                     "不支持显示中文。\n\n请选择一个中文字体，例如：宋体, 楷体, 黑体。",
                     "hint font [看这里] 请选择一个中文字体", "focus font"}));
    // Only the Chinese check ran, so the picture watermark was never checked or prepared.
    EXPECT_EQ(calls, Lines{"chinese DejaVu Sans"});
    EXPECT_EQ(s.bSYText, 1);
    // bSYText is already 1 while sy_text keeps "old", because the refusal comes before the text is
    // stored.
    EXPECT_EQ(s.sy_text, "old");
    EXPECT_EQ(s.bSYImage, 0);
}

TEST_F(Collect, AnAsciiTextNeedsAUsableFont) {
    setAnswers(true, false, true, true, true);
    panel.textWatermarkTicked = true;
    panel.watermarkText = "(c) 2024";
    panel.fontName = "Broken Font";
    // ASCII-only text skips the Chinese check and asks only whether the font is usable.
    EXPECT_FALSE(collect());
    EXPECT_EQ(
        seen(channel),
        (Lines{
            "scroll top", "hint font [看这里] 重新选择一个字体",
            "message [提示/warning] 当前选择的字体: 'Broken Font' 不受支持，请重新选择一个字体。",
            "hint font [看这里] 请重新选择一个字体", "focus font"}));
    EXPECT_EQ(calls, Lines{"usable Broken Font"});

    // An empty text needs no font check at all.
    calls.clear();
    channel.clear();
    panel.watermarkText = " ";
    EXPECT_TRUE(collect());
    // A blank text trims to empty and goes straight to rendering without any font check.
    EXPECT_EQ(calls, Lines{"render "});
}

TEST_F(Collect, TextThatGbkCannotHoldIsRefusedWithItsOwnMessage) {
    panel.textWatermarkTicked = true;
    panel.watermarkText = "水印😀";
    EXPECT_FALSE(collect());
    // Text that has no GBK form gets a message built by gbkRefusalText and focus on the text, with
    // no scroll or hint.
    EXPECT_EQ(seen(channel),
              (Lines{"message [提示/error] " + gbkRefusalText("水印😀"), "focus text"}));
}

TEST_F(Collect, TheTextWatermarkIsStoredTrimmedCutAndOnOneLine) {
    setAnswers(true, true, true, true, true);
    panel.textWatermarkTicked = true;
    std::string longText;
    for (int i = 0; i < 200; ++i)
        longText += "字";
    // 200 two-byte characters sit between a tab and a CRLF. After trimming, the text is cut to fit
    // 255 GBK bytes: 127 characters make 254 bytes, and no half character is kept.
    panel.watermarkText = "\t" + longText + "\r\n";
    panel.fontName = "宋体";
    ASSERT_TRUE(collect());
    EXPECT_EQ(gbkByteLength(s.sy_text), 254u);  // 127 characters fit in 255 bytes
    EXPECT_EQ(s.sy_text_fontName, "宋体");

    panel.watermarkText = " first\nsecond ";
    ASSERT_TRUE(collect());
    // Inner line breaks become single spaces, and the ends are trimmed.
    EXPECT_EQ(s.sy_text, "first second");
}

TEST_F(Collect, AnUnusableFontSizeIsResetTo26InThePanel) {
    panel.textWatermarkTicked = true;
    struct Case {
        const char* text;
        const char* shown;
        int size;
    };
    // Empty, negative and zero sizes become 26 both in the record and in the panel's text, while
    // 48 is kept.
    const Case cases[] = {{"", "26", 26}, {"-3", "26", 26}, {"0", "26", 26}, {"48", "48", 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        panel.fontSizeText = c.text;
        ASSERT_TRUE(collect());
        EXPECT_EQ(panel.fontSizeText, c.shown);
        EXPECT_EQ(s.sy_text_fontSize, c.size);
    }
}

TEST_F(Collect, MarginsFromAnEdgeMustBeGivenAndCentredOnesDefaultTo16) {
    struct Case {
        bool picture;
        bool vertical;
        int anchor;
        const char* message;
    };
    // Anchors 1 and 2 measure from an edge, and an empty offset there is refused. With anchor 0,
    // an offset that is not a number, such as "x1", is accepted and stored as 16.
    const Case cases[] = {
        {false, false, 1, "文字水印的左边距不能为空"},
        {false, false, 2, "文字水印的右边距不能为空"},
        {false, true, 1, "文字水印的上边距不能为空"},
        {false, true, 2, "文字水印的下边距不能为空"},
        {true, false, 1, "图片水印的左边距不能为空"},
        {true, false, 2, "图片水印的右边距不能为空"},
        {true, true, 1, "图片水印的上边距不能为空"},
        {true, true, 2, "图片水印的下边距不能为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        // The panel is reset on each row, so the other watermark is off and none of its fields can
        // refuse first.
        panel = SettingsPanelState{};
        channel.clear();
        panel.textWatermarkTicked = !c.picture;
        panel.pictureWatermarkTicked = c.picture;
        // References pick this row's anchor and offset, so one loop body covers all eight
        // combinations.
        int& anchor =
            c.picture ? (c.vertical ? panel.pictureVerticalAnchor : panel.pictureHorizontalAnchor)
                      : (c.vertical ? panel.textVerticalAnchor : panel.textHorizontalAnchor);
        std::string& offset =
            c.picture ? (c.vertical ? panel.pictureVerticalOffset : panel.pictureHorizontalOffset)
                      : (c.vertical ? panel.textVerticalOffset : panel.textHorizontalOffset);
        anchor = c.anchor;
        offset = "";
        EXPECT_FALSE(collect()) << c.message;
        std::string control =
            std::string(c.picture ? "picture" : "text") + (c.vertical ? "V" : "H");
        EXPECT_EQ(seen(channel),
                  (Lines{std::string("message [提示/error] ") + c.message, "focus " + control}));

        channel.clear();
        anchor = 0;
        offset = "x1";
        ASSERT_TRUE(collect()) << c.message;
        int stored = c.picture ? (c.vertical ? s.sy_image_h_value : s.sy_image_w_value)
                               : (c.vertical ? s.sy_text_h_value : s.sy_text_w_value);
        EXPECT_EQ(stored, 16);
    }
    panel = SettingsPanelState{};
    panel.textWatermarkTicked = true;
    panel.textHorizontalAnchor = 1;
    panel.textHorizontalOffset = "35";
    panel.textVerticalAnchor = 0;
    // With anchor 0, a readable number such as 7 is kept rather than replaced by 16.
    panel.textVerticalOffset = "7";
    ASSERT_TRUE(collect());
    EXPECT_EQ(s.sy_text_w_direction, 1);
    EXPECT_EQ(s.sy_text_w_value, 35);
    EXPECT_EQ(s.sy_text_h_direction, 0);
    EXPECT_EQ(s.sy_text_h_value, 7);
}

TEST_F(Collect, NegativeRotationsAreRefused) {
    test::TempFolder dir;
    test::writeTestFile(dir.file("logo.png"), "png");
    panel.textWatermarkTicked = true;
    panel.textRotationText = "-45";
    // Text rotation is checked before the picture section, and a negative angle gets scroll, hint,
    // warning message and focus.
    EXPECT_FALSE(collect());
    EXPECT_EQ(seen(channel),
              (Lines{"scroll top", "hint textRotation [看这里] 旋转角度不能为负数",
                     "message [提示/warning] 文字水印旋转角度不能为负数", "focus textRotation"}));

    channel.clear();
    // A blank text rotation reads as 0, so this time the picture's "-1" is the value refused.
    panel.textRotationText = "";
    panel.pictureWatermarkTicked = true;
    panel.picturePath = dir.file("logo.png");
    panel.pictureRotationText = "-1";
    EXPECT_FALSE(collect());
    EXPECT_EQ(
        seen(channel),
        (Lines{"scroll top", "hint pictureRotation [看这里] 旋转角度不能为负数",
               "message [提示/warning] 图片水印旋转角度不能为负数", "focus pictureRotation"}));
    EXPECT_EQ(s.sy_text_rotate, 0);  // empty reads 0
}

TEST_F(Collect, RatioSizeNeedsAValueAndAMeasurableText) {
    // measure answers no, so a ratio that passes its own checks fails at measuring the text.
    setAnswers(true, true, false, true, true);
    panel.textWatermarkTicked = true;
    panel.watermarkText = "abc";
    panel.fontName = "Odd Font";
    panel.ratioTicked = true;
    struct Case {
        const char* text;
        Lines expected;
    };
    // Empty and zero are refused by the ratio field itself. "8" passes, and the measurement
    // failure is then blamed on the font with an error message between two font hints.
    const Case cases[] = {
        {"",
         {"scroll top", "hint ratio [请输入] 此项不能为空",
          "message [提示/warning] 文字大小按比例缩放的值不能为空", "focus ratio"}},
        {"0",
         {"scroll top", "hint ratio [请重新输入] 此项不能为 0",
          "message [提示/warning] 文字大小按比例缩放的值不能为 0", "focus ratio"}},
        {"8",
         {"scroll top", "hint font [看这里] 请更换一个字体",
          "message [提示/error] 当前选择的字体 'Odd Font' 无法正常的显示文字水印，请更换一个字体。",
          "hint font [看这里] 请更换一个字体", "focus font"}},
    };
    for (const auto& c : cases) {
        channel.clear();
        panel.ratioText = c.text;
        EXPECT_FALSE(collect());
        EXPECT_EQ(seen(channel), c.expected) << c.text;
    }
    // The ratio fields are stored before the measurement refusal, so they survive it.
    EXPECT_EQ(s.bTextSizeScale, 1);
    EXPECT_EQ(s.nTextSizeScaleValue, 8);

    setAnswers(true, true, true, true, true);
    calls.clear();
    panel.ratioTypeIndex = 1;
    ASSERT_TRUE(collect());
    EXPECT_EQ(s.nTextSizeScaleType, 1);
    // With a ratio, the text is measured instead of rendered, and the font usability check runs
    // first.
    EXPECT_EQ(calls, (Lines{"usable Odd Font", "measure abc"}));

    calls.clear();
    panel.ratioTicked = false;
    ASSERT_TRUE(collect());
    EXPECT_EQ(s.bTextSizeScale, 0);
    // Without a ratio, the text is rendered after the same font check.
    EXPECT_EQ(calls, (Lines{"usable Odd Font", "render abc"}));
}

TEST_F(Collect, TheWatermarkPictureMustExistBeAPictureAndBeReadable) {
    test::TempFolder dir;
    const std::string logo = dir.file("水印.png");
    test::writeTestFile(logo, "png");
    panel.pictureWatermarkTicked = true;
    panel.pictureRotationText = "30";
    // Rotation and opacity are passed to preparePictureOverlay, which shows up as "30 40" in the
    // call log.
    panel.pictureOpacitySlider = 40;

    struct Case {
        std::string path;
        bool check, prepare;
        Lines expected;
    };
    // A missing file and a failed format check both refuse with scroll and hint and move focus to
    // the choose button. A failed read gives only an error message and focuses the path field.
    const Case cases[] = {
        {dir.file("missing.png"),
         true,
         true,
         {"scroll top", "hint picture [看这里] 水印图片不存在，请重新选择",
          "message [提示/error] 水印图片不存在，请重新选择", "focus choose"}},
        {logo,
         false,
         true,
         {"scroll top", "hint picture [看这里] 水印图片格式不对，请重新选择",
          "message [提示/error] 水印图片格式不对，请重新选择", "focus choose"}},
        {logo,
         true,
         false,
         {"message [错误/error] 读取水印图片出错：\n\n" + logo, "focus picture"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        channel.clear();
        setAnswers(true, true, true, c.check, c.prepare);
        panel.picturePath = c.path;
        EXPECT_FALSE(collect());
        EXPECT_EQ(seen(channel), c.expected) << c.path;
    }

    calls.clear();
    setAnswers(true, true, true, true, true);
    // Surrounding spaces are trimmed before the path reaches the services and the record.
    panel.picturePath = " " + logo + " ";
    panel.pictureTiledTicked = true;
    panel.pictureSpacingSlider = 33;
    ASSERT_TRUE(collect());
    EXPECT_EQ(calls, (Lines{"check " + logo, "prepare " + logo + " 30 40"}));
    EXPECT_EQ(s.bSYImage, 1);
    EXPECT_EQ(s.sy_image, logo);
    EXPECT_EQ(s.sy_image_rotate, 30);
    EXPECT_EQ(s.sy_image_opacity, 40);
    EXPECT_EQ(s.sy_image_tiled, 1);
    EXPECT_EQ(s.sy_image_tiled_spacing, 33);

    // A relative path from a settings file is the program folder's: the services
    // get it whole, so no worker depends on the current directory, and the
    // record keeps what the user wrote.
    setProgramFolderForTesting(dir.path());
    test::writeTestFile(dir.file("logos/mark.png"), "any bytes: the fake checks");
    calls.clear();
    panel.picturePath = "logos/mark.png";
    ASSERT_TRUE(collect());
    EXPECT_EQ(calls, (Lines{"check " + dir.file("logos/mark.png"),
                            "prepare " + dir.file("logos/mark.png") + " 30 40"}));
    EXPECT_EQ(s.sy_image, "logos/mark.png");
}

TEST_F(Collect, DpiMustBeDigitsFromOneTo65535) {
    struct Case {
        bool ticked;
        const char* text;
        bool accepted;
        int dpi;
        int resample;
    };
    // When ticked, an empty box means no DPI, giving -1 and resample off. Digits from 1 to 65535
    // are kept, and resample follows its ticked box. Letters, a sign, zero, a value above 65535 or
    // a number too long for an int are refused. When unticked, the text is ignored.
    const Case cases[] = {
        {true, "", true, -1, 0},
        {true, "300", true, 300, 1},
        {true, " 65535 ", true, 65535, 1},
        {true, "1", true, 1, 1},
        {true, "65536", false, 0, 0},
        {true, "3a", false, 0, 0},
        {true, "0", false, 0, 0},
        {true, "-5", false, 0, 0},
        {true, "99999999999999999999", false, 0, 0},
        {false, "300", true, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        channel.clear();
        // Reset on each row, so a refused row cannot pass on an earlier row's values.
        s.dpi = 0;
        s.bDpiResample = 0;
        panel.dpiTicked = c.ticked;
        panel.dpiText = c.text;
        panel.resampleTicked = true;
        EXPECT_EQ(collect(), c.accepted) << c.text;
        // bDpi follows the tick even on refused rows.
        EXPECT_EQ(s.bDpi, c.ticked ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(s.dpi, c.dpi) << c.text;
            EXPECT_EQ(s.bDpiResample, c.resample) << c.text;
        } else {
            const std::string range = "图片分辨率(DPI)的值范围: 1 - 65535, 请重新输入";
            // DPI refusals scroll to the bottom rather than the top, and add an error message
            // before focus.
            EXPECT_EQ(seen(channel), (Lines{"scroll bottom", "hint dpi [看这里] " + range,
                                            "message [提示/error] " + range, "focus dpi"}))
                << c.text;
        }
    }
}

TEST_F(Collect, ARefusalKeepsWhatWasCollectedBeforeIt) {
    panel.resizeTicked = true;
    panel.sizeText = "640";
    panel.keepRatioTicked = false;
    panel.borderTicked = true;
    panel.borderLocationIndex = 1;
    panel.borderSizeSlider = 12;
    panel.borderPaddingSlider = 4;
    panel.brightnessTicked = true;
    panel.brightnessSlider = -30;
    panel.contrastSlider = 50;  // not ticked: the value stays
    panel.blackAndWhiteTicked = true;
    panel.removeExifTicked = true;
    panel.colorspaceTicked = true;
    panel.fromColorspaceIndex = 3;
    panel.toColorspaceIndex = 1;
    panel.srgbIccTicked = true;
    panel.dpiTicked = true;
    // 70000 is out of range, so DPI is refused after the sections above were collected, and their
    // values must still be in s.
    panel.dpiText = "70000";
    s.contrastValue = 9;

    EXPECT_FALSE(collect());
    EXPECT_EQ(s.sizeValue, 640);
    // With keep ratio unticked, bZoomSameScale is 0.
    EXPECT_EQ(s.bZoomSameScale, 0);
    EXPECT_EQ(s.bBorder, 1);
    EXPECT_EQ(s.border_location, 1);
    EXPECT_EQ(s.border_size, 12);
    EXPECT_EQ(s.border_padding, 4);
    EXPECT_EQ(s.bLight, 1);
    EXPECT_EQ(s.lightValue, -30);
    EXPECT_EQ(s.bContrast, 0);
    // Unticked contrast leaves the record's 9 and ignores the slider's 50.
    EXPECT_EQ(s.contrastValue, 9);
    EXPECT_EQ(s.bConvertBlackToWhite, 1);
    EXPECT_EQ(s.bRemovePhotoOtherInfo, 1);
    EXPECT_EQ(s.bColorspaceTo, 1);
    EXPECT_EQ(s.fromColorspace, 3);
    EXPECT_EQ(s.toColorspace, 1);
    EXPECT_EQ(s.bUseSRGB_ICC, 1);
    EXPECT_EQ(s.bDpi, 1);
}

}  // namespace
}  // namespace rz

namespace rz {
namespace {

// A record loaded from a file goes through what the panel shows for it and back
// through collection: the headless front end and the window take this path.
TEST_F(Collect, ARecordShownOnThePanelCollectsAsThePanelShowsIt) {
    // Two fonts are listed. The predicate also accepts 宋体, which is not in the list, so that name
    // can stand without being shown.
    const ShownFontList fonts{{"黑体", "Sans"}, [](std::string_view name) {
                                  return name == "黑体" || name == "Sans" || name == "宋体";
                              }};
    struct Case {
        const char* name;
        void (*change)(ProcessingSettings&);
        void (*shown)(const SettingsPanelState&);
        Lines expected;
        void (*collected)(const ProcessingSettings&);
    };
    const Case cases[] = {
        {"a negative rotation shows as 0 and collects as 0",
         [](ProcessingSettings& r) {
             r.bSYText = 1;
             r.sy_text = "ab";
             r.sy_text_fontName = "Sans";
             r.sy_text_rotate = -30;
             r.bSYImage = 0;
             r.sy_image_rotate = -5;
         },
         [](const SettingsPanelState& p) {
             // A negative rotation shows as "0" in both boxes, even with the picture watermark
             // off.
             EXPECT_EQ(p.textRotationText, "0");
             EXPECT_EQ(p.pictureRotationText, "0");
         },
         {},
         [](const ProcessingSettings& r) { EXPECT_EQ(r.sy_text_rotate, 0); }},
        {"an unset maximum size shows empty and asks for a value",
         [](ProcessingSettings& r) {
             // Maximum-size mode with 0 stored shows an empty box, so collecting then refuses it
             // as empty.
             r.bQuanlity = 1;
             r.qualityMode = 1;
             r.maxFileSize = 0;
         },
         [](const SettingsPanelState& p) { EXPECT_EQ(p.maxFileSizeText, ""); },
         hintRefusal("maxFileSize", "请输入", "此项不能为空"), nullptr},
        {"a percent size shows two decimals",
         [](ProcessingSettings& r) {
             r.bSize = 1;
             r.zoomUnit = 1;
             // 12.5 percent shows with two decimals and reads back as 12.5.
             r.fSizeValue = 12.5f;
         },
         [](const SettingsPanelState& p) { EXPECT_EQ(p.sizeText, "12.50"); },
         {},
         [](const ProcessingSettings& r) { EXPECT_FLOAT_EQ(r.fSizeValue, 12.5f); }},
        {"a font that is not installed selects the first font",
         [](ProcessingSettings& r) {
             r.bSYText = 1;
             r.sy_text = "ab";
             // The predicate rejects this name, so the panel falls back to the first listed font,
             // and collection stores that font.
             r.sy_text_fontName = "NoSuchFace";
         },
         [](const SettingsPanelState& p) { EXPECT_EQ(p.fontName, "黑体"); },
         {},
         [](const ProcessingSettings& r) { EXPECT_EQ(r.sy_text_fontName, "黑体"); }},
        {"a name the catalogue stands in for stays",
         [](ProcessingSettings& r) { r.sy_text_fontName = "宋体"; },
         [](const SettingsPanelState& p) { EXPECT_EQ(p.fontName, "宋体"); },
         {},
         nullptr},
        {"sliders show clamped, the record keeps its value until collected",
         [](ProcessingSettings& r) {
             r.bQuanlity = 1;
             r.quanlity = 150;
             r.bLight = 1;
             r.lightValue = -400;
         },
         [](const SettingsPanelState& p) {
             // The panel shows values clamped, quality to 100 and brightness to -100. Collecting
             // reads those sliders, so the record ends up at the clamped values.
             EXPECT_EQ(p.qualitySlider, 100);
             EXPECT_EQ(p.brightnessSlider, -100);
         },
         {},
         [](const ProcessingSettings& r) {
             EXPECT_EQ(r.quanlity, 100);
             EXPECT_EQ(r.lightValue, -100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from readerPresets and changes only the fields it tests.
        s = readerPresets();
        c.change(s);
        const ProcessingSettings before = s;
        // panelStateFor must leave the record alone, which the comparison with the copy checks for
        // the two values that get clamped.
        panel = panelStateFor(s, &fonts);
        EXPECT_EQ(s.quanlity, before.quanlity);
        EXPECT_EQ(s.lightValue, before.lightValue);
        c.shown(panel);
        channel.clear();
        // Cases with expected lines are refusals; the others must collect with no events.
        EXPECT_EQ(collect(), c.expected.empty());
        EXPECT_EQ(seen(channel), c.expected);
        // A null check means there is nothing to verify in the collected record.
        if (c.collected)
            c.collected(s);
    }
}

}  // namespace
}  // namespace rz
