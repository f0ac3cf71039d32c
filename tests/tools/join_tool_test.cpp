// The join tool: the canvas from the headers, placing with spacing and
// centring, white versus transparent gaps, the JPEG size limit, the groups of a
// folder, list-mode names and duplicates, and the start checks.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/join/join_group.h"
#include "tools/join/join_run.h"
#include "tools/tool_test_support.h"

namespace rz {
namespace {

using test::ChannelEvent;
using test::RecordingChannel;
using test::TempFolder;

// Each test gets fresh source and output temporary folders plus a recording channel. SetUp starts
// the image library before any picture is written or read.
class JoinToolTest : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }

    // Writes a solid picture under the source folder and returns its path for planJoin, joinGroup
    // or a form. It creates the parent folders first, so names such as "g/a.png" or
    // "a/deeper/x.png" also make the subfolders that folder mode groups by.
    std::string picture(const std::string& name, long w, long h, const char* colour,
                        const char* format = "PNG") {
        const std::string path = source.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        test::writePicture(test::solidPicture(w, h, colour).get(), path, format);
        return path;
    }
    // The tests use layout 1 to stack top to bottom and layout 2 to place side by side. Size rules
    // 0 to 3 are the ones the tables below trace, and customSize is read only by rule 3.
    static JoinSettings settings(int layout, int rule, int spacing, const char* custom = "") {
        JoinSettings s;
        s.layout = layout;
        s.sizeRule = rule;
        s.spacing = spacing;
        s.customSize = custom;
        return s;
    }
    // RGBA of one canvas pixel.
    static std::array<int, 4> at(MagickWand* w, long x, long y) {
        // Reads one canvas pixel so that tests can check colour and alpha at exact coordinates of
        // the joined wand, with no file written.
        PixelWandPtr p = newPixelWand();
        MagickGetImagePixelColor(w, x, y, p.get());
        // Channels come back between 0.0 and 1.0 and are rounded to 0 to 255, so 1.0 gives 255 and
        // 0.0 gives 0. An alpha of 0 means the pixel is fully transparent.
        auto q = [](double v) { return static_cast<int>(v * 255 + 0.5); };
        return {q(PixelGetRed(p.get())), q(PixelGetGreen(p.get())), q(PixelGetBlue(p.get())),
                q(PixelGetAlpha(p.get()))};
    }

    TempFolder source;
    TempFolder out;
    RecordingChannel channel;
};

