// The format conversion tool through real files: names and numbering, mirrored
// folders, flattening, the JPEG quality rule, GIF first frames, PNG-8, and the
// start checks with their texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "services/ascii_text.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/convert/convert_run.h"
#include "tools/source_formats.h"
#include "tools/tool_test_support.h"

namespace rz {
namespace {

using test::ChannelEvent;
using test::RecordingChannel;
using test::TempFolder;

// Everything one call of runConvert produces: whether gathering succeeded, the gathered file list,
// the outcome of the picture run and the progress log lines. Outcome and logs stay at their
// defaults when gathering fails.
struct ConvertRun {
    ToolFilesOutcome gathered = ToolFilesOutcome::Failed;
    std::vector<ToolFile> files;
    PictureRunOutcome outcome;
    std::vector<std::string> logs;
};

// Runs the tool in two stages. gatherConvertFiles fills the file list and reports problems on the
// channel. Only when it returns Ready does runConvertPictures convert the list, with the given
// worker count and a recording progress.
ConvertRun runConvert(const ConvertForm& form, RecordingChannel& channel, int workers = 2) {
    ConvertRun run;
    run.gathered = gatherConvertFiles(form, channel, {}, run.files);
    if (run.gathered != ToolFilesOutcome::Ready)
        return run;
    test::RecordingToolProgress progress;
    // The empty braces stand in the stop-token position, where a later test passes a real token,
    // so nothing stops this run early.
    run.outcome = runConvertPictures(run.files, form.options, workers, progress, {});
    run.logs = progress.logs;
    return run;
}

// Creates the parent folders, then writes a solid-coloured picture in the named library format.
// The default quality 0 is passed on to writePicture unchanged.
void writeSolid(const std::string& path, const char* format, const char* colour = "#336699",
                long width = 40, long height = 30, size_t quality = 0) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::writePicture(test::solidPicture(width, height, colour).get(), path, format, quality);
}

// A 20 by 20 PNG in which every pixel is red with alpha 0, so the whole picture is fully
// transparent.
void writeTransparentPng(const std::string& path) {
    writeSolid(path, "PNG", "rgba(255,0,0,0)", 20, 20);
}

// Each test gets a fresh source folder, a separate output temp folder and a recording channel. The
// image library is started before every test.
class ConvertToolTest : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }

    // A form that converts the source folder into out/out in the given target format, starting
    // from the headless option defaults.
    ConvertForm form(const std::string& format = "JPG") {
        ConvertForm f;
        f.sourceFolder = source.path();
        // The output folder lies one level below the output temp folder, so the tool has to create
        // it itself.
        f.outputFolder = out.path() + "/out";
        f.options = headlessConvertOptions();
        f.options.format = format;
        return f;
    }
    std::string outFile(const std::string& name) const { return out.path() + "/out/" + name; }

    TempFolder source;
    TempFolder out;
    RecordingChannel channel;
};

// One naming case: the source files, the files already in the output folder, the options to set,
// and the sorted listing expected in the output folder afterwards, in which folder entries end in
// a slash.
struct NamingRow {
    const char* name;
    std::vector<std::string> sources;   // created as small pictures, by extension
    std::vector<std::string> existing;  // already in the output folder
    const char* format;
    bool keepExtension;
    // The ticked source formats as the tool reads them. kAllSourceFormats ticks them all, and 0
    // ticks none.
    int loadFormats;
    bool subfolders;
    std::vector<std::string> expectedTree;  // of the output folder afterwards
};

// Maps a file name's extension, compared case-insensitively, to the library format the test
// picture is written in. Any other extension, .jpg and .jpeg included, gives JPEG.
const char* libraryFormatOf(const std::string& name) {
    const std::string lower = lowerAscii(name);
    if (lower.ends_with(".png"))
        return "PNG";
    if (lower.ends_with(".gif"))
        return "GIF";
    if (lower.ends_with(".bmp"))
        return "BMP";
    if (lower.ends_with(".tif") || lower.ends_with(".tiff"))
        return "TIFF";
    return "JPEG";
}

