// The crop tool: the kept rectangle of every rule, the start checks in order
// with their texts, and real files through cropOne (overwrite in the source's
// own format, list-mode names, the animated GIF refusal, BMP flattening,
// resolution).

#include <gtest/gtest.h>

#include <filesystem>

#include "services/ascii_text.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/crop/crop_picture.h"
#include "tools/crop/crop_rect.h"
#include "tools/crop/crop_run.h"
#include "tools/tool_test_support.h"

namespace rz {
namespace {

using test::ChannelEvent;
using test::RecordingChannel;
using test::TempFolder;

// ---- computeCropRect -------------------------------------------------------

struct RectRow {
    // Becomes the name of the instantiated test case, so it must be a valid gtest name and unique
    // across kRectRows.
    const char* name;
    CropSettings settings;
    // Width and height of the picture handed to computeCropRect.
    long W, H;
    CropRect expected;  // width, height, x, y
};

// Fixed-size settings use mode 0; the rows read anchor 0 as centre, 1 top-left, 2 bottom-left, 3
// top-right and 4 bottom-right, as their expected offsets show.
CropSettings fixed(const char* w, const char* h, int anchor = 0) {
    CropSettings s;
    s.mode = 0;
    s.fixedWidth = w;
    s.fixedHeight = h;
    s.anchor = anchor;
    return s;
}
// Percentage settings use mode 1, with whole per cent of each picture side.
CropSettings percent(const char* w, const char* h, int anchor = 0) {
    CropSettings s;
    s.mode = 1;
    s.percentWidth = w;
    s.percentHeight = h;
    s.anchor = anchor;
    return s;
}
// Aspect-ratio settings use mode 2, given as width to height.
CropSettings ratio(const char* w, const char* h, int anchor = 0) {
    CropSettings s;
    s.mode = 2;
    s.ratioWidth = w;
    s.ratioHeight = h;
    s.anchor = anchor;
    return s;
}
// Margin settings use mode 3; unit 0 fills the pixel fields and any other unit fills the
// percentage fields, leaving the other unit's fields empty.
CropSettings margins(int unit, const char* l, const char* r, const char* t, const char* b) {
    CropSettings s;
    s.mode = 3;
    s.marginUnit = unit;
    s.anchor = 4;  // ignored by the margins rule
    (unit ? s.percentLeft : s.pixelLeft) = l;
    (unit ? s.percentRight : s.pixelRight) = r;
    (unit ? s.percentTop : s.pixelTop) = t;
    (unit ? s.percentBottom : s.pixelBottom) = b;
    return s;
}

// Each RectRow becomes one test case through INSTANTIATE_TEST_SUITE_P below.
class ComputeCropRect : public ::testing::TestWithParam<RectRow> {};

TEST_P(ComputeCropRect, KeepsTheRuleRectangle) {
    const RectRow& row = GetParam();
    const CropRect r = computeCropRect(row.settings, row.W, row.H);
    // The streamed text shows the actual rectangle whenever it differs from the expected one.
    EXPECT_EQ(r, row.expected) << r.width << " x " << r.height << " at " << r.x << "," << r.y;
}

// Expected values traced by hand: an empty or zero field keeps the whole side, and a centred
// offset is the spare length halved and rounded down, so 300 on 1001 gives x 350. Bottom and right
// anchors put all the spare length before the rectangle, 601 - 200 = 401. A ratio keeps one full
// side: 3:4 on 1000x600 keeps 600 * 3 / 4 = 450 wide. Percentage margins subtract their sum once,
// rounded down: 25% of 999 cuts 249 and leaves 750, not the 751 left by cutting 99 and 149 apart.
// Every kept side is at least 1 pixel.
const RectRow kRectRows[] = {
    // Fixed size and the five anchors.
    {"FixedWidthOnlyCentre", fixed("800", ""), 1000, 600, {800, 600, 100, 0}},
    {"FixedCentreHalvesRoundDown", fixed("300", "200"), 1001, 601, {300, 200, 350, 200}},
    {"FixedTopLeft", fixed("300", "200", 1), 1001, 601, {300, 200, 0, 0}},
    {"FixedBottomLeft", fixed("300", "200", 2), 1001, 601, {300, 200, 0, 401}},
    {"FixedTopRight", fixed("300", "200", 3), 1001, 601, {300, 200, 701, 0}},
    {"FixedBottomRight", fixed("300", "200", 4), 1001, 601, {300, 200, 701, 401}},
    {"FixedLargerThanPictureKeepsAll", fixed("5000", "", 4), 1200, 800, {1200, 800, 0, 0}},
    {"FixedZeroKeepsFullExtent", fixed("0", "100"), 50, 300, {50, 100, 0, 100}},
    {"FixedOnOnePixelPicture", fixed("10", "10"), 1, 1, {1, 1, 0, 0}},
    {"FixedLeadingDigitsCount", fixed("12ab", ""), 100, 10, {12, 10, 44, 0}},
    // Percentage.
    {"PercentHalf", percent("50", "50"), 1000, 600, {500, 300, 250, 150}},
    {"PercentOneOfFiftyIsAtLeastOne", percent("1", ""), 50, 20, {1, 20, 24, 0}},
    {"PercentZeroKeepsFullWidth", percent("0", "50"), 50, 20, {50, 10, 0, 5}},
    {"PercentOverHundredKeepsFullWidth", percent("150", ""), 50, 20, {50, 20, 0, 0}},
    {"PercentHundredKeepsAll", percent("100", "100", 4), 333, 77, {333, 77, 0, 0}},
    {"PercentOddSizeRoundsDown", percent("33", "", 4), 101, 10, {33, 10, 68, 0}},
    // Aspect ratio.
    {"RatioWiderPictureCutsWidth", ratio("4", "3"), 1000, 600, {800, 600, 100, 0}},
    {"RatioSameToTwoDecimalsCutsNothing", ratio("16", "9"), 1920, 1080, {1920, 1080, 0, 0}},
    {"RatioThreeTwoOn1500x1000", ratio("3", "2"), 1500, 1000, {1500, 1000, 0, 0}},
    {"RatioSquareOnPortrait", ratio("1", "1"), 800, 801, {800, 800, 0, 0}},
    {"RatioSquareOnPortraitBottom", ratio("1", "1", 2), 800, 801, {800, 800, 0, 1}},
    {"RatioTallOnLandscapeKeepsHeight", ratio("3", "4"), 1000, 600, {450, 600, 275, 0}},
    {"RatioTallerThanPortrait", ratio("1", "3"), 600, 1000, {333, 1000, 133, 0}},
    {"RatioWideOnPortraitKeepsWidth", ratio("16", "9", 3), 900, 1600, {900, 506, 0, 0}},
    {"RatioEmptyCutsNothing", ratio("", "9"), 300, 200, {300, 200, 0, 0}},
    {"RatioZeroCutsNothing", ratio("0", "9"), 300, 200, {300, 200, 0, 0}},
    {"RatioOnOnePixelIsAtLeastOne", ratio("1", "9999"), 1, 1, {1, 1, 0, 0}},
    {"RatioExtremeRaisedToOne", ratio("9999", "1"), 100, 50, {100, 1, 0, 24}},
    // Margins in pixels.
    {"PixelMargins", margins(0, "10", "20", "5", ""), 100, 50, {70, 45, 10, 5}},
    {"PixelMarginsCrossLeaveAStrip", margins(0, "600", "600", "", ""), 1000, 40, {1, 40, 0, 0}},
    {"PixelMarginsMeetLeaveAStrip", margins(0, "", "", "25", "25"), 10, 50, {10, 1, 0, 0}},
    {"PixelMarginsOnOnePixel", margins(0, "0", "0", "0", "0"), 1, 1, {1, 1, 0, 0}},
    // Margins in per cent.
    {"PercentMarginsFromTheSum", margins(1, "10", "15", "", ""), 999, 10, {750, 10, 99, 0}},
    {"PercentMarginsHalfAndHalf", margins(1, "50", "50", "", ""), 10, 10, {1, 10, 0, 0}},
    {"PercentMarginsFiftyFortyNine", margins(1, "50", "49", "", ""), 10, 10, {1, 10, 5, 0}},
    {"PercentMarginsHundred", margins(1, "", "", "100", ""), 10, 10, {10, 1, 0, 0}},
    {"PercentMarginsZero", margins(1, "0", "0", "0", "0"), 7, 3, {7, 3, 0, 0}},
};

// The row name becomes the case name, for example
// Rules/ComputeCropRect.KeepsTheRuleRectangle/PixelMargins.
INSTANTIATE_TEST_SUITE_P(Rules, ComputeCropRect, ::testing::ValuesIn(kRectRows),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- the start checks --------------------------------------------------------

class CropToolTest : public ::testing::Test {
protected:
    // The picture fixtures and cropOne need the image library started before any picture is
    // written or read.
    void SetUp() override { test::startImageLibraryForTests(); }

    // A form meant to pass the start checks once the source folder holds a picture: the source
    // folder exists, the output folder does not yet, and the fixed rule has width 10. Each check
    // row then breaks one thing.
    CropForm folderForm() {
        CropForm f;
        f.sourceFolder = source.path();
        f.outputFolder = out.path() + "/out";
        f.settings.fixedWidth = "10";
        return f;
    }

    // Creates missing parent folders first, so names such as sub/c.bmp can be written.
    void writeSolid(const std::string& path, const char* format, long w = 40, long h = 30,
                    const char* colour = "#336699") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::writePicture(test::solidPicture(w, h, colour).get(), path, format);
    }

    // gtest builds a new fixture for each test, so every test starts with empty source and output
    // folders and a channel with no recorded events.
    TempFolder source;
    TempFolder out;
    RecordingChannel channel;
};

// One start check: the form change that trips it and the hint it must raise.
struct CheckRow {
    const char* name;
    std::function<void(CropForm&)> change;
    // Control the hint must point at.
    CropControl control;
    const char* title;
    const char* text;
    // Whether the failed check also moves focus to that control.
    bool focus;
};

// Each row starts from the valid form. The rows follow the order in which the checks run, and the
// second row trips two checks at once to show that the missing folder is reported before the empty
// rule.
TEST_F(CropToolTest, StartChecksComeInOrderWithTheirTexts) {
    writeSolid(source.file("a.jpg"), "JPEG");
    const std::vector<CheckRow> rows = {
        {"NoSourceFolder", [](CropForm& f) { f.sourceFolder.clear(); }, CropControl::SourceButton,
         "请选择【源图片文件夹】", "源图片文件夹不能为空", true},
        {"MissingFolderBeforeEmptyRule",
         [](CropForm& f) {
             // Both the folder and the width are now wrong, yet only the folder hint may appear.
             f.sourceFolder += "/gone";
             f.settings.fixedWidth.clear();
         },
         CropControl::SourceButton, "请重新选择", "选择的【源图片文件夹】不存在", true},
        {"NoLoadFormat", [](CropForm& f) { f.settings.loadFormats = 0; }, CropControl::JpgBox,
         "请选择", "加载的图片类型至少选择一项", false},
        {"EmptyList",
         [](CropForm& f) {
             // Switches to list mode while pictureList stays empty.
             f.settings.sourceType = 1;
             f.settings.loadFormats = 0;  // not consulted in list mode
         },
         CropControl::AddButton, "请先添加图片", "当前源图片列表为空", true},
        {"FixedBothEmpty", [](CropForm& f) { f.settings.fixedWidth.clear(); },
         CropControl::FixedWidth, "请输入", "宽与高至少填写一项", true},
        {"PercentBothEmpty", [](CropForm& f) { f.settings.mode = 1; }, CropControl::PercentWidth,
         "请输入", "宽与高至少填写一项", true},
        {"RatioWidthEmpty", [](CropForm& f) { f.settings.mode = 2; }, CropControl::RatioWidth,
         "请输入", "这里不能为空", true},
        {"RatioWidthZero",
         [](CropForm& f) {
             // The field is filled but below 1, so the text changes from the empty case to the
             // too-small case.
             f.settings.mode = 2;
             f.settings.ratioWidth = "0";
         },
         CropControl::RatioWidth, "请重新输入", "这里不能小于 1", true},
        {"RatioHeightEmpty",
         [](CropForm& f) {
             f.settings.mode = 2;
             // A valid width moves the check on to the height, which is still empty.
             f.settings.ratioWidth = "4";
         },
         CropControl::RatioHeight, "请输入", "这里不能为空", true},
        {"RatioHeightZero",
         [](CropForm& f) {
             f.settings.mode = 2;
             f.settings.ratioWidth = "4";
             // Leading zeros still read as 0, so this is refused as too small.
             f.settings.ratioHeight = "00";
         },
         CropControl::RatioHeight, "请重新输入", "这里不能小于 1", true},
        {"PixelMarginsAllEmpty",
         [](CropForm& f) {
             f.settings.mode = 3;
             f.settings.percentLeft = "5";  // the other unit's fields do not count
         },
         CropControl::PixelLeft, "请输入", "左、右、上、下至少填写一项", true},
        {"PercentMarginsAllEmpty",
         [](CropForm& f) {
             f.settings.mode = 3;
             f.settings.marginUnit = 1;
             // A pixel field is filled, yet with unit 1 only the percentage fields count.
             f.settings.pixelTop = "5";
         },
         CropControl::PercentLeft, "请输入", "左、右、上、下至少填写一项", true},
        {"NoSaveRadio", [](CropForm& f) { f.saveMode = CropSaveMode::None; },
         CropControl::SaveToFolderRadio, "请选择", "请选择图片处理后保存的方式", false},
        {"NoOutputFolder", [](CropForm& f) { f.outputFolder.clear(); }, CropControl::OutputButton,
         "请选择", "请选择图片处理后保存到的位置", false},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.name);
        CropForm f = folderForm();
        row.change(f);
        // Drops the previous row's events so the counts below cover this row alone.
        channel.clear();
        // A failed check returns no job list at all.
        EXPECT_FALSE(checkCropStart(f, channel).has_value());
        const auto hints = channel.eventsOf(ChannelEvent::Kind::Hint);
        // Exactly one hint: checking stops at the first failure.
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].control, controlId(row.control));
        EXPECT_EQ(hints[0].caption, row.title);
        EXPECT_EQ(hints[0].text, row.text);
        EXPECT_EQ(hints[0].hintIcon, HintIcon::Warning);
        // Rows with focus false raise the hint without moving focus.
        EXPECT_EQ(channel.eventsOf(ChannelEvent::Kind::Focus).size(), row.focus ? 1u : 0u);
        // No failed check may create the output folder; an empty folder name is replaced by a path
        // expected never to exist.
        EXPECT_FALSE(
            std::filesystem::exists(f.outputFolder.empty() ? "/nonexistent" : f.outputFolder));
    }
}

