/*
 * Tests the settings text format and its files. parseSettingsText reads key=value lines over the
 * reader's presets. saveSettings and writeDefaultSettings write GBK text with CRLF line ends in a
 * fixed key order. loadSettings and loadStartupSettings read files back, and startup creates
 * config.dat from the defaults when it is absent. presetsSpelledOut is the record an empty text
 * yields and is the base most expectations start from, while everyFieldSet gives fields distinct
 * values for the round trip. The write-failure test lowers the process file size limit around two
 * writes and then restores it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/processing_settings.h"
#include "services/program_folders.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// GBK bytes of 宋体.
const std::string kSongtiGbk = "\xCB\xCE\xCC\xE5";

// Spells out, field by field, the record an empty settings text produces. Any field not set here
// stays at the ProcessingSettings default.
ProcessingSettings presetsSpelledOut() {
    ProcessingSettings s;
    s.toColorspace = 2;
    s.sy_text_background_color = -1;
    s.bZoomSameScale = 1;
    s.fSizeValue = 100.0f;
    s.sy_text_fontSize = 26;
    s.sy_text_weight = 400;
    s.nTextSizeScaleValue = 6;
    s.nTiledSpacing = 16;
    s.sy_image_tiled_spacing = 16;
    s.dpi = -1;
    return s;
}

// The reader starts from the presets and overwrites only the keys present, so one line changes
// exactly one field.
TEST(SettingsText, AOneLineFileLeavesEveryOtherFieldAtItsPreset) {
    ProcessingSettings expected = presetsSpelledOut();
    expected.dpi = 300;
    EXPECT_EQ(parseSettingsText("dpi=300"), expected);
    EXPECT_EQ(parseSettingsText(""), presetsSpelledOut());
}

// Only these three keys are reset to 0 when out of range: maxFileSize keeps 1 to 99999, and
// zoomUnit and qualityMode keep 0 or 1.
TEST(SettingsText, ReaderRangeChecksOnlyItsThreeKeys) {
    struct Case {
        const char* line;
        // A pointer to member lets one table check a different int field per row.
        int ProcessingSettings::*field;
        int expected;
    };
    using S = ProcessingSettings;
    const Case cases[] = {
        {"maxFileSize=100000", &S::maxFileSize, 0},
        {"maxFileSize=0", &S::maxFileSize, 0},
        {"maxFileSize=-3", &S::maxFileSize, 0},
        {"maxFileSize=99999", &S::maxFileSize, 99999},
        {"maxFileSize=1", &S::maxFileSize, 1},
        {"zoomUnit=2", &S::zoomUnit, 0},
        {"zoomUnit=-1", &S::zoomUnit, 0},
        {"zoomUnit=1", &S::zoomUnit, 1},
        {"qualityMode=5", &S::qualityMode, 0},
        {"qualityMode=1", &S::qualityMode, 1},
        // Everything else is taken as written; the panel clamps when it shows it.
        {"quanlity=500", &S::quanlity, 500},
        {"sy_text_opacity=-7", &S::sy_text_opacity, -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSettingsText(c.line).*(c.field), c.expected) << c.line;
}

TEST(SettingsText, SplitsAtTheFirstEqualsSignAndSkipsWhatIsNotAKeyLine) {
    // Trace: the first line splits at its first '=', giving "a=b==c". "=42" has an empty key and
    // "dpi" has no '=', so both are skipped. "DPI" and " dpi" match no key, leaving dpi at its
    // preset -1. The later sizeValue line sets 20. The unknown key and the blank line are ignored.
    // "  31px" reads as 31, with leading spaces skipped and trailing letters dropped.
    const std::string text =
        "sy_text=a=b==c\n"
        "=42\n"
        "dpi\n"
        "DPI=7\n"   // keys are case-sensitive
        " dpi=8\n"  // and whole
        "sizeValue=10\n"
        "sizeValue=20\n"  // the last line wins
        "unknown_key=1\n"
        "\n"
        "sy_text_fontSize=  31px";
    ProcessingSettings s = parseSettingsText(text);
    EXPECT_EQ(s.sy_text, "a=b==c");
    EXPECT_EQ(s.dpi, -1);
    EXPECT_EQ(s.sizeValue, 20);
    EXPECT_EQ(s.sy_text_fontSize, 31);
}

TEST(SettingsText, CrLfAndLfFilesReadTheSameAndTheLastLineNeedsNoBreak) {
    // The last line has no line break, so the reader must take a line up to the end of the text.
    const std::string lf = "sy_text=水印\nsizeValue=640\nsy_text_fontName=" + kSongtiGbk;
    std::string crlf;
    // Inserts a carriage return before each line feed, giving the CRLF form of the same text.
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    const std::string gbkWatermark = "\xCB\xAE\xD3\xA1";  // 水印
    std::string lfGbk = lf;
    // Files hold GBK, so the UTF-8 watermark is replaced by its GBK bytes. The checks below expect
    // text values to come back as UTF-8.
    lfGbk.replace(lfGbk.find("水印"), std::string("水印").size(), gbkWatermark);
    std::string crlfGbk = crlf;
    crlfGbk.replace(crlfGbk.find("水印"), std::string("水印").size(), gbkWatermark);

    ProcessingSettings a = parseSettingsText(lfGbk);
    ProcessingSettings b = parseSettingsText(crlfGbk);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.sy_text, "水印");
    EXPECT_EQ(a.sizeValue, 640);
    EXPECT_EQ(a.sy_text_fontName, "宋体");
    // Only one carriage return belongs to the line end.
    EXPECT_EQ(parseSettingsText("sy_text=x\r\r\n").sy_text, "x\r");
}

TEST(SettingsText, NumbersAreReadLikeScanfWithTheOpenCasesDecided) {
    struct Case {
        const char* line;
        int ProcessingSettings::*field;
        int expected;
    };
    using S = ProcessingSettings;
    // Text with no number reads as 0 rather than keeping the preset, so toColorspace goes from 2
    // to 0 and the font size from 26 to 0. A leading '+' is accepted, and values past the int
    // range saturate at INT_MAX or INT_MIN.
    const Case cases[] = {
        // No number at all reads 0, presets included.
        {"toColorspace=abc", &S::toColorspace, 0},
        {"sy_text_fontSize=", &S::sy_text_fontSize, 0},
        {"dpi=+72", &S::dpi, 72},
        {"dpi=99999999999", &S::dpi, INT_MAX},
        {"lightValue=-99999999999", &S::lightValue, INT_MIN},
        // Colours: the border colour is read unsigned, keeping the bits.
        {"sy_text_border_color=4294967295", &S::sy_text_border_color, -1},
        {"sy_text_border_color=-1", &S::sy_text_border_color, -1},
        {"sy_text_border_color=16711680", &S::sy_text_border_color, 0xFF0000},
        {"sy_text_background_color=-1", &S::sy_text_background_color, -1},
        {"border_color=255", &S::border_color, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSettingsText(c.line).*(c.field), c.expected) << c.line;

    // fSizeValue parses decimals and leading spaces, while text that is not a number, and "inf",
    // both give 0.
    EXPECT_FLOAT_EQ(parseSettingsText("fSizeValue=50.5").fSizeValue, 50.5f);
    EXPECT_FLOAT_EQ(parseSettingsText("fSizeValue= 12").fSizeValue, 12.0f);
    EXPECT_FLOAT_EQ(parseSettingsText("fSizeValue=abc").fSizeValue, 0.0f);
    EXPECT_FLOAT_EQ(parseSettingsText("fSizeValue=inf").fSizeValue, 0.0f);
}

TEST(SettingsText, OverlongTextsAreCutAtTheFieldOnACharacterBoundary) {
    // 1 + 150 * 2 GBK bytes: the field holds 255, so 'a' and 127 characters stay.
    std::string gbk = "a";
    std::string utf8 = "a";
    // Worked numbers: 'a' plus 127 two-byte characters is 1 + 254 = 255 GBK bytes, which fits the
    // field. A 128th character would make 257 and is not split, so the expected UTF-8 text keeps
    // 127.
    for (int i = 0; i < 150; ++i) {
        gbk += "\xD6\xD0";  // 中
        if (i < 127)
            utf8 += "中";
    }
    EXPECT_EQ(parseSettingsText("sy_text=" + gbk).sy_text, utf8);
    // The colour field keeps only the first seven characters, dropping the trailing "ff".
    EXPECT_EQ(parseSettingsText("sy_text_htmlColor=#00ff00ff").sy_text_htmlColor, "#00ff00");

    // ASCII bytes are one character each, so a 400-byte path keeps exactly 259.
    std::string path(400, 'p');
    EXPECT_EQ(parseSettingsText("sy_image=" + path).sy_image, std::string(259, 'p'));
}

TEST(SettingsText, ATextValueThatIsNotGbkIsIgnored) {
    // The lone byte is not GBK, so the second line is dropped and the first line's value stays.
    ProcessingSettings s = parseSettingsText("sy_text=kept\nsy_text=\x81\n");
    EXPECT_EQ(s.sy_text, "kept");
}

// Builds a record where the listed int fields get 101, 102 and so on in list order. The remaining
// fields get hand-picked values.
ProcessingSettings everyFieldSet() {
    ProcessingSettings s;
    int next = 1;
    // Distinct values per field, so a key written under the wrong name shows up.
    for (int ProcessingSettings::*f : {
             &ProcessingSettings::bSize,
             &ProcessingSettings::zoomType,
             &ProcessingSettings::sizeType,
             &ProcessingSettings::sizeValue,
             &ProcessingSettings::bZoomSameScale,
             &ProcessingSettings::bQuanlity,
             &ProcessingSettings::quanlity,
             &ProcessingSettings::bSYText,
             &ProcessingSettings::sy_text_rotate,
             &ProcessingSettings::sy_text_opacity,
             &ProcessingSettings::sy_text_w_direction,
             &ProcessingSettings::sy_text_w_value,
             &ProcessingSettings::sy_text_h_direction,
             &ProcessingSettings::sy_text_h_value,
             &ProcessingSettings::sy_text_fontSize,
             &ProcessingSettings::sy_text_isItalic,
             &ProcessingSettings::sy_text_isBold,
             &ProcessingSettings::sy_text_weight,
             &ProcessingSettings::sy_text_isUnderlineDecoration,
             &ProcessingSettings::sy_text_isLineThroughDecoration,
             &ProcessingSettings::sy_text_border_size,
             &ProcessingSettings::sy_text_border_corner_radius,
             &ProcessingSettings::sy_text_padding_left_right,
             &ProcessingSettings::sy_text_padding_top_bottom,
             &ProcessingSettings::bTextSizeScale,
             &ProcessingSettings::nTextSizeScaleValue,
             &ProcessingSettings::nTextSizeScaleType,
             &ProcessingSettings::bTiled,
             &ProcessingSettings::nTiledSpacing,
             &ProcessingSettings::bSYImage,
             &ProcessingSettings::sy_image_w_direction,
             &ProcessingSettings::sy_image_w_value,
             &ProcessingSettings::sy_image_h_direction,
             &ProcessingSettings::sy_image_h_value,
             &ProcessingSettings::sy_image_rotate,
             &ProcessingSettings::sy_image_opacity,
             &ProcessingSettings::sy_image_tiled,
             &ProcessingSettings::sy_image_tiled_spacing,
             &ProcessingSettings::bBorder,
             &ProcessingSettings::border_location,
             &ProcessingSettings::border_size,
             &ProcessingSettings::border_padding,
             &ProcessingSettings::bLight,
             &ProcessingSettings::bContrast,
             &ProcessingSettings::bClearly,
             &ProcessingSettings::bConvertBlackToWhite,
             &ProcessingSettings::bRemovePhotoOtherInfo,
             &ProcessingSettings::bColorspaceTo,
             &ProcessingSettings::fromColorspace,
             &ProcessingSettings::toColorspace,
             &ProcessingSettings::bUseSRGB_ICC,
             &ProcessingSettings::bDpi,
             &ProcessingSettings::dpi,
             &ProcessingSettings::bDpiResample,
         }) {
        s.*f = 100 + next++;
    }
    // These values are inside the ranges the reader checks. A value it resets to 0 would not
    // survive the round trip.
    s.zoomUnit = 1;
    s.qualityMode = 1;
    s.maxFileSize = 99999;
    s.lightValue = -100;
    s.contrastValue = 55;
    s.clearlyValue = -1;
    s.fSizeValue = 123.456f;
    // Non-ASCII text, spaces and an '=' inside a value exercise both the GBK conversion and the
    // split at the first '='. All of them must be representable in GBK, or saveSettings refuses
    // the record.
    s.sy_text = "版权所有 · 2024";
    s.sy_text_fontName = "微软雅黑";
    s.sy_text_htmlColor = "#a1b2c3";
    s.sy_image = "/home/用户/水印 logo=1.png";
    s.sy_text_rgbColors = 0x00C3B2A1;
    s.sy_text_background_color = -1;
    // The high bit is set so that the unsigned read of the border colour must preserve it.
    s.sy_text_border_color = static_cast<int>(0xFFFFFFFEu);
    s.border_color = 0x00FFFFFF;
    return s;
}

TEST(SettingsFile, SavingAndLoadingReproducesEveryField) {
    test::TempFolder dir;
    const std::string path = dir.file("every.sz");
    const ProcessingSettings original = everyFieldSet();
    ASSERT_TRUE(saveSettings(original, path));
    ProcessingSettings loaded;
    ASSERT_TRUE(loadSettings(loaded, path));
    EXPECT_EQ(loaded, original);
}

// The expected bytes show the rules: every key, in table order, ints in decimal, fSizeValue with
// six decimals, text in GBK, CRLF between lines and none after the last.
TEST(SettingsFile, WritesEveryKeyInItsFixedOrderAsGbkWithCrLfBetweenLines) {
    test::TempFolder dir;
    const std::string path = dir.file("presets.sz");
    ProcessingSettings s = presetsSpelledOut();
    s.sy_text_fontName = "宋体";
    ASSERT_TRUE(saveSettings(s, path));
    const std::string expected =
        "bSize=0\r\nzoomType=0\r\nsizeType=0\r\nzoomUnit=0\r\nsizeValue=0\r\n"
        "fSizeValue=100.000000\r\nbZoomSameScale=1\r\nbQuanlity=0\r\nquanlity=0\r\n"
        "qualityMode=0\r\nmaxFileSize=0\r\nbSYText=0\r\nsy_text=\r\nsy_text_rotate=0\r\n"
        "sy_text_opacity=0\r\nsy_text_w_direction=0\r\nsy_text_w_value=0\r\n"
        "sy_text_h_direction=0\r\nsy_text_h_value=0\r\nsy_text_fontName=" +
        kSongtiGbk +
        "\r\nsy_text_fontSize=26\r\nsy_text_isBold=0\r\nsy_text_isItalic=0\r\n"
        "sy_text_weight=400\r\nsy_text_isUnderlineDecoration=0\r\n"
        "sy_text_isLineThroughDecoration=0\r\nsy_text_htmlColor=\r\nsy_text_rgbColors=0\r\n"
        "sy_text_background_color=-1\r\nsy_text_border_color=0\r\nsy_text_border_size=0\r\n"
        "sy_text_border_corner_radius=0\r\nsy_text_padding_left_right=0\r\n"
        "sy_text_padding_top_bottom=0\r\nbTextSizeScale=0\r\nnTextSizeScaleValue=6\r\n"
        "nTextSizeScaleType=0\r\nbTiled=0\r\nnTiledSpacing=16\r\nbSYImage=0\r\nsy_image=\r\n"
        "sy_image_w_direction=0\r\nsy_image_w_value=0\r\nsy_image_h_direction=0\r\n"
        "sy_image_h_value=0\r\nsy_image_rotate=0\r\nsy_image_opacity=0\r\nsy_image_tiled=0\r\n"
        "sy_image_tiled_spacing=16\r\nbBorder=0\r\nborder_location=0\r\nborder_size=0\r\n"
        "border_color=0\r\nborder_padding=0\r\nbLight=0\r\nlightValue=0\r\nbContrast=0\r\n"
        "contrastValue=0\r\nbClearly=0\r\nclearlyValue=0\r\nbConvertBlackToWhite=0\r\n"
        "bRemovePhotoOtherInfo=0\r\nbColorspaceTo=0\r\nfromColorspace=0\r\ntoColorspace=2\r\n"
        "bUseSRGB_ICC=0\r\nbDpi=0\r\ndpi=-1\r\nbDpiResample=0";
    EXPECT_EQ(test::readTestFile(path), expected);
}

// Unlike saveSettings, the default file holds only its 42 keys in their own order, writes
// fSizeValue as "100", and ends with a CRLF.
TEST(SettingsFile, TheDefaultFileIsByteExact) {
    test::TempFolder dir;
    const std::string path = dir.file("default_photo_process.sz");
    ASSERT_TRUE(writeDefaultSettings(path));
    const std::string expected =
        "bSize=0\r\nzoomType=0\r\nsizeType=0\r\nzoomUnit=0\r\nsizeValue=750\r\n"
        "fSizeValue=100\r\nbZoomSameScale=1\r\nbQuanlity=0\r\nquanlity=91\r\nqualityMode=0\r\n"
        "maxFileSize=0\r\nbTextSizeScale=0\r\nnTextSizeScaleValue=6\r\nnTextSizeScaleType=0\r\n"
        "bTiled=0\r\nnTiledSpacing=16\r\nsy_text=\r\nsy_text_w_direction=2\r\n"
        "sy_text_w_value=16\r\nsy_text_h_direction=2\r\nsy_text_h_value=16\r\n"
        "sy_text_rotate=0\r\nsy_text_opacity=100\r\nsy_text_fontName=" +
        kSongtiGbk +
        "\r\nsy_text_fontSize=26\r\nsy_text_isBold=0\r\nsy_text_isItalic=0\r\n"
        "sy_text_weight=400\r\nsy_text_htmlColor=#000000\r\nsy_text_rgbColors=0\r\n"
        "sy_image=\r\nsy_image_w_direction=2\r\nsy_image_w_value=16\r\n"
        "sy_image_h_direction=2\r\nsy_image_h_value=16\r\nsy_image_rotate=0\r\n"
        "sy_image_opacity=100\r\nsy_image_tiled=0\r\nsy_image_tiled_spacing=16\r\nbDpi=0\r\n"
        "dpi=-1\r\nbDpiResample=0\r\n";
    const std::string written = test::readTestFile(path);
    EXPECT_EQ(written, expected);
    // 745 bytes with 42 line feeds means 42 CRLF pairs; removing one carriage return per line
    // gives 703.
    EXPECT_EQ(written.size(), 745u);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 42);
    EXPECT_EQ(written.size() - 42, 703u);  // the same text with LF ends
}

TEST(SettingsFile, AMissingConfigFileIsCreatedWithTheDefaultsAndOtherFilesFail) {
    test::TempFolder dir;
    // The temp folder starts empty, so config.dat is absent and startup must write the default
    // text and then load it.
    setProgramFolderForTesting(dir.path());
    test::RecordingChannel channel;
    ProcessingSettings s;
    // A value outside the defaults shows that the record is overwritten, not merged.
    s.sizeValue = 12345;

    ASSERT_TRUE(loadStartupSettings(s, channel));
    EXPECT_EQ(test::readTestFile(dir.file("config.dat")), defaultSettingsText());
    EXPECT_EQ(s.sizeValue, 750);
    EXPECT_EQ(s.quanlity, 91);
    EXPECT_EQ(s.sy_text_fontName, "宋体");
    EXPECT_EQ(s.sy_text_htmlColor, "#000000");
    EXPECT_EQ(s.sy_text_background_color, -1);  // not in the default text: preset
    EXPECT_EQ(s.toColorspace, 2);
    EXPECT_TRUE(channel.events().empty());

    ProcessingSettings other;
    // Plain loadSettings, unlike startup, fails on a missing file and creates nothing.
    EXPECT_FALSE(loadSettings(other, dir.file("missing.sz")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.sz")));

    // An empty file loads successfully as the presets, replacing the 5.
    test::writeTestFile(dir.file("empty.sz"), "");
    other.sizeValue = 5;
    ASSERT_TRUE(loadSettings(other, dir.file("empty.sz")));
    EXPECT_EQ(other, presetsSpelledOut());
}

TEST(SettingsFile, TheStartUpTellsTheUserWhenConfigCannotBeRead) {
    test::TempFolder dir;
    // The program folder itself is missing: config.dat can neither be read nor made.
    setProgramFolderForTesting(dir.file("gone/deeper"));
    // Removing the parent as well guarantees that no folder exists to write into.
    std::filesystem::remove_all(dir.file("gone"));
    test::RecordingChannel channel;
    ProcessingSettings s;
    EXPECT_FALSE(loadStartupSettings(s, channel));
    auto messages = channel.eventsOf(test::ChannelEvent::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "读取配置信息出错");
    EXPECT_EQ(messages[0].caption, "提示");
    EXPECT_EQ(messages[0].messageIcon, MessageIcon::Error);
    EXPECT_EQ(s, parseSettingsText(defaultSettingsText()));
}

TEST(SettingsFile, AFailedWriteReturnsFalseAndLeavesTheOldFileWhole) {
    test::TempFolder dir;
    const std::string path = dir.file("config.dat");
    test::writeTestFile(path, "sizeValue=640");

    // Text the file cannot hold is refused before anything is written.
    ProcessingSettings s = presetsSpelledOut();
    s.sy_text = "emoji 😀";
    EXPECT_FALSE(saveSettings(s, path));
    // A line break inside a value would split it into two lines on reading, so the save is
    // refused.
    s.sy_text = "two\nlines";
    EXPECT_FALSE(saveSettings(s, path));
    EXPECT_EQ(test::readTestFile(path), "sizeValue=640");

    // A disk that refuses the bytes (a file size limit stands in for a full disk:
    // it binds root too).
    s.sy_text = "ok";
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the
    // signal makes the write fail with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 100 bytes is less than either file needs, so both writers fail partway through.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    bool saved = saveSettings(s, path);
    bool defaults = writeDefaultSettings(path);
    // The old limit is restored right after the two writes, so no later step runs under the
    // 100-byte cap.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(defaults);
    EXPECT_EQ(test::readTestFile(path), "sizeValue=640");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);  // no temporary left behind
}

TEST(SettingsLabels, KeepRatioNamesTheDimensionThatFollows) {
    struct Case {
        int zoomType, sizeType;
        const char* expected;
    };
    // The first part of the label follows sizeType (0 or 1), and the ending follows zoomType (0, 1
    // or 2).
    const Case cases[] = {
        {0, 0, "高度等比例缩小"}, {0, 1, "宽度等比例缩小"}, {1, 0, "高度等比例放大"},
        {1, 1, "宽度等比例放大"}, {2, 0, "高度等比例缩放"}, {2, 1, "宽度等比例缩放"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        EXPECT_EQ(keepRatioLabel(c.zoomType, c.sizeType), c.expected);
    }
}

TEST(SettingsLabels, QualityGradesAtSixtyAndNinety) {
    // Grades by value: 90 and above gets one suffix, 60 to 89 another, and below 60 the third. The
    // number itself is printed as given.
    EXPECT_EQ(qualityLabel(100), "100(高)");
    EXPECT_EQ(qualityLabel(90), "90(高)");
    EXPECT_EQ(qualityLabel(89), "89(中)");
    EXPECT_EQ(qualityLabel(60), "60(中)");
    EXPECT_EQ(qualityLabel(59), "59(低)");
    EXPECT_EQ(qualityLabel(10), "10(低)");
}

TEST(SettingsLabels, FontSummaryNamesTheStyle) {
    ProcessingSettings s;
    s.sy_text_fontName = "宋体";
    s.sy_text_fontSize = 26;
    s.sy_text_htmlColor = "#ff0000";
    struct Case {
        int italic, weight;
        const char* suffix;
    };
    // Bold comes from a weight of 700, with sy_text_isBold left at its default. Italic together
    // with bold yields one combined suffix, not two.
    const Case cases[] = {
        {0, 400, ""}, {1, 400, ", 斜体"}, {0, 700, ", 粗体"}, {1, 700, ", 粗斜体"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        s.sy_text_isItalic = c.italic;
        s.sy_text_weight = c.weight;
        EXPECT_EQ(fontSummary(s), std::string("字体:宋体, 大小:26, 颜色:#ff0000") + c.suffix);
    }
}

}  // namespace
}  // namespace rz