TEST_F(ConvertToolTest, NamesNumbersAndMirroredFoldersFollowTheOptions) {
    const int all = kAllSourceFormats;
    // Some traced cases. With a.jpg and a(2).jpg already present, a.png becomes a(3).jpg. With
    // keepExtension on, 123.bmp becomes 123.bmp.png; if that name exists, the number goes before
    // the last extension only, giving 123.bmp(2).png. A kept .JPG extension is not doubled, but
    // its numbered form is photo(2).jpg. With loadFormats set to 1, only b.jpeg of the four
    // sources is converted.
    const std::vector<NamingRow> rows = {
        {"KeepExtensionAppendsTheTarget",
         {"123.bmp"},
         {},
         "JPG",
         true,
         all,
         false,
         {"123.bmp.jpg"}},
        {"KeepExtensionAddsNoSecondJpg", {"photo.JPG"}, {}, "JPG", true, all, false, {"photo.JPG"}},
        {"SameBaseIsNumbered",
         {"a.png", "a.gif"},
         {},
         "JPG",
         false,
         all,
         false,
         {"a(2).jpg", "a.jpg"}},
        {"ExistingFileIsNeverOverwritten",
         {"a.png"},
         {"a.jpg", "a(2).jpg"},
         "JPG",
         false,
         all,
         false,
         {"a(2).jpg", "a(3).jpg", "a.jpg"}},
        {"NumberingCutsTheCandidatesLastExtension",
         {"123.bmp"},
         {"123.bmp.png"},
         "PNG",
         true,
         all,
         false,
         {"123.bmp(2).png", "123.bmp.png"}},
        {"KeptJpgExtensionIsNumberedLowerCase",
         {"photo.JPG"},
         {"photo.JPG"},
         "JPG",
         true,
         all,
         false,
         {"photo(2).jpg", "photo.JPG"}},
        {"OnlyTickedFormatsAreTaken",
         {"a.png", "b.jpeg", "c.gif", "d.txt"},
         {},
         "PNG",
         false,
         1,
         false,
         {"b.png"}},
        {"SubfoldersAreMirroredEmptyOnesToo",
         {"top.png", "s1/x.png", "s1/deep/y.jpg", "s2/n.txt"},
         {},
         "PNG",
         false,
         all,
         true,
         {"s1/", "s1/deep/", "s1/deep/y.png", "s1/x.png", "s2/", "top.png"}},
        {"SubfoldersStayOutWithoutTheBox",
         {"top.png", "s1/x.png"},
         {},
         "PNG",
         false,
         all,
         false,
         {"top.png"}},
    };
    // Each row runs in its own pair of temp folders with its own channel, so no row sees another
    // row's files or messages.
    for (const NamingRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder src, dst;
        // Names ending in .txt get text bytes and are there only to be ignored. Every other name
        // becomes a small picture in the format its extension names.
        for (const std::string& name : row.sources) {
            if (name.ends_with(".txt"))
                test::writeTestFile(src.file(name), "not a picture");
            else
                writeSolid(src.file(name), libraryFormatOf(name));
        }
        // Prefilled output files carry known text, so the row can check afterwards that none of
        // them was replaced.
        for (const std::string& name : row.existing)
            test::writeTestFile(dst.file("out/" + name), "earlier result");
        ConvertForm f;
        f.sourceFolder = src.path();
        f.outputFolder = dst.path() + "/out";
        f.includeSubfolders = row.subfolders;
        f.options = headlessConvertOptions();
        f.options.format = row.format;
        f.options.keepExtension = row.keepExtension;
        f.options.loadFormats = row.loadFormats;
        RecordingChannel rowChannel;
        ConvertRun run = runConvert(f, rowChannel);
        // Gathering must succeed for every row, or the tree and result checks below would test
        // nothing.
        ASSERT_EQ(run.gathered, ToolFilesOutcome::Ready);
        EXPECT_EQ(test::treeOf(f.outputFolder), row.expectedTree);
        for (const std::string& name : row.existing)
            EXPECT_EQ(test::readTestFile(dst.file("out/" + name)), "earlier result") << name;
        EXPECT_TRUE(run.outcome.completed());
        // Every converted file must be reported as Written. r.written names the file in the
        // failure message.
        for (const ToolResult& r : run.outcome.run.results)
            EXPECT_EQ(r.status, ToolStatus::Written) << r.written;
    }
}

