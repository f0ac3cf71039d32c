// The slice tool: the division of a side, piece names and their copy numbers,
// the page's bytes, and real pictures cut into pieces (PNG-8 sharing one
// palette, GIF first frames, transparency on white, stop between pieces).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "services/gbk.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/slice/slice_grid.h"
#include "tools/slice/slice_page.h"
#include "tools/slice/slice_run.h"
#include "tools/tool_test_support.h"

namespace rz {
namespace {

using test::ChannelEvent;
using test::RecordingChannel;
using test::TempFolder;
using Kind = SliceDivision::Kind;

TEST(SliceGrid, DividesASide) {
    struct Row {
        const char* name;
        long length;
        SliceDivision division;
        std::vector<long> parts;
    };
    // Count spreads the remainder over the first parts: 605 / 3 is 201 remainder 2, giving 202,
    // 202, 201, and 10 / 7 is 1 remainder 3, giving three 2s and four 1s. A count above the length
    // stops at one-pixel parts. Pixels gives full parts, then the remainder, so 1000 by 300 ends
    // with a part of 100.
    const Row rows[] = {
        {"OffIsOnePart", 605, {Kind::Off, 0}, {605}},
        {"CountFirstPartsLonger", 605, {Kind::Count, 3}, {202, 202, 201}},
        {"CountEven", 600, {Kind::Count, 3}, {200, 200, 200}},
        {"CountTwoOfFive", 5, {Kind::Count, 2}, {3, 2}},
        {"CountSevenOfTen", 10, {Kind::Count, 7}, {2, 2, 2, 1, 1, 1, 1}},
        {"CountAboveLengthGivesPixels", 3, {Kind::Count, 4}, {1, 1, 1}},
        {"CountEqualToLength", 3, {Kind::Count, 3}, {1, 1, 1}},
        {"PixelsLastIsTheRemainder", 1000, {Kind::Pixels, 300}, {300, 300, 300, 100}},
        {"PixelsExact", 800, {Kind::Pixels, 400}, {400, 400}},
        {"PixelsLongerThanSide", 50, {Kind::Pixels, 9999}, {50}},
        {"OnePixelSide", 1, {Kind::Count, 5}, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(divideSide(row.length, row.division), row.parts);
    }
}

TEST(SliceGrid, PieceNamesFollowTheTotalAndCopiesPadWithSpaces) {
    struct Row {
        const char* name;
        int number, total;
        std::set<std::string> taken;
        const char* expected;
    };
    // The number's width is the digit count of the total, capped at 4: 9 gives 1 digit, 10 gives
    // 2, 101 gives 3, and 1000 or more gives 4, though 12345 is still written in full. When a name
    // is taken, the padding becomes spaces, and "(2)" or the next free count is added.
    const Row rows[] = {
        {"NineAreSingleDigits", 9, 9, {}, "/o/s/scene-9.jpg"},
        {"TenAreTwoDigits", 1, 10, {}, "/o/s/scene-01.jpg"},
        {"HundredAreThree", 100, 100, {}, "/o/s/scene-100.jpg"},
        {"HundredAndOne", 1, 101, {}, "/o/s/scene-001.jpg"},
        {"ThousandAreFour", 7, 1000, {}, "/o/s/scene-0007.jpg"},
        {"OverThousandStayFour", 12345, 20000, {}, "/o/s/scene-12345.jpg"},
        {"CopyOfSingleDigit", 1, 9, {"/o/s/scene-1.jpg"}, "/o/s/scene-1(2).jpg"},
        {"CopyPadsWithASpace", 1, 10, {"/o/s/scene-01.jpg"}, "/o/s/scene- 1(2).jpg"},
        {"ThirdCopy",
         3,
         500,
         {"/o/s/scene-003.jpg", "/o/s/scene-  3(2).jpg"},
         "/o/s/scene-  3(3).jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The set of existing paths stands in for the disk check that slicePieceName asks through
        // its callback.
        auto taken = [&](const std::string& p) { return row.taken.count(p) > 0; };
        EXPECT_EQ(slicePieceName("/o/s", "scene", row.number, row.total, ".jpg", taken),
                  row.expected);
    }
}

TEST(SlicePageText, AnyNumberOfPiecesIsWrittenWhole) {
    TempFolder folder;
    // 100 x 100 pieces with long names: a page well past 2 MiB.
    const std::string longFolder = folder.path() + "/" + std::string(200, 'p');
    // The page title is the picture's file name, as the expected HTML in the two-by-two test
    // shows.
    SlicePage page("长.jpg");
    for (int r = 0; r < 100; ++r) {
        page.beginRow();
        for (int c = 0; c < 100; ++c)
            page.addPiece(longFolder + "/长-" + std::to_string(r * 100 + c + 1) + ".jpg", 10, 10);
        page.endRow();
    }
    const std::string text = page.finish();
    ASSERT_GT(text.size(), 2u * 1024 * 1024);
    const std::string path = slicePagePath(folder.path(), "长");
    // An empty optional means the page was written. The file's bytes are then the GBK form of the
    // UTF-8 text, end to end.
    ASSERT_FALSE(writeSlicePage(path, text).has_value());
    const std::string written = test::readTestFile(path);
    EXPECT_EQ(written, *utf8ToGbk(text));
    EXPECT_TRUE(written.ends_with("</table>\r\n</body>\r\n</html>"));
    // Once 长.html exists, the next page path for the same name is numbered.
    EXPECT_EQ(slicePagePath(folder.path(), "长"), folder.path() + "/长(2).html");
}

class SliceToolTest : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }

    SliceForm form() {
        SliceForm f;
        f.sourceFolder = source.path();
        // The output folder is a subfolder that does not exist yet, so the slicing has to create
        // it.
        f.outputFolder = out.path() + "/out";
        return f;
    }
    // Gathers the files, then cuts them one at a time on this thread. The guard sends the logs to
    // the fixture channel, which the tests read afterwards.
    std::vector<ToolPictureResult> run(const SliceForm& f) {
        test::ScopedProcessChannel guard(channel);
        std::vector<ToolFile> files;
        EXPECT_EQ(gatherSliceFiles(f, channel, {}, files), ToolFilesOutcome::Ready);
        std::vector<ToolPictureResult> results;
        for (const ToolFile& file : files)
            results.push_back(sliceOne(file, f.settings));
        return results;
    }

    TempFolder source;
    TempFolder out;
    RecordingChannel channel;
};

TEST_F(SliceToolTest, StartChecksComeInOrderWithTheirTexts) {
    struct Row {
        const char* name;
        std::function<void(SliceForm&)> change;
        std::vector<SliceControl> controls;
        const char* title;
        const char* text;
        HintIcon icon;
    };
    // The rows follow the order of checkSliceStart. NoDivision changes nothing, because the
    // default form has neither division ticked. That raises one hint for each of the two boxes,
    // with the same caption and text.
    const std::vector<Row> rows = {
        {"NoSource",
         [](SliceForm& f) { f.sourceFolder.clear(); },
         {SliceControl::SourceButton},
         "请选择【源图片文件夹】",
         "源图片文件夹不能为空",
         HintIcon::Warning},
        {"MissingSource",
         [](SliceForm& f) { f.sourceFolder += "/gone"; },
         {SliceControl::SourceButton},
         "请重新选择",
         "选择的【源图片文件夹】不存在",
         HintIcon::Warning},
        {"NoFormat",
         [](SliceForm& f) { f.settings.loadFormats = 0; },
         {SliceControl::JpgBox},
         "请选择",
         "加载的图片类型至少选择一项",
         HintIcon::Warning},
        {"NoDivision",
         [](SliceForm&) {},
         {SliceControl::HorizontalBox, SliceControl::VerticalBox},
         "看这里",
         "【水平划分】与【垂直划分】至少勾选一项",
         HintIcon::Warning},
        {"HorizontalCountEmpty",
         [](SliceForm& f) { f.settings.horizontal = 1; },
         {SliceControl::HorizontalCountField},
         "请输入",
         "这里不能为空",
         HintIcon::Warning},
        {"HorizontalPixelsZero",
         [](SliceForm& f) {
             f.settings.horizontal = 1;
             f.settings.horizontalByPixels = 1;
             f.settings.horizontalPixels = "0";
             f.settings.horizontalCount = "3";  // the other radio's field does not count
         },
         {SliceControl::HorizontalPixelsField},
         "输入错误",
         "这里不能小于1",
         HintIcon::Error},
        {"VerticalAfterAGoodHorizontal",
         [](SliceForm& f) {
             // The valid horizontal count 2 shows that the vertical fields are checked only after
             // the horizontal ones pass.
             f.settings.horizontal = 1;
             f.settings.horizontalCount = "2";
             f.settings.vertical = 1;
             f.settings.verticalCount = "0";
         },
         {SliceControl::VerticalCountField},
         "输入错误",
         "这里不能小于1",
         HintIcon::Error},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SliceForm f = form();
        row.change(f);
        channel.clear();
        EXPECT_FALSE(checkSliceStart(f, channel));
        const auto hints = channel.eventsOf(ChannelEvent::Kind::Hint);
        ASSERT_EQ(hints.size(), row.controls.size());
        for (std::size_t i = 0; i < hints.size(); ++i) {
            EXPECT_EQ(hints[i].control, controlId(row.controls[i]));
            EXPECT_EQ(hints[i].caption, row.title);
            EXPECT_EQ(hints[i].text, row.text);
            EXPECT_EQ(hints[i].hintIcon, row.icon);
        }
    }
    // A form with only a vertical division by 10 pixels passes.
    SliceForm good = form();
    good.settings.vertical = 1;
    good.settings.verticalByPixels = 1;
    good.settings.verticalPixels = "10";
    EXPECT_TRUE(checkSliceStart(good, channel));
}

TEST_F(SliceToolTest, TwoByTwoPiecesAndTheirPageBytes) {
    // A 5x3 picture cut 2x2 gives columns 3 and 2 and rows 2 and 1. Pieces are numbered along each
    // row, so piece 3 is the 3x1 piece at the lower left.
    test::writePicture(test::solidPicture(5, 3).get(), source.file("风景.jpg"), "JPEG");
    SliceForm f = form();
    f.settings.horizontal = f.settings.vertical = 1;
    f.settings.horizontalCount = f.settings.verticalCount = "2";
    auto results = run(f);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].status, ToolPictureStatus::Written) << results[0].failureText;
    const std::string o = f.outputFolder;
    EXPECT_EQ(test::treeOf(o),
              (std::vector<std::string>{"风景.html", "风景/", "风景/风景-1.jpg", "风景/风景-2.jpg",
                                        "风景/风景-3.jpg", "风景/风景-4.jpg"}));
    // The page uses CRLF lines, absolute src paths and each piece's own size, and it is compared
    // as GBK bytes.
    const std::string expected =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=gbk\">\r\n<title>风景.jpg</title>\r\n</head>\r\n<body "
        "bgcolor=\"#FFFFFF\">\r\n<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n"
        "<tr>\r\n<td><img src=\"" +
        o + "/风景/风景-1.jpg\" width=\"3\" height=\"2\"></td>\r\n<td><img src=\"" + o +
        "/风景/风景-2.jpg\" width=\"2\" height=\"2\"></td>\r\n</tr>\r\n<tr>\r\n<td><img src=\"" +
        o + "/风景/风景-3.jpg\" width=\"3\" height=\"1\"></td>\r\n<td><img src=\"" + o +
        "/风景/风景-4.jpg\" width=\"2\" "
        "height=\"1\"></td>\r\n</tr>\r\n</table>\r\n</body>\r\n</html>";
    EXPECT_EQ(test::readTestFile(o + "/风景.html"), *utf8ToGbk(expected));
    EXPECT_EQ(test::inspectPicture(o + "/风景/风景-3.jpg").width, 3u);
    EXPECT_EQ(test::inspectPicture(o + "/风景/风景-3.jpg").height, 1u);