// The folder exists but nothing in it is croppable: the text file has the wrong extension, and the
// PNG is filtered out by loadFormats 1.
TEST_F(CropToolTest, AFolderWithoutCroppablePicturesIsRefusedWithHintAndBox) {
    test::writeTestFile(source.file("notes.txt"), "x");
    writeSolid(source.file("a.png"), "PNG");
    CropForm f = folderForm();
    f.settings.loadFormats = 1;  // jpg only
    EXPECT_FALSE(checkCropStart(f, channel).has_value());
    const auto hints = channel.eventsOf(ChannelEvent::Kind::Hint);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].caption, "请重新选择");
    EXPECT_EQ(hints[0].text, "没有可裁剪的图片");
    // This failure also raises a message box naming the folder, which none of the checks above do.
    const auto boxes = channel.eventsOf(ChannelEvent::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "文件夹 " + source.path() + " 中没有可裁剪的图片，请重新选择。");
    EXPECT_EQ(boxes[0].caption, "提示");
}

// With all these format bits set and subfolders included, the jobs come in the order a, b, sub/c.
// The TIFF is left out, an upper-case JPEG extension is still accepted, and each job's output
// folder mirrors its source subfolder.
TEST_F(CropToolTest, FolderJobsFollowTheFormatsAndSubfolders) {
    writeSolid(source.file("a.JPEG"), "JPEG");
    writeSolid(source.file("b.png"), "PNG");
    writeSolid(source.file("sub/c.bmp"), "BMP");
    writeSolid(source.file("sub/d.tif"), "TIFF");  // not a crop format
    CropForm f = folderForm();
    // Sets the low eleven format bits.
    f.settings.loadFormats = 0x7FF;
    f.includeSubfolders = true;
    auto jobs = checkCropStart(f, channel);
    ASSERT_TRUE(jobs.has_value());
    std::vector<std::string> names;
    // Strips the temporary roots so the names compare the same wherever the folders live.
    for (const ToolFile& j : *jobs)
        names.push_back(j.source.substr(source.path().size()) + " -> " +
                        j.outputFolder.substr(out.path().size()));
    EXPECT_EQ(names, (std::vector<std::string>{"/a.JPEG -> /out", "/b.png -> /out",
                                               "/sub/c.bmp -> /out/sub"}));
    // The start check creates the mirrored output subfolders before any picture is cropped.
    EXPECT_TRUE(std::filesystem::is_directory(out.path() + "/out/sub"));
}