// With a JPEG source, the written quality is the lower of the source's own quality and the slider.
// A source at 75 with the slider at 90 stays at 75; with the slider at 60 it becomes 60. A PNG
// source has no quality of its own, so it takes the slider.
TEST_F(ConvertToolTest, AJpegIsNeverWrittenAboveItsOwnQuality) {
    struct Row {
        const char* name;
        size_t sourceQuality;  // 0: the source is a PNG
        int slider;
        size_t expected;
    } rows[] = {
        {"SliderAboveSourceKeepsSource", 75, 90, 75},
        {"SliderBelowSourceWins", 75, 60, 60},
        {"EqualKeepsIt", 80, 80, 80},
        {"NonJpegSourceTakesTheSlider", 0, 95, 95},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder src, dst;
        auto photo = test::makePhotoLikePicture(64, 48);
        if (row.sourceQuality)
            test::writePicture(photo.get(), src.file("p.jpg"), "JPEG", row.sourceQuality);
        else
            test::writePicture(photo.get(), src.file("p.png"), "PNG");
        ConvertForm f;
        f.sourceFolder = src.path();
        // The output goes straight into dst, which already exists. The format is left as
        // headlessConvertOptions sets it, and the checks below expect a JPEG named p.jpg.
        f.outputFolder = dst.path();
        f.options = headlessConvertOptions();
        f.options.quality = row.slider;
        RecordingChannel rowChannel;
        runConvert(f, rowChannel);
        test::WrittenPicture written = test::inspectPicture(dst.file("p.jpg"));
        ASSERT_TRUE(written.readable);
        EXPECT_EQ(written.format, "JPEG");
        EXPECT_EQ(written.quality, row.expected);
    }
}