    // A second run into the same folder keeps the first one's files.
    run(f);
    EXPECT_TRUE(std::filesystem::exists(o + "/风景(2).html"));
    EXPECT_TRUE(std::filesystem::exists(o + "/风景/风景-1(2).jpg"));
    EXPECT_TRUE(std::filesystem::exists(o + "/风景/风景-4(2).jpg"));
}

TEST_F(SliceToolTest, Png8PiecesShareOnePalette) {
    // A 64x64 photo-like picture cut 2x2 into PNG-8 with 16 colours, and with the page turned off.
    test::writePicture(test::makePhotoLikePicture(64, 64).get(), source.file("g.png"), "PNG");
    SliceForm f = form();
    f.settings.format = "PNG";
    f.settings.png8 = 1;
    f.settings.colours = 16;
    f.settings.savePage = 0;
    f.settings.horizontal = f.settings.vertical = 1;
    f.settings.horizontalCount = f.settings.verticalCount = "2";
    auto results = run(f);
    ASSERT_EQ(results[0].status, ToolPictureStatus::Written) << results[0].failureText;
    std::set<std::uint32_t> all;
    for (int k = 1; k <= 4; ++k) {
        const auto pixels = test::decodePixels(
            test::readTestFile(f.outputFolder + "/g/g-" + std::to_string(k) + ".png"));
        // Each pixel's RGBA is packed into one 32-bit key, so the set counts the distinct colours
        // across all four pieces.
        for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4)
            all.insert(pixels.rgba[i] << 24 | pixels.rgba[i + 1] << 16 | pixels.rgba[i + 2] << 8 |
                       pixels.rgba[i + 3]);
    }
    // Quantised piece by piece, four palettes of 16 would spread over far more.
    EXPECT_LE(all.size(), 16u);
    // More than 4 colours shows the pieces were really quantised, not flattened to a few colours.
    EXPECT_GT(all.size(), 4u);
    // With savePage at 0 no HTML file is written.
    EXPECT_FALSE(std::filesystem::exists(f.outputFolder + "/g.html"));
}