TEST_F(CropToolTest, ListModeRefusesExactDuplicatesOnly) {
    std::vector<std::string> list;
    EXPECT_TRUE(addToPictureList(list, "/p/a.jpg"));
    EXPECT_FALSE(addToPictureList(list, "/p/a.jpg"));
    EXPECT_TRUE(addToPictureList(list, "/p/A.jpg"));
    EXPECT_EQ(list, (std::vector<std::string>{"/p/a.jpg", "/p/A.jpg"}));
    EXPECT_TRUE(isListPictureName("/x/Y.JPEG"));
    EXPECT_TRUE(isListPictureName("b.bmp"));
    EXPECT_FALSE(isListPictureName("c.tif"));
    EXPECT_FALSE(isListPictureName("/d.png/e"));
}

// ---- real files ---------------------------------------------------------------

std::vector<ToolPictureResult> runAll(const std::vector<ToolFile>& jobs, const CropOutput& output,
                                      RecordingChannel& channel) {
    // Routes cropOne's logs into the recording channel until the guard goes out of scope.
    test::ScopedProcessChannel guard(channel);
    std::vector<ToolPictureResult> results;
    // Runs the jobs one after another on this thread, unlike runCropPictures below.
    for (const ToolFile& job : jobs)
        results.push_back(cropOne(job, output));
    return results;
}

