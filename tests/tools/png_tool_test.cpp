// The PNG tool through real files: lower-case ".png" names, numbering, overwrite
// keeping the name, resizing, flattening, PNG-8 colour counts, and its checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"
#include "tools/png/png_run.h"
#include "tools/tool_test_support.h"

namespace rz {
namespace {

using test::ChannelEvent;
using test::RecordingChannel;
using test::TempFolder;

// Gathers the files and runs them on two workers. Any gather outcome other than Ready gives an
// empty result list, so a refused start shows up as no results.
std::vector<ToolResult> runPng(const PngToolForm& form, RecordingChannel& channel) {
    std::vector<ToolFile> files;
    if (gatherPngFiles(form, channel, {}, files) != ToolFilesOutcome::Ready)
        return {};
    test::RecordingToolProgress progress;
    return runPngPictures(files, pngRunSettings(form), 2, progress, {}).run.results;
}

// Creates the parent folders first, so paths such as "sub/c.Png" also build the subfolder.
void writePng(const std::string& path, long width = 40, long height = 30,
              const char* colour = "#336699") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::writePicture(test::solidPicture(width, height, colour).get(), path, "PNG");
}

class PngToolTest : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }

    // Gives a form that already passes checkPngStart: the source folder is set and output goes to
    // a separate folder. Tests change one field from here.
    PngToolForm form() {
        PngToolForm f;
        f.sourceFolder = source.path();
        f.saveToFolder = true;
        f.outputFolder = out.path();
        return f;
    }

    TempFolder source;
    TempFolder out;
    RecordingChannel channel;
};

TEST_F(PngToolTest, OutputNamesAreLowerCasePngAndNumbered) {
    // The mixed-case extensions .PNG and .Png check that output names are written in lower case.
    writePng(source.file("photo.PNG"));
    writePng(source.file("b.png"));
    writePng(source.file("sub/c.Png"));
    // d.jpg has a non-PNG extension, and it does not appear in the output tree.
    test::writeTestFile(source.file("d.jpg"), "not taken");
    // A file already named b.png in the output folder makes the new result b(2).png, and the
    // earlier file keeps its bytes.
    test::writeTestFile(out.file("b.png"), "earlier result");
    PngToolForm f = form();
    f.includeSubfolders = true;
    runPng(f, channel);
    EXPECT_EQ(test::treeOf(out.path()),
              (std::vector<std::string>{"b(2).png", "b.png", "photo.png", "sub/", "sub/c.png"}));
    EXPECT_EQ(test::readTestFile(out.file("b.png")), "earlier result");

    // A second run into the same folder numbers every name.
    runPng(f, channel);
    // On the second run every plain name is taken. b is already at b(2), so it moves on to b(3),
    // and the subfolder file is numbered too.
    EXPECT_TRUE(std::filesystem::exists(out.file("photo(2).png")));
    EXPECT_TRUE(std::filesystem::exists(out.file("b(3).png")));
    EXPECT_TRUE(std::filesystem::exists(out.file("sub/c(2).png")));
}

TEST_F(PngToolTest, OverwriteKeepsTheSourceName) {
    test::writePicture(test::makePhotoLikePicture(60, 40).get(), source.file("photo.PNG"), "PNG");
    PngToolForm f = form();
    f.saveToFolder = false;
    f.overwrite = true;
    f.outputFolder.clear();
    auto results = runPng(f, channel);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, ToolStatus::Written);
    // The written path is the source path exactly, upper-case extension included, and no second
    // file appears beside it.
    EXPECT_EQ(results[0].written, source.file("photo.PNG"));
    EXPECT_EQ(test::treeOf(source.path()), std::vector<std::string>{"photo.PNG"});
    EXPECT_TRUE(test::isPalettePng(source.file("photo.PNG")));  // PNG-8 is on by default
}