TEST_F(SliceToolTest, GifFirstFrameAndTransparencyOnWhite) {
    // The animated GIF's first frame is red, as the check below expects.
    test::writeTestFile(source.file("moving.gif"), test::animatedGifBytes());
    test::writePicture(test::solidPicture(4, 4, "rgba(0,0,255,0)").get(), source.file("clear.png"),
                       "PNG");
    SliceForm f = form();
    f.settings.vertical = 1;
    f.settings.verticalCount = "2";
    auto results = run(f);
    ASSERT_EQ(results.size(), 2u);
    const auto gif =
        test::decodePixels(test::readTestFile(f.outputFolder + "/moving/moving-1.jpg"));
    EXPECT_GT(gif.at(1, 1)[0], 200);  // the red first frame
    EXPECT_LT(gif.at(1, 1)[2], 60);
    const auto clear =
        test::decodePixels(test::readTestFile(f.outputFolder + "/clear/clear-2.jpg"));
    // With the picture fully transparent, the JPEG piece comes out white, so red and blue are both
    // near 255.
    EXPECT_GT(clear.at(1, 1)[0], 240);
    EXPECT_GT(clear.at(1, 1)[2], 240);
}

TEST_F(SliceToolTest, UnreadablePictureIsLoggedAndAStopWritesNoPage) {
    test::writeTestFile(source.file("bad.jpg"), "not a picture");
    SliceForm f = form();
    f.settings.vertical = 1;
    f.settings.verticalCount = "2";
    auto results = run(f);
    ASSERT_EQ(results.size(), 1u);
    // A picture that cannot be read is Skipped, not Failed, and one log line names it.
    EXPECT_EQ(results[0].status, ToolPictureStatus::Skipped);
    EXPECT_EQ(channel.logs(),
              std::vector<std::string>{"图片读取失败:\r\n" + source.file("bad.jpg")});

    test::writePicture(test::solidPicture(8, 8).get(), source.file("good.jpg"), "JPEG");
    std::stop_source stop;
    // The stop is requested before slicing starts, so sliceOne sees it between pieces.
    stop.request_stop();
    ToolPictureResult stopped =
        sliceOne({source.file("good.jpg"), f.outputFolder}, f.settings, stop.get_token());
    EXPECT_EQ(stopped.status, ToolPictureStatus::Skipped);
    EXPECT_FALSE(std::filesystem::exists(f.outputFolder + "/good.html"));
    // The piece folder is created but left empty, and no page is written.
    EXPECT_TRUE(std::filesystem::is_empty(f.outputFolder + "/good"));
}