// Overwriting writes each result back over its source in that source's own format. The 200x100
// JPEG cut to 120x60 stays JPEG, the half-transparent PNG keeps its alpha, and the still GIF stays
// GIF.
TEST_F(CropToolTest, OverwriteLeavesADecodablePictureInTheSourceFormat) {
    writeSolid(source.file("photo.jpg"), "JPEG", 200, 100);
    {
        // The wand is freed at the end of this block, once the file is written.
        MagickWandPtr png = test::solidPicture(200, 100, "rgba(255,0,0,0.5)");
        test::writePicture(png.get(), source.file("clear.png"), "PNG");
    }
    writeSolid(source.file("still.gif"), "GIF", 200, 100);
    CropForm f = folderForm();
    f.settings.fixedWidth = "120";
    f.settings.fixedHeight = "60";
    f.settings.quality = 20;  // not used when overwriting
    f.saveMode = CropSaveMode::Overwrite;
    auto jobs = checkCropStart(f, channel);
    ASSERT_TRUE(jobs.has_value());
    ASSERT_EQ(jobs->size(), 3u);
    const auto results = runAll(*jobs, cropOutputOf(f), channel);
    for (const ToolPictureResult& r : results)
        EXPECT_EQ(r.status, ToolPictureStatus::Written) << r.output;

    const test::WrittenPicture jpeg = test::inspectPicture(source.file("photo.jpg"));
    EXPECT_TRUE(jpeg.readable);
    EXPECT_EQ(jpeg.format, "JPEG");
    EXPECT_EQ(jpeg.width, 120u);
    EXPECT_EQ(jpeg.height, 60u);
    // An overwritten JPEG is saved at quality 100, whatever quality the form holds.
    EXPECT_EQ(jpeg.quality, 100u);
    const test::WrittenPicture png = test::inspectPicture(source.file("clear.png"));
    EXPECT_EQ(png.format, "PNG");
    EXPECT_EQ(png.width, 120u);
    EXPECT_TRUE(png.hasAlpha);
    EXPECT_EQ(test::inspectPicture(source.file("still.gif")).format, "GIF");
    // No temporary or renamed copies remain beside the overwritten sources.
    EXPECT_EQ(test::treeOf(source.path()),
              (std::vector<std::string>{"clear.png", "photo.jpg", "still.gif"}));
}