// The source is a fully transparent red PNG. Alpha survives only in PNG output with
// keepTransparency set. In every other case the corner must come out opaque and near white, which
// shows it was laid on white rather than left red.
TEST_F(ConvertToolTest, TransparencyIsKeptOnlyForPngWithTheBoxTicked) {
    struct Row {
        const char* name;
        const char* format;
        int keepTransparency;
        const char* outName;
        bool transparentCorner;
    } rows[] = {
        {"PngKeepsAlpha", "PNG", 1, "t.png", true},
        {"PngWithoutTheBoxIsOnWhite", "PNG", 0, "t.png", false},
        {"JpgIsAlwaysOnWhite", "JPG", 1, "t.jpg", false},
        {"Png8KeepsAlpha", "PNG", 1, "t.png", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder src, dst;
        writeTransparentPng(src.file("t.png"));
        ConvertForm f;
        f.sourceFolder = src.path();
        f.outputFolder = dst.path();
        f.options = headlessConvertOptions();
        f.options.format = row.format;
        f.options.keepTransparency = row.keepTransparency;
        // Only the Png8KeepsAlpha row turns PNG-8 on. Its other fields match PngKeepsAlpha, so it
        // checks the same rule through the palette writer.
        f.options.png8 = std::string(row.name) == "Png8KeepsAlpha";
        RecordingChannel rowChannel;
        runConvert(f, rowChannel);
        // The corner checks read decodePixels as giving four bytes per pixel, with alpha at index
        // 3.
        test::Pixels p = test::decodePixels(test::readTestFile(dst.file(row.outName)));
        ASSERT_GT(p.width, 0);
        const std::uint8_t* corner = p.at(0, 0);
        if (row.transparentCorner) {
            EXPECT_EQ(corner[3], 0);
        } else {
            EXPECT_EQ(corner[3], 255);
            EXPECT_GE(corner[0], 250);
            EXPECT_GE(corner[1], 250);
            EXPECT_GE(corner[2], 250);
        }
    }
}

// An animated GIF must give exactly one result and one file, anim.png. The pixel checks below
// expect that file to show the red first frame.
TEST_F(ConvertToolTest, AnimatedGifConvertsItsFirstFrameOnly) {
    test::writeTestFile(source.file("anim.gif"), test::animatedGifBytes());
    ConvertRun run = runConvert(form("PNG"), channel);
    ASSERT_EQ(run.outcome.run.results.size(), 1u);
    EXPECT_EQ(run.outcome.run.results[0].status, ToolStatus::Written);
    EXPECT_EQ(test::treeOf(out.path() + "/out"), std::vector<std::string>{"anim.png"});
    test::Pixels p = test::decodePixels(test::readTestFile(outFile("anim.png")));
    ASSERT_EQ(p.width, 8);
    EXPECT_GT(p.at(0, 0)[0], 200);  // red, the first frame
    EXPECT_LT(p.at(0, 0)[2], 50);
}

// A source with no resolution is written at 72 pixels per inch. A source that has a resolution
// keeps it, so the 300 dpi JPEG stays at 300.
TEST_F(ConvertToolTest, PictureWithoutResolutionIsWrittenAt72Dpi) {
    writeSolid(source.file("plain.png"), "PNG");  // a PNG without a pHYs chunk
    auto withDpi = test::solidPicture(10, 10);
    // Units are set before the resolution so that 300 is read as pixels per inch.
    MagickSetImageUnits(withDpi.get(), PixelsPerInchResolution);
    MagickSetImageResolution(withDpi.get(), 300, 300);
    test::writePicture(withDpi.get(), source.file("dpi.jpg"), "JPEG", 90);
    runConvert(form("JPG"), channel);
    test::WrittenPicture plain = test::inspectPicture(outFile("plain.jpg"));
    EXPECT_EQ(plain.units, PixelsPerInchResolution);
    EXPECT_DOUBLE_EQ(plain.xResolution, 72);
    EXPECT_DOUBLE_EQ(plain.yResolution, 72);
    EXPECT_DOUBLE_EQ(test::inspectPicture(outFile("dpi.jpg")).xResolution, 300);
}

TEST_F(ConvertToolTest, CmykBecomesSrgb) {
    auto cmyk = test::solidPicture(16, 16, "#cc3300");
    MagickTransformImageColorspace(cmyk.get(), CMYKColorspace);
    test::writePicture(cmyk.get(), source.file("cmyk.jpg"), "JPEG", 90);
    // Confirms that the test picture really was saved as CMYK, so the sRGB result below shows a
    // conversion and not a pass-through.
    ASSERT_EQ(test::inspectPicture(source.file("cmyk.jpg")).colourspace, CMYKColorspace);
    runConvert(form("PNG"), channel);
    EXPECT_EQ(test::inspectPicture(outFile("cmyk.png")).colourspace, sRGBColorspace);
}

// Converts a many-coloured picture to PNG-8 at 2 and at 256 colours. The output must be a palette
// PNG with no more colours than chosen. It must also have more than 1 or more than 100 colours
// respectively, so a palette squashed to a single colour fails.
TEST_F(ConvertToolTest, Png8HoldsAtMostTheChosenColours) {
    for (int colours : {2, 256}) {
        SCOPED_TRACE(colours);
        TempFolder src, dst;
        test::writePicture(test::makePhotoLikePicture(120, 90).get(), src.file("photo.png"), "PNG");
        ConvertForm f;
        f.sourceFolder = src.path();
        f.outputFolder = dst.path();
        f.options = headlessConvertOptions();
        f.options.format = "PNG";
        f.options.png8 = 1;
        f.options.colours = colours;
        RecordingChannel rowChannel;
        runConvert(f, rowChannel);
        EXPECT_TRUE(test::isPalettePng(dst.file("photo.png")));
        const std::size_t count = test::colourCount(dst.file("photo.png"));
        EXPECT_LE(count, static_cast<std::size_t>(colours));
        EXPECT_GT(count, colours == 2 ? 1u : 100u);
    }
}

// A file named .jpg that holds text fails to read. The run logs it, skips it, converts the rest
// and still counts as completed.
TEST_F(ConvertToolTest, UnreadablePictureIsLoggedAndSkipped) {
    test::writeTestFile(source.file("broken.jpg"), "definitely not a jpeg");
    writeSolid(source.file("fine.png"), "PNG");
    ConvertRun run = runConvert(form("JPG"), channel);
    // The checks expect results in name order, broken.jpg first and then fine.png.
    ASSERT_EQ(run.outcome.run.results.size(), 2u);
    EXPECT_EQ(run.outcome.run.results[0].status, ToolStatus::Failed);
    EXPECT_EQ(run.outcome.run.results[1].status, ToolStatus::Written);
    // The log must hold exactly one entry: the fixed read-failure text, a CRLF, and then the full
    // source path.
    EXPECT_EQ(run.logs, std::vector<std::string>{"图片读取失败:\r\n" + source.file("broken.jpg")});
    EXPECT_TRUE(run.outcome.completed());
    EXPECT_EQ(test::treeOf(out.path() + "/out"), std::vector<std::string>{"fine.jpg"});
}

// Calls convertPicture directly with an output folder that does not exist, so the write fails. It
// then checks the failure text of the normal writer and of the PNG-8 writer, which differ in
// wording and layout.
TEST_F(ConvertToolTest, AWriteFailureEndsTheRunWithItsBox) {
    writeSolid(source.file("a.png"), "PNG");
    ConvertForm f = form("JPG");
    // A ToolFile pairs a source path with its output folder. The target name, a.jpg, is derived
    // from the source.
    ToolFile file{source.file("a.png"), out.path() + "/missing-folder"};
    ToolPictureResult result = convertPicture(file, f.options);
    EXPECT_EQ(result.status, ToolPictureStatus::Failed);
    EXPECT_TRUE(result.failureText.starts_with("MagickWriteImage() 发生错误：\n\n"));
    // starts_with and ends_with skip the library's own error text, which sits between the two
    // fixed parts.
    EXPECT_TRUE(result.failureText.ends_with(
        "目标文件名：" + out.path() + "/missing-folder/a.jpg\n\n请检查内存或硬盘空间是否用完。"));
    f.options.format = "PNG";
    f.options.png8 = 1;
    result = convertPicture(file, f.options);
    EXPECT_EQ(result.failureText, "保存图片时发生错误，请检查硬盘空间是否用完。\n\n目标文件名：\n" +
                                      out.path() + "/missing-folder/a.png");
}

TEST_F(ConvertToolTest, SeveralWorkersWriteWhatOneWorkerWrites) {
    // Same bases in several formats and folders, unreadable files between them:
    // names, contents and log order must not depend on the worker count.
    for (const char* base : {"a", "b", "a(2)"}) {
        // For each base, the .png, .gif and .jpg files all target base.jpg, and the base a(2)
        // collides with the numbered names of a. Each .tif holds text and fails to read, which
        // gives three log lines.
        writeSolid(source.file(std::string(base) + ".png"), "PNG", "#aa0000");
        writeSolid(source.file(std::string(base) + ".gif"), "GIF", "#00aa00");
        writeSolid(source.file(std::string(base) + ".jpg"), "JPEG", "#0000aa");
        writeSolid(source.file(std::string("sub/") + base + ".bmp"), "BMP", "#aaaa00");
        test::writeTestFile(source.file(std::string(base) + ".tif"), "broken");
    }
    // An earlier a.jpg in both output folders forces numbering from the first picture onward, the
    // same way in each run.
    test::writeTestFile(out.file("one/a.jpg"), "earlier");
    test::writeTestFile(out.file("four/a.jpg"), "earlier");
    ConvertForm f = form("JPG");
    f.includeSubfolders = true;
    std::vector<std::vector<std::string>> trees;
    std::vector<std::vector<std::string>> logs;
    for (const char* run : {"one", "four"}) {
        f.outputFolder = out.file(run);
        RecordingChannel runChannel;
        // Run one uses a single worker and run four uses four workers; everything else is the
        // same.
        ConvertRun done = runConvert(f, runChannel, std::string(run) == "one" ? 1 : 4);
        ASSERT_TRUE(done.outcome.completed());
        trees.push_back(test::treeOf(f.outputFolder));
        logs.push_back(done.logs);
    }
    EXPECT_EQ(trees[0], trees[1]);
    // There are three log entries, one per broken .tif, and they must come in the same order under
    // both worker counts.
    EXPECT_EQ(logs[0].size(), 3u);
    EXPECT_EQ(logs[0], logs[1]);
    // Folder entries end in a slash and have no contents to compare. Every file must hold
    // identical bytes in both trees.
    for (const std::string& name : trees[0]) {
        if (name.ends_with("/"))
            continue;
        EXPECT_EQ(test::readTestFile(out.file("one/" + name)),
                  test::readTestFile(out.file("four/" + name)))
            << name;
    }
}

// Three hand-made jobs run on one worker, in order. a is written. b's output folder is missing, so
// its write fails and the run ends there, and c is never written. The outcome is neither completed
// nor a user stop, and it carries the write-failure text.
TEST_F(ConvertToolTest, AWriteFailureEndsTheRunAfterThePictureInHand) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        writeSolid(source.file(name), "PNG");
    std::vector<ToolFile> files = {{source.file("a.png"), out.path()},
                                   {source.file("b.png"), out.file("missing")},
                                   {source.file("c.png"), out.path()}};
    test::RecordingToolProgress progress;
    PictureRunOutcome outcome =
        runConvertPictures(files, headlessConvertOptions(), 1, progress, {});
    EXPECT_FALSE(outcome.completed());
    EXPECT_FALSE(outcome.stoppedByUser);
    EXPECT_TRUE(outcome.failureText.starts_with("MagickWriteImage() 发生错误："));
    // One file written and one failed: c is counted in neither.
    EXPECT_EQ(outcome.run.written, 1);
    EXPECT_EQ(outcome.run.failed, 1);
    EXPECT_EQ(test::treeOf(out.path()), std::vector<std::string>{"a.jpg"});
}