TEST_F(JoinToolTest, StackedPicturesAreShrunkCentredAndSpaced) {
    const std::vector<std::string> paths = {picture("1.png", 800, 600, "red"),
                                            picture("2.png", 1000, 500, "lime"),
                                            picture("3.png", 400, 300, "blue")};
    // Tracing the plan: the target width is 800, so the 1000x500 picture shrinks to 800x400 and
    // the 400x300 one keeps its size. The height is then 600 + 10 + 400 + 10 + 300 = 1320.
    const JoinPlan plan = planJoin(paths, settings(1, 0, 10));
    EXPECT_EQ(plan.target, 800);
    EXPECT_EQ(plan.canvasWidth, 800);
    EXPECT_EQ(plan.canvasHeight, 1320);
    MagickWandPtr joined = joinGroup(paths, settings(1, 0, 10));
    ASSERT_TRUE(joined);
    MagickWand* w = joined.get();
    // Red fills rows 0 to 599, so y 599 is its last row and y 605 falls inside the 10-pixel gap at
    // rows 600 to 609.
    EXPECT_EQ(at(w, 400, 599), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(w, 400, 605)[3], 0);  // the gap stays transparent
    // The shrunk green picture spans rows 610 to 1009 across the full 800 pixels of width. Its two
    // corners are checked to show it was scaled and not cropped.
    EXPECT_EQ(at(w, 0, 610), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at(w, 799, 1009), (std::array<int, 4>{0, 255, 0, 255}));
    // Blue fills rows 1020 to 1319. Being 400 wide on an 800 canvas, it is centred at x 200 to
    // 599.
    EXPECT_EQ(at(w, 200, 1020), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(at(w, 599, 1319), (std::array<int, 4>{0, 0, 255, 255}));
    // x 199 and x 600 lie just outside the centred blue picture, on the left and right.
    EXPECT_EQ(at(w, 199, 1100)[3], 0);  // the centring margin too
    EXPECT_EQ(at(w, 600, 1100)[3], 0);
}

TEST_F(JoinToolTest, SizeRulesPickTheTarget) {
    struct Row {
        const char* name;
        JoinSettings settings;
        std::vector<std::array<long, 2>> sizes;
        long target, canvasWidth, canvasHeight;
    };
    // Worked rows. In HorizontalShortest the target height is 200: 400x300 scales to 267x200
    // (266.67 rounded), 100x200 stays as it is, and 500x250 becomes 400x200. In the spaced row,
    // 100x200 is not enlarged to 300, so the width is 400 + 5 + 100. In CustomEmptyGives128,
    // 256x100 shrinks to 128x50 and 64x64 stays, giving 50 + 64 = 114.
    const Row rows[] = {
        {"HorizontalShortest",
         settings(2, 2, 0),
         {{400, 300}, {100, 200}, {500, 250}},
         200,
         267 + 100 + 400,
         200},
        {"HorizontalTallestSpaced", settings(2, 1, 5), {{400, 300}, {100, 200}}, 300, 505, 300},
        {"VerticalWidest", settings(1, 1, 0), {{100, 50}, {300, 20}}, 300, 300, 70},
        {"CustomNeverEnlarges", settings(1, 3, 0, "1200"), {{1000, 10}, {800, 10}}, 1200, 1200, 20},
        {"CustomEmptyGives128", settings(1, 3, 0, ""), {{256, 100}, {64, 64}}, 128, 128, 114},
    };
    // Every row writes its pictures into the same source folder, so the row name is put in front
    // of each file name to keep rows from overwriting one another.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < row.sizes.size(); ++i)
            paths.push_back(picture(std::string(row.name) + std::to_string(i) + ".png",
                                    row.sizes[i][0], row.sizes[i][1], "gray"));
        const JoinPlan plan = planJoin(paths, row.settings);
        EXPECT_EQ(plan.target, row.target);
        EXPECT_EQ(plan.canvasWidth, row.canvasWidth);
        EXPECT_EQ(plan.canvasHeight, row.canvasHeight);
    }
    // Rule 3 centres narrower pictures: x = 100 and x = 200.
    MagickWandPtr joined =
        joinGroup({picture("w1.png", 1000, 10, "red"), picture("w2.png", 800, 10, "blue")},
                  settings(1, 3, 0, "1200"));
    ASSERT_TRUE(joined);
    // The 1000-wide picture is centred in 1200 at x 100 to 1099 on rows 0 to 9. The 800-wide one
    // sits at x 200 to 999 on rows 10 to 19. Each pair checks the last margin pixel and then the
    // first painted one.
    EXPECT_EQ(at(joined.get(), 99, 5)[3], 0);
    EXPECT_EQ(at(joined.get(), 100, 5)[0], 255);
    EXPECT_EQ(at(joined.get(), 199, 15)[3], 0);
    EXPECT_EQ(at(joined.get(), 200, 15)[2], 255);
}