// A source its owner cannot write is skipped, left untouched and logged instead of being
// overwritten.
TEST_F(CropToolTest, OverwriteLeavesAWriteProtectedSourceAlone) {
    writeSolid(source.file("keep.jpg"), "JPEG", 50, 50);
    std::filesystem::permissions(source.file("keep.jpg"), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
    // Raw bytes before the run, compared afterwards to prove the file was not rewritten.
    const std::string before = test::readTestFile(source.file("keep.jpg"));
    CropForm f = folderForm();
    f.saveMode = CropSaveMode::Overwrite;
    auto jobs = checkCropStart(f, channel);
    ASSERT_TRUE(jobs.has_value());
    const auto results = runAll(*jobs, cropOutputOf(f), channel);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, ToolPictureStatus::Skipped);
    EXPECT_EQ(test::readTestFile(source.file("keep.jpg")), before);
    // The log text puts CRLF between the message and the path.
    EXPECT_EQ(channel.logs(),
              std::vector<std::string>{"图片处理后保存时, 原图是只读文件, 没有覆盖:\r\n" +
                                       source.file("keep.jpg")});
}

// An animated GIF is never cropped, even with overwriting on: the job is skipped and logged, and
// the file's bytes stay as they were.
TEST_F(CropToolTest, AnimatedGifIsRefusedAndLeftAlone) {
    test::writeTestFile(source.file("moving.gif"), test::animatedGifBytes());
    const std::string before = test::readTestFile(source.file("moving.gif"));
    CropForm f = folderForm();
    f.saveMode = CropSaveMode::Overwrite;
    // The start check still accepts the GIF as a job; the refusal happens only in cropOne.
    auto jobs = checkCropStart(f, channel);
    ASSERT_TRUE(jobs.has_value());
    const auto results = runAll(*jobs, cropOutputOf(f), channel);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, ToolPictureStatus::Skipped);
    EXPECT_EQ(channel.logs(),
              std::vector<std::string>{"不支持裁剪动态gif图片:\r\n" + source.file("moving.gif")});
    EXPECT_EQ(test::readTestFile(source.file("moving.gif")), before);
}