// With one worker, a stop is requested as the second job starts. That job still finishes, so
// exactly p0.jpg and p1.jpg exist, and the outcome is a user stop with no failure text.
TEST_F(ConvertToolTest, AStopLetsOnlyThePicturesInHandFinish) {
    for (int i = 0; i < 6; ++i)
        writeSolid(source.file("p" + std::to_string(i) + ".png"), "PNG");
    std::vector<ToolFile> files;
    // Gathering with the test's form puts the output in out/out, the folder the final tree check
    // lists.
    ASSERT_EQ(gatherConvertFiles(form(), channel, {}, files), ToolFilesOutcome::Ready);
    class StopAtSecond : public test::RecordingToolProgress {
    public:
        std::stop_source stop;
        // startedCount is the number of jobs started so far, so 2 means the second job is
        // starting.
        void jobStarted(std::size_t index, long startedCount, std::size_t total) override {
            RecordingToolProgress::jobStarted(index, startedCount, total);
            if (startedCount == 2)
                stop.request_stop();
        }
    } progress;
    PictureRunOutcome outcome =
        runConvertPictures(files, headlessConvertOptions(), 1, progress, progress.stop.get_token());
    EXPECT_TRUE(outcome.stoppedByUser);
    EXPECT_TRUE(outcome.failureText.empty());
    EXPECT_EQ(outcome.run.written, 2);
    EXPECT_EQ(test::treeOf(out.file("out")), (std::vector<std::string>{"p0.jpg", "p1.jpg"}));
}