TEST_F(JoinToolTest, JpgGapsAreWhitePngGapsTransparent) {
    // a.png is fully transparent and 20x10, and b.png is opaque blue and 10x10. The canvas is
    // therefore 20 wide and 10 + 4 + 10 = 24 high.
    picture("g/a.png", 20, 10, "rgba(255,0,0,0)");
    picture("g/b.png", 10, 10, "blue");
    // The form is built once and only its format changes per row. Each row starts its own check
    // and its own job.
    JoinForm form;
    form.sourceFolder = source.file("g");
    form.outputFolder = out.path();
    form.settings = settings(1, 0, 4);
    struct Row {
        const char* format;
        const char* written;
        int gapAlpha, gapRed;
    };
    // A gapRed of -1 means the red channel is not checked. For PNG the gap is transparent, so its
    // colour says nothing.
    for (const Row& row : {Row{"JPG", "g.jpg", 255, 255}, Row{"PNG", "g.png", 0, -1}}) {
        SCOPED_TRACE(row.format);
        form.settings.format = row.format;
        // A source folder holding the two pictures directly gives exactly one job, and the output
        // is named after the folder.
        auto jobs = checkJoinStart(form, channel);
        ASSERT_TRUE(jobs && jobs->size() == 1);
        test::ScopedProcessChannel guard(channel);
        ToolPictureResult r = joinOne(jobs->front(), form.settings);
        ASSERT_EQ(r.status, ToolPictureStatus::Written) << r.failureText;
        EXPECT_EQ(r.output, out.file(row.written));
        const auto pixels = test::decodePixels(test::readTestFile(r.output));
        ASSERT_EQ(pixels.width, 20);
        ASSERT_EQ(pixels.height, 24);
        // (10,12) lies in the gap rows 10 to 13. (2,20) lies left of b, which is centred at x 5 to
        // 14. (5,5) lies inside the transparent a. For JPG all three come out opaque, and the gap
        // is white.
        EXPECT_EQ(pixels.at(10, 12)[3], row.gapAlpha);  // the gap
        EXPECT_EQ(pixels.at(2, 20)[3], row.gapAlpha);   // the centring margin
        EXPECT_EQ(pixels.at(5, 5)[3], row.gapAlpha);    // the transparent picture
        if (row.gapRed >= 0) {
            EXPECT_GE(pixels.at(10, 12)[0], 250);
        }
        // (10,20) lies inside b, which stays blue in both formats.
        EXPECT_GE(pixels.at(10, 20)[2], 250);
    }
}

TEST_F(JoinToolTest, JpegLimitAccepts65500AndRefuses65501) {
    // Two 1x32750 pictures stacked with no spacing give exactly 65500 rows. With spacing 1 they
    // give 65501.
    const std::string a = picture("tall/a.png", 1, 32750, "red");
    const std::string b = picture("tall/b.png", 1, 32750, "blue");
    JoinSettings s = settings(1, 0, 0);
    // The folder job names the folder holding a and b. The list job names the two paths directly
    // and uses the same output folder.
    JoinJob folderJob{false, source.file("tall"), {}, out.path()};
    JoinJob listJob{true, {}, {a, b}, out.path()};
    test::ScopedProcessChannel guard(channel);

    ToolPictureResult exact = joinOne(folderJob, s);
    ASSERT_EQ(exact.status, ToolPictureStatus::Written) << exact.failureText;
    EXPECT_EQ(test::inspectPicture(exact.output).height, 65500u);

    s.spacing = 1;
    // A folder job over the limit is Skipped, and its log text uses \r\n line breaks and names the
    // folder.
    EXPECT_EQ(joinOne(folderJob, s).status, ToolPictureStatus::Skipped);
    EXPECT_EQ(channel.logs(),
              std::vector<std::string>{
                  "拼接图片失败: " + source.file("tall") +
                  "\r\n拼接后的图片高度: 65501 像素, 支持的最大JPG图片高度: 65500 "
                  "像素.\r\n请将拼接后生成的JPG图片高度控制在 65500 像素内或选择保存为PNG格式."});
    // The same overflow in list mode is Failed rather than Skipped. Its failure text uses \n\n
    // breaks and has no path after the colon.
    ToolPictureResult list = joinOne(listJob, s);
    EXPECT_EQ(list.status, ToolPictureStatus::Failed);
    EXPECT_EQ(list.failureText,
              "拼接图片失败: \n\n拼接后的图片高度: 65501 像素, 支持的最大JPG图片高度: 65500 "
              "像素.\n\n请将拼接后生成的JPG图片高度控制在 65500 像素内或选择保存为PNG格式.");
    // Only the first, exact-limit run left a file. Neither over-limit attempt writes anything.
    EXPECT_EQ(test::treeOf(out.path()), std::vector<std::string>{"tall.jpg"});
}