// Two sources named a land in one output folder. The first keeps a.jpg and the next gets a(2).jpg,
// both with the jpg extension because keepFormat is off. A file that is not a picture fails and is
// logged through the progress sink.
TEST_F(CropToolTest, ListModeNamesAreNumberedAndUnreadablePicturesLogged) {
    writeSolid(source.file("a.jpg"), "JPEG");
    writeSolid(source.file("x/a.png"), "PNG");
    test::writeTestFile(source.file("bad.png"), "not a picture");
    CropForm f;
    f.settings.sourceType = 1;
    f.settings.fixedWidth = "10";
    f.outputFolder = out.path() + "/made";
    for (const char* name : {"a.jpg", "x/a.png", "bad.png"})
        f.pictureList.push_back(source.file(name));
    auto jobs = checkCropStart(f, channel);
    ASSERT_TRUE(jobs.has_value());
    // Several workers name the pictures as one would, in list order.
    test::RecordingToolProgress progress;
    // Three workers run the jobs, yet names follow list order, so results[0] still gets the plain
    // name.
    const PictureRunOutcome outcome = runCropPictures(*jobs, cropOutputOf(f), 3, progress, {});
    EXPECT_TRUE(outcome.completed());
    // bad.png leaves no file behind.
    EXPECT_EQ(test::treeOf(f.outputFolder), (std::vector<std::string>{"a(2).jpg", "a.jpg"}));
    ASSERT_EQ(outcome.run.results.size(), 3u);
    EXPECT_EQ(outcome.run.results[0].written, f.outputFolder + "/a.jpg");
    EXPECT_EQ(outcome.run.results[1].written, f.outputFolder + "/a(2).jpg");
    EXPECT_EQ(outcome.run.results[2].status, ToolStatus::Failed);
    EXPECT_EQ(progress.logs,
              std::vector<std::string>{"无法识别的图片:\r\n" + source.file("bad.png")});
    // The renamed picture is really cropped to the fixed width of 10.
    EXPECT_EQ(test::inspectPicture(f.outputFolder + "/a(2).jpg").width, 10u);
}