TEST_F(PngToolTest, ResizeFollowsModeSideAndRatio) {
    struct Row {
        const char* name;
        long width, height;
        int mode, side, target, keepRatio;
        size_t expectedWidth, expectedHeight;
    } rows[] = {
        {"ShrinkWidthKeepsRatio", 1200, 900, 0, 0, 800, 1, 800, 600},
        {"ShrinkLeavesSmallerAlone", 640, 480, 0, 0, 800, 1, 640, 480},
        {"BothEnlargesSmaller", 640, 480, 2, 0, 800, 1, 800, 600},
        {"HeightWithoutRatio", 500, 600, 0, 1, 300, 0, 500, 300},
        {"EnlargeLeavesLargerAlone", 1000, 500, 1, 0, 800, 1, 1000, 500},
        {"EqualSideIsUnchanged", 800, 400, 2, 0, 800, 1, 800, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh folders for each row keep the output named p.png rather than numbered.
        TempFolder src, dst;
        writePng(src.file("p.png"), row.width, row.height);
        PngToolForm f;
        f.sourceFolder = src.path();
        f.saveToFolder = true;
        f.outputFolder = dst.path();
        f.settings.resize = 1;
        f.settings.resizeMode = row.mode;
        f.settings.resizeSide = row.side;
        f.settings.keepRatio = row.keepRatio;
        // The target goes in as text, because the form holds it the way the user typed it.
        f.targetLengthText = std::to_string(row.target);
        RecordingChannel rowChannel;
        runPng(f, rowChannel);
        test::WrittenPicture written = test::inspectPicture(dst.file("p.png"));
        ASSERT_TRUE(written.readable);
        EXPECT_EQ(written.width, row.expectedWidth);
        EXPECT_EQ(written.height, row.expectedHeight);
    }
}

TEST_F(PngToolTest, TransparencyOffLaysThePictureOnWhite) {
    // PNG-8 is switched off so that the full-colour output shows alpha and colour unquantised.
    // With transparency kept, alpha stays 0. Without it, the transparent blue is laid on white,
    // giving opaque pixels with red and blue near 255.
    for (int keep : {1, 0}) {
        SCOPED_TRACE(keep);
        TempFolder src, dst;
        writePng(src.file("t.png"), 20, 20, "rgba(0,0,255,0)");
        PngToolForm f;
        f.sourceFolder = src.path();
        f.saveToFolder = true;
        f.outputFolder = dst.path();
        f.settings.keepTransparency = keep;
        f.settings.png8 = 0;
        RecordingChannel rowChannel;
        runPng(f, rowChannel);
        test::Pixels p = test::decodePixels(test::readTestFile(dst.file("t.png")));
        ASSERT_EQ(p.width, 20);
        if (keep) {
            EXPECT_EQ(p.at(5, 5)[3], 0);
        } else {
            EXPECT_EQ(p.at(5, 5)[3], 255);
            EXPECT_GE(p.at(5, 5)[0], 250);
            EXPECT_GE(p.at(5, 5)[2], 250);
        }
    }
}

TEST_F(PngToolTest, Png8HoldsAtMostTheChosenColours) {
    // The lower bound rules out a result with too few colours: more than 1 of 2, and more than 100
    // of 256.
    for (int colours : {2, 256}) {
        SCOPED_TRACE(colours);
        TempFolder src, dst;
        test::writePicture(test::makePhotoLikePicture(120, 90).get(), src.file("photo.png"), "PNG");
        PngToolForm f;
        f.sourceFolder = src.path();
        f.saveToFolder = true;
        f.outputFolder = dst.path();
        f.settings.colours = colours;
        RecordingChannel rowChannel;
        runPng(f, rowChannel);
        EXPECT_TRUE(test::isPalettePng(dst.file("photo.png")));
        const std::size_t count = test::colourCount(dst.file("photo.png"));
        EXPECT_LE(count, static_cast<std::size_t>(colours));
        EXPECT_GT(count, colours == 2 ? 1u : 100u);
    }
}

TEST_F(PngToolTest, StartChecksPointAtTheControlWithTheirTexts) {
    struct Row {
        const char* name;
        std::function<void(PngToolForm&)> change;
        PngControl control;
        const char* title;
        const char* text;
        HintIcon icon;
    };
    // Each row breaks one field of the valid form() and expects one hint on the named control.
    const std::vector<Row> rows = {
        {"EmptySource", [](PngToolForm& f) { f.sourceFolder.clear(); }, PngControl::SourceButton,
         "请选择【源图片文件夹】", "源图片文件夹不能为空", HintIcon::Warning},
        {"MissingSource", [](PngToolForm& f) { f.sourceFolder += "/gone"; },
         PngControl::SourceButton, "请重新选择", "选择的【源图片文件夹】不存在", HintIcon::Warning},
        {"EmptyTarget", [](PngToolForm& f) { f.settings.resize = 1; }, PngControl::TargetLength,
         "请输入", "这里不能为空", HintIcon::Warning},
        {"ZeroTarget",
         [](PngToolForm& f) {
             f.settings.resize = 1;
             f.targetLengthText = "0";
         },
         PngControl::TargetLength, "输入错误", "这里不能小于1", HintIcon::Error},
        {"NoSaveMode", [](PngToolForm& f) { f.saveToFolder = false; },
         PngControl::SaveToFolderRadio, "请选择", "请选择图片处理后保存的方式", HintIcon::Warning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PngToolForm f = form();
        row.change(f);
        RecordingChannel rowChannel;
        // checkPngStart returns false on refusal and sends one hint event.
        EXPECT_FALSE(checkPngStart(f, rowChannel));
        auto hints = rowChannel.eventsOf(ChannelEvent::Kind::Hint);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].control, controlId(row.control));
        EXPECT_EQ(hints[0].caption, row.title);
        EXPECT_EQ(hints[0].text, row.text);
        EXPECT_EQ(hints[0].hintIcon, row.icon);
    }
    RecordingChannel okChannel;
    PngToolForm f = form();
    f.targetLengthText = "";  // not looked at while resizing is off
    EXPECT_TRUE(checkPngStart(f, okChannel));
}

TEST_F(PngToolTest, ResizeOffMeansKeepRatioAndNoTarget) {
    PngToolForm f = form();
    f.settings.resize = 0;
    f.settings.keepRatio = 0;
    f.settings.resizeMode = 2;
    f.targetLengthText = "300";
    // With resize off, pngRunSettings sets keepRatio to 1, resizeMode to 0 and targetLength to 0,
    // whatever the form held. The "300" is ignored.
    PngToolSettings run = pngRunSettings(f);
    EXPECT_EQ(run.keepRatio, 1);
    EXPECT_EQ(run.resizeMode, 0);
    EXPECT_EQ(run.targetLength, 0);
}

}  // namespace
}  // namespace rz