TEST_F(JoinToolTest, FolderGroupsListDuplicatesAndNames) {
    // Pictures are spread so that folder a mixes PNG and JPEG, b has two pictures, c has one, and
    // a/deeper is nested one level down.
    picture("own.png", 10, 10, "red");
    picture("a/1.png", 10, 10, "red");
    picture("a/2.jpg", 10, 10, "red", "JPEG");
    picture("b/1.png", 10, 10, "red");
    picture("b/2.png", 10, 10, "red");
    picture("c/only.png", 10, 10, "red");
    picture("a/deeper/x.png", 10, 10, "red");
    JoinForm form;
    form.sourceFolder = source.path();
    form.outputFolder = out.path();
    form.settings = settings(1, 0, 0);
    auto jobs = checkJoinStart(form, channel);
    ASSERT_TRUE(jobs);
    test::RecordingToolProgress progress;
    // The groups run on two workers.
    PictureRunOutcome outcome = runJoinGroups(*jobs, form.settings, 2, progress, {});
    EXPECT_TRUE(outcome.completed());
    EXPECT_EQ(outcome.run.written, 2);
    EXPECT_EQ(outcome.run.skipped, 1);  // c/ holds one picture: nothing to join, not a failure
    EXPECT_EQ(outcome.run.failed, 0);
    // Only the folders with two or more pictures produce an output, each named after its folder.
    EXPECT_EQ(test::treeOf(out.path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(test::inspectPicture(out.file("a.jpg")).height, 20u);  // deeper/ not walked
    // The one-picture group c produces no progress log, since it is counted as skipped.
    EXPECT_TRUE(progress.logs.empty());

    // List mode keeps a path listed twice; the name follows the first entry.
    JoinForm list;
    // Side by side with spacing 3, three 10-pixel pictures give 10 + 3 + 10 + 3 + 10 = 36 in
    // width.
    list.settings = settings(2, 0, 3);
    // sourceType 1 switches the form from a folder to pictureList.
    list.settings.sourceType = 1;
    list.outputFolder = out.path();
    list.pictureList = {source.file("own.png"), source.file("a/2.jpg"), source.file("own.png")};
    // The first pass writes the plain name. The second finds that name taken and adds (2).
    for (const char* expected : {"own_拼接后.jpg", "own_拼接后(2).jpg"}) {
        auto listJobs = checkJoinStart(list, channel);
        ASSERT_TRUE(listJobs);
        test::ScopedProcessChannel guard(channel);
        ToolPictureResult r = joinOne(listJobs->front(), list.settings);
        EXPECT_EQ(r.output, out.file(expected));
        EXPECT_EQ(test::inspectPicture(r.output).width, 36u);
    }
}

TEST_F(JoinToolTest, AnUnreadableHeaderIsLoggedAndLeftOut) {
    const std::string a = picture("a.png", 10, 10, "red");
    const std::string bad = source.file("bad.jpg");
    // The bytes are not an image, so reading the header fails.
    test::writeTestFile(bad, "not a picture at all");
    const std::string b = picture("b.png", 10, 10, "blue");
    test::ScopedProcessChannel guard(channel);
    MagickWandPtr joined = joinGroup({a, bad, b}, settings(1, 0, 2));
    ASSERT_TRUE(joined);
    // The bad file is left out of both the plan and the canvas, giving 10 + 2 + 10 = 22 rows, not
    // three pictures' worth.
    EXPECT_EQ(MagickGetImageHeight(joined.get()), 22u);
    EXPECT_EQ(at(joined.get(), 5, 21)[2], 255);  // b sits at the canvas's end, not past it
    EXPECT_EQ(channel.logs(), std::vector<std::string>{"无法获取图片的尺寸:\r\n" + bad});
    // A group of one picture gives no wand at all.
    EXPECT_FALSE(joinGroup({a}, settings(1, 0, 0)));
}

TEST_F(JoinToolTest, StartChecksComeInOrderWithTheirTexts) {
    picture("one/a.png", 10, 10, "red");
    struct Row {
        const char* name;
        std::function<void(JoinForm&)> change;
        JoinControl control;
        const char* title;
        const char* text;
        HintIcon icon;
        bool focus;
    };
    // The rows follow the order in which checkJoinStart tests the form. Each row changes one field
    // of a form that is otherwise valid, so only its own hint can appear.
    const std::vector<Row> rows = {
        {"NoSource", [](JoinForm& f) { f.sourceFolder.clear(); }, JoinControl::SourceButton,
         "请选择【源图片文件夹】", "源图片文件夹不能为空", HintIcon::Warning, true},
        {"MissingSource", [](JoinForm& f) { f.sourceFolder += "/gone"; }, JoinControl::SourceButton,
         "请重新选择", "选择的【源图片文件夹】不存在", HintIcon::Warning, true},
        {"NoFormat", [](JoinForm& f) { f.settings.loadFormats = 0; }, JoinControl::JpgBox, "请选择",
         "加载的图片类型至少选择一项", HintIcon::Warning, false},
        {"OnePictureOnly", [this](JoinForm& f) { f.sourceFolder = source.file("one"); },
         JoinControl::SourceButton, "请重新选择", "没有可拼接的图片", HintIcon::Warning, false},
        {"ListOfOne",
         [](JoinForm& f) {
             f.settings.sourceType = 1;
             f.pictureList = {"/x.png"};
         },
         JoinControl::AddButton, "请先添加图片", "图片数量不能少于2张", HintIcon::Warning, true},
        {"NoOutput", [](JoinForm& f) { f.outputFolder.clear(); }, JoinControl::OutputButton,
         "请选择", "请选择图片拼接后保存到的位置", HintIcon::Warning, false},
        {"CustomEmpty", [](JoinForm& f) { f.settings.sizeRule = 3; }, JoinControl::CustomSizeField,
         "请输入", "这里不能为空", HintIcon::Warning, true},
        {"CustomZero",
         [](JoinForm& f) {
             f.settings.sizeRule = 3;
             f.settings.customSize = "0";
         },
         JoinControl::CustomSizeField, "输入错误", "这里不能小于1", HintIcon::Error, true},
    };
    // two/ holds the two pictures that make the base form valid. It is written before the loop
    // runs, because the rows only capture lambdas and run nothing yet.
    picture("two/a.png", 10, 10, "red");
    picture("two/b.png", 10, 10, "red");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        JoinForm f;
        f.sourceFolder = source.file("two");
        // The output subfolder "made" does not exist yet, and the base form still passes. Only an
        // empty output folder is refused.
        f.outputFolder = out.path() + "/made";
        row.change(f);
        channel.clear();
        // Each failing check returns no jobs and raises exactly one hint. Some checks also move
        // the focus, as row.focus records.
        EXPECT_FALSE(checkJoinStart(f, channel).has_value());
        const auto hints = channel.eventsOf(ChannelEvent::Kind::Hint);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].control, controlId(row.control));
        EXPECT_EQ(hints[0].caption, row.title);
        EXPECT_EQ(hints[0].text, row.text);
        EXPECT_EQ(hints[0].hintIcon, row.icon);
        EXPECT_EQ(channel.eventsOf(ChannelEvent::Kind::Focus).size(), row.focus ? 1u : 0u);
    }
    // A folder with just one picture also raises one message box naming the folder, in addition to
    // its hint.
    const auto boxes = [&] {
        JoinForm f;
        f.sourceFolder = source.file("one");
        f.outputFolder = out.path();
        channel.clear();
        checkJoinStart(f, channel);
        return channel.eventsOf(ChannelEvent::Kind::Message);
    }();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "文件夹 " + source.file("one") + " 中没有可拼接的图片，请重新选择。");
}

}  // namespace
}  // namespace rz