// With keepFormat on, a PNG keeps both its name and its format.
TEST_F(CropToolTest, KeepFormatUsesTheOwnExtensionAndFormat) {
    writeSolid(source.file("pic.PNG"), "PNG");
    writeSolid(source.file("noext"), "BMP");
    CropForm f;
    f.settings.sourceType = 1;
    f.settings.fixedWidth = "10";
    f.keepFormat = true;
    f.outputFolder = out.path();
    f.pictureList = {source.file("pic.PNG"), source.file("noext")};
    auto jobs = checkCropStart(f, channel);
    ASSERT_TRUE(jobs.has_value());
    runAll(*jobs, cropOutputOf(f), channel);
    EXPECT_EQ(test::inspectPicture(out.file("pic.PNG")).format, "PNG");
    // A name without an extension takes the chosen one, yet keeps its own format.
    EXPECT_EQ(test::inspectPicture(out.file("noext.jpg")).format, "BMP");
}

// A fully transparent blue BMP comes out of cropPicture with no alpha channel and white where it
// was transparent.
TEST_F(CropToolTest, BmpWithAlphaComesOutOpaqueOnWhite) {
    {
        MagickWandPtr bmp = test::solidPicture(20, 20, "rgba(0,0,255,0)");
        // Forces the alpha channel on, so the BMP is written with transparency.
        MagickSetImageAlphaChannel(bmp.get(), SetAlphaChannel);
        test::writePicture(bmp.get(), source.file("t.bmp"), "BMP");
    }
    CropSettings s = fixed("10", "10");
    test::ScopedProcessChannel guard(channel);
    MagickWandPtr cut = cropPicture(source.file("t.bmp"), s);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(MagickGetImageAlphaChannel(cut.get()));
    PixelWandPtr pixel = newPixelWand();
    MagickGetImagePixelColor(cut.get(), 5, 5, pixel.get());
    // Red and blue both at the full quantum range mean white, not the zero-alpha blue underneath,
    // which would have red 0.
    EXPECT_EQ(PixelGetRedQuantum(pixel.get()), QuantumRange);
    EXPECT_EQ(PixelGetBlueQuantum(pixel.get()), QuantumRange);
    EXPECT_EQ(MagickGetImageWidth(cut.get()), 10u);
}