TEST_F(SliceToolTest, RunsOnSeveralWorkersAsOnOne) {
    // a.jpg and a.png share the stem "a". Whichever finishes second gets a(2).html and numbered
    // pieces.
    for (const char* name : {"a.jpg", "a.png", "b.jpg"})
        test::writePicture(test::solidPicture(6, 6).get(), source.file(name),
                           std::string(name).ends_with("png") ? "PNG" : "JPEG");
    SliceForm f = form();
    f.settings.horizontal = 1;
    f.settings.horizontalCount = "2";
    std::vector<ToolFile> files;
    ASSERT_EQ(gatherSliceFiles(f, channel, {}, files), ToolFilesOutcome::Ready);
    test::RecordingToolProgress progress;
    // Three workers give the same file set as a single-worker run would, including the numbered
    // copies.
    const PictureRunOutcome outcome = runSlicePictures(files, f.settings, 3, progress, {});
    EXPECT_TRUE(outcome.completed());
    EXPECT_EQ(test::treeOf(f.outputFolder),
              (std::vector<std::string>{"a(2).html", "a.html", "a/", "a/a-1(2).jpg", "a/a-1.jpg",
                                        "a/a-2(2).jpg", "a/a-2.jpg", "b.html", "b/", "b/b-1.jpg",
                                        "b/b-2.jpg"}));
}

}  // namespace
}  // namespace rz