// Three setups that each fail during gathering with one message box: nothing to convert, an output
// folder path taken by a file, and a mirrored subfolder path taken by a file. The channel is
// cleared between them, so each count of one applies to that setup alone.
TEST_F(ConvertToolTest, NothingFoundAndFolderFailuresEndTheRunWithTheirBoxes) {
    // Only a text file is present, so no picture is found.
    test::writeTestFile(source.file("notes.txt"), "x");
    ConvertRun run = runConvert(form(), channel);
    EXPECT_EQ(run.gathered, ToolFilesOutcome::Failed);
    auto messages = channel.eventsOf(ChannelEvent::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "没有找到需要处理的图片");
    EXPECT_EQ(messages[0].caption, "提示");

    channel.clear();
    writeSolid(source.file("a.png"), "PNG");
    test::writeTestFile(out.file("blocker"), "a file where the output folder should go");
    ConvertForm f = form();
    f.outputFolder = out.file("blocker");
    run = runConvert(f, channel);
    EXPECT_EQ(run.gathered, ToolFilesOutcome::Failed);
    messages = channel.eventsOf(ChannelEvent::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    // starts_with skips the error code that follows the fixed text.
    EXPECT_TRUE(messages[0].text.starts_with("任务中止！\n\n创建文件夹 " + out.file("blocker") +
                                             " 失败，错误码："));
    EXPECT_EQ(messages[0].caption, "错误");

    channel.clear();
    // An empty sub folder in the source is enough. With subfolders ticked it must be mirrored, and
    // a file named sub in o2 blocks that.
    std::filesystem::create_directories(source.file("sub"));
    f.outputFolder = out.file("o2");
    test::writeTestFile(out.file("o2/sub"), "a file where the mirrored folder should go");
    f.includeSubfolders = true;
    run = runConvert(f, channel);
    EXPECT_EQ(run.gathered, ToolFilesOutcome::Failed);
    messages = channel.eventsOf(ChannelEvent::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.starts_with("任务中止！\n\n创建子文件夹 " + out.file("o2/sub") +
                                             " 失败，错误码："));
}

// The output folder, converted, sits inside the source with subfolders ticked. The tool must not
// mirror converted into itself, so the output holds only a.jpg and sub/b.jpg.
TEST_F(ConvertToolTest, OutputFolderInsideTheSourceIsNotMirroredIntoItself) {
    writeSolid(source.file("a.png"), "PNG");
    writeSolid(source.file("sub/b.png"), "PNG");
    ConvertForm f = form("JPG");
    f.outputFolder = source.file("converted");
    f.includeSubfolders = true;
    runConvert(f, channel);
    EXPECT_EQ(test::treeOf(f.outputFolder),
              (std::vector<std::string>{"a.jpg", "sub/", "sub/b.jpg"}));
}

// Each row breaks one field of an otherwise valid form. checkConvertStart must then return false
// and send exactly one warning hint pointing at the named control, with the given caption and
// text. A valid form passes without sending any channel event.
TEST_F(ConvertToolTest, StartChecksPointAtTheControlWithTheirTexts) {
    struct Row {
        const char* name;
        // A lambda that applies the row's change to a fresh form.
        std::function<void(ConvertForm&)> change;
        ConvertControl control;
        const char* title;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"EmptySource", [](ConvertForm& f) { f.sourceFolder.clear(); },
         ConvertControl::SourceButton, "请选择【源图片文件夹】", "源图片文件夹不能为空"},
        {"MissingSource", [](ConvertForm& f) { f.sourceFolder += "/gone"; },
         ConvertControl::SourceButton, "请重新选择", "选择的【源图片文件夹】不存在"},
        {"NoFormat", [](ConvertForm& f) { f.options.loadFormats = 0; },
         ConvertControl::SourceFormatsLabel, "请选择", "原格式请至少选择一项"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConvertForm f = form();
        row.change(f);
        RecordingChannel rowChannel;
        EXPECT_FALSE(checkConvertStart(f, rowChannel));
        auto hints = rowChannel.eventsOf(ChannelEvent::Kind::Hint);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].control, controlId(row.control));
        EXPECT_EQ(hints[0].caption, row.title);
        EXPECT_EQ(hints[0].text, row.text);
        EXPECT_EQ(hints[0].hintIcon, HintIcon::Warning);
    }
    RecordingChannel okChannel;
    EXPECT_TRUE(checkConvertStart(form(), okChannel));
    EXPECT_TRUE(okChannel.events().empty());
}

}  // namespace
}  // namespace rz