// Whatever units the source stores, the cut picture reports pixels per inch. Per-centimetre values
// are multiplied by 2.54 and truncated, so 118.11 gives 299.9994 and then 299, and 28.35 gives 72.
// A picture with no resolution gets 72 by 72.
TEST_F(CropToolTest, ResolutionBecomesPixelsPerInch) {
    struct Row {
        const char* name;
        const char* format;  // PNG keeps dots per centimetre, JPEG per inch
        ResolutionType units;
        double x, y;
        ResolutionType expectedUnits;
        double expectedX, expectedY;
    };
    const Row rows[] = {
        {"PerCentimetreTruncated", "PNG", PixelsPerCentimeterResolution, 28.35, 118.11,
         PixelsPerInchResolution, 72, 299},
        {"PerInchKept", "JPEG", PixelsPerInchResolution, 300, 150, PixelsPerInchResolution, 300,
         150},
        {"NothingGives72", "PNG", UndefinedResolution, 0, 0, PixelsPerInchResolution, 72, 72},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MagickWandPtr pic = test::solidPicture(30, 30);
        MagickSetImageUnits(pic.get(), row.units);
        MagickSetImageResolution(pic.get(), row.x, row.y);
        const std::string path = source.file(row.name);
        test::writePicture(pic.get(), path, row.format);
        // Crops to width 10 at full height; only the resolution is checked.
        MagickWandPtr cut = cropPicture(path, fixed("10", ""));
        ASSERT_TRUE(cut);
        double x = 0, y = 0;
        MagickGetImageResolution(cut.get(), &x, &y);
        EXPECT_EQ(MagickGetImageUnits(cut.get()), row.expectedUnits);
        EXPECT_DOUBLE_EQ(x, row.expectedX);
        EXPECT_DOUBLE_EQ(y, row.expectedY);
    }
}

// setToolOption returns a value only when it refuses a line. An empty text is accepted and clears
// the field, 101 is refused for a percentage field, and 1x is refused for a fixed width.
TEST_F(CropToolTest, StoredFieldsReadBackAsTheirDigits) {
    CropSettings s;
    const auto table = cropOptionTable();
    // The crop option table holds 24 entries, and table[8] below is taken by position.
    EXPECT_EQ(table.size(), 24u);
    EXPECT_FALSE(setToolOption(table, "crop_ratio_width=16", s).has_value());
    EXPECT_EQ(s.ratioWidth, "16");
    EXPECT_FALSE(setToolOption(table, "crop_ratio_width=", s).has_value());
    EXPECT_EQ(s.ratioWidth, "");
    EXPECT_TRUE(setToolOption(table, "crop_percent_width=101", s).has_value());
    EXPECT_TRUE(setToolOption(table, "crop_fixed_width=1x", s).has_value());
    // For entry 8's rule, a stored 9999 reads back as its digits, while 0 and 10000 read back as
    // an empty field.
    EXPECT_EQ(acceptStoredField(table[8].rule, 0), "");
    EXPECT_EQ(acceptStoredField(table[8].rule, 9999), "9999");
    EXPECT_EQ(acceptStoredField(table[8].rule, 10000), "");
    // fieldValue reads only the leading digits, and gives 0 for an empty text.
    EXPECT_EQ(fieldValue("07x3"), 7);
    EXPECT_EQ(fieldValue(""), 0);
}

}  // namespace
}  // namespace rz
