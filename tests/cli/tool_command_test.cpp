// The tools as subcommands of rorazere-batch: the words of their command line,
// and the program end to end with its exit codes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "cli/tool_command_line.h"
#include "cli/tool_commands.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

namespace fs = std::filesystem;

// The arguments are the tool name, whether it offers --overwrite, and the words. Each --set keeps
// its NAME=VALUE text in order, and everything after "--" is a source.
TEST(ToolCommandLine, SplitsTheWordsOfARun) {
    auto parsed =
        parseToolCommandLine("convert", false,
                             {"--set", "convert_format=PNG", "--set", "convert_png8=1", "--output",
                              "/o", "--recursive", "--jobs", "3", "--quiet", "a", "--", "--odd"});
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_EQ(parsed.command->assignments,
              (std::vector<std::string>{"convert_format=PNG", "convert_png8=1"}));
    EXPECT_EQ(parsed.command->outputFolder, "/o");
    EXPECT_TRUE(parsed.command->recursive && parsed.command->quiet);
    EXPECT_EQ(parsed.command->jobs, 3);
    EXPECT_EQ(parsed.command->sources, (std::vector<std::string>{"a", "--odd"}));

    auto overwrite = parseToolCommandLine("png", true, {"--overwrite", "a"});
    ASSERT_TRUE(overwrite.command) << overwrite.error;
    EXPECT_TRUE(overwrite.command->overwrite);
    // The short form -h also counts as a help request.
    EXPECT_TRUE(parseToolCommandLine("png", true, {"-h"}).helpRequested);

    // With the two trailing arguments set to true, crop accepts --keep-format. The png call leaves
    // them out and gets the exact error checked below.
    auto keep =
        parseToolCommandLine("crop", true, {"--keep-format", "--output", "/o", "a"}, true, true);
    ASSERT_TRUE(keep.command) << keep.error;
    EXPECT_TRUE(keep.command->keepFormat);
    EXPECT_EQ(parseToolCommandLine("png", true, {"--keep-format", "--overwrite", "a"}).error,
              "工具 png 没有 --keep-format 选项");
}

// Errors are compared as exact text, so changing a message means changing its row here.
TEST(ToolCommandLine, RefusesWhatCannotRun) {
    struct Row {
        bool offersOverwrite;
        std::vector<std::string> args;
        const char* error;
    };
    const std::vector<Row> rows = {
        {false, {"--overwrite", "a"}, "工具 convert 不能直接覆盖原图，请使用 --output"},
        {false, {"a"}, "请用 --output 指定保存处理后图片的文件夹"},
        {true, {"a"}, "请在 --output 和 --overwrite 中选择一种保存方式"},
        {true,
         {"--output", "/o", "--overwrite", "a"},
         "请在 --output 和 --overwrite 中选择一种保存方式"},
        {false, {"--output", "/o"}, "请指定要处理的文件夹"},
        {false, {"--output", "/o", "--set"}, "--set 后缺少 NAME=VALUE"},
        {false, {"--output", "/o", "--jobs", "0", "a"}, "--jobs 需要 1 到 256 之间的数字: 0"},
        {false, {"--output", "/o", "--keep-structure", "a"}, "未知的选项: --keep-structure"},
    };
    // Every row is parsed as tool convert, and only offersOverwrite changes, which decides whether
    // --overwrite is refused or required as a choice.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        auto parsed = parseToolCommandLine("convert", row.offersOverwrite, row.args);
        EXPECT_FALSE(parsed.command);
        EXPECT_EQ(parsed.error, row.error);
    }
}

// "./convert" is not a tool word, so a folder named like a tool can still be given by its path.
TEST(ToolCommandLine, EveryToolWordIsReservedAndTheHelpComesFromTheTable) {
    for (const char* word : {"convert", "crop", "join", "slice", "png"})
        EXPECT_TRUE(isToolWord(word)) << word;
    EXPECT_FALSE(isToolWord("./convert"));
    const ToolCommand* convert = findToolCommand("convert");
    ASSERT_NE(convert, nullptr);
    const std::string help = toolUsageText(*convert);
    // The help lists each --set name with its allowed values separated by '|'.
    EXPECT_NE(help.find("convert_png8_color_count=2|4|8|16|32|64|128|256"), std::string::npos);
    // The trailing space looks for an option entry, and convert, which does not offer overwrite,
    // must have none.
    EXPECT_EQ(help.find("--overwrite "), std::string::npos);
    EXPECT_NE(toolUsageText(*findToolCommand("png")).find("--overwrite"), std::string::npos);
    EXPECT_EQ(toolUsageText(*findToolCommand("png")).find("--keep-format"), std::string::npos);
    EXPECT_NE(toolUsageText(*findToolCommand("crop")).find("--keep-format"), std::string::npos);
}

// The output combines both streams, because run() adds 2>&1.
struct Finished {
    int status = -1;
    std::string output;  // standard error and standard output
};

class ToolProgram : public ::testing::Test {
protected:
    // Two sources in different formats, one in a subfolder, plus an empty folder used to check
    // that folder structure is copied.
    void SetUp() override {
        test::writeTestFile(dir.file("in/a.png"), test::solidPictureBytes(30, 20, "red", "PNG"));
        test::writeTestFile(dir.file("in/sub/b.jpg"),
                            test::solidPictureBytes(30, 20, "blue", "JPEG"));
        fs::create_directories(dir.file("in/empty"));
        fs::create_directories(dir.file("home"));
    }

    // The cd makes the relative paths in the arguments, such as "in" and "out", resolve inside the
    // temporary folder.
    Finished run(const std::string& arguments) {
        std::string command = "cd '" + dir.path() + "' && HOME='" + dir.file("home") +
                              "' XDG_CONFIG_HOME='" + dir.file("home/.config") +
                              "' '" RORAZERE_BATCH_EXE "' " + arguments + " 2>&1";
        Finished f;
        FILE* pipe = popen(command.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            f.output.append(buf, n);
        int raw = pclose(pipe);
        f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return f;
    }

    test::TempFolder dir;
};

// Status 0 means everything was written, 2 means the run was refused before processing, and 1
// means some pictures failed. The rows run in order and share one folder.
TEST_F(ToolProgram, ExitCodesFollowWhatHappened) {
    struct Row {
        const char* name;
        std::string arguments;
        int status;
        const char* says;
    };
    const std::vector<Row> rows = {
        {"AllWritten", "convert --set convert_format=PNG --output out --recursive in", 0,
         "图片处理已完成：2 张图片保存在 "},
        {"UnknownOption", "convert --set convert_colour=1 --output out in", 2,
         "未知的选项名称: convert_colour"},
        {"OutOfRange", "png --set png_png8_color_count=3 --overwrite in", 2,
         "选项 png_png8_color_count 的值 \"3\" 超出范围"},
        {"OverwriteRefused", "convert --overwrite in", 2, "不能直接覆盖原图"},
        {"MissingSource", "convert --output out nowhere", 2, "选择的【源图片文件夹】不存在"},
        {"NothingFound", "convert --set convert_load_format_option=gif --output out in", 2,
         "没有找到需要处理的图片"},
        {"ResizeWithoutTarget", "png --set png_zoom_status=1 --output out in", 2, "这里不能为空"},
        {"ListWhereNoListMode", "slice --list --output out in/a.png", 2, "没有图片列表模式"},
        {"SomeUnreadable", "convert --output out2 in broken", 1, "图片读取失败:\n"},
    };
    // The broken folder is created before the loop, for the last row.
    test::writeTestFile(dir.file("broken/x.jpg"), "not a picture");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Finished f = run(row.arguments);
        EXPECT_EQ(f.status, row.status) << f.output;
        EXPECT_NE(f.output.find(row.says), std::string::npos) << f.output;
    }
    // These checks read files left by the rows: "out" from AllWritten, including the copied empty
    // folder. "out2" holds a.jpg because no format was set and both sources wrote into it.
    EXPECT_TRUE(fs::exists(dir.file("out/a.png")));
    EXPECT_TRUE(fs::exists(dir.file("out/sub/b.png")));
    EXPECT_TRUE(fs::is_directory(dir.file("out/empty")));
    EXPECT_TRUE(fs::exists(dir.file("out2/a.jpg")));  // both sources into one folder
}

// A path over the limit met while walking: reported, that source not processed,
// exit 2 from every folder tool (never the program ended from inside the walk).
TEST_F(ToolProgram, AnOverlongPathEndsEveryFolderToolWithStatusTwo) {
    // The relative path alone, "deep/" plus 200 plus "/" plus 80 plus "/x.png", is 292 characters,
    // which is over 259.
    const std::string deep = "deep/" + std::string(200, 'd') + "/" + std::string(80, 'e');
    test::writeTestFile(dir.file(deep + "/x.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    // Slice needs its two --set values before it will run at all, as in the other slice rows.
    for (const char* tool :
         {"convert", "png", "slice --set slice_vertical=1 --set slice_vertical_avg_value=3"}) {
        SCOPED_TRACE(tool);
        Finished f = run(std::string(tool) + " --recursive --output long-out deep");
        EXPECT_EQ(f.status, 2) << f.output;
        EXPECT_NE(f.output.find("路径长度大于 259 个字符"), std::string::npos) << f.output;
    }
}

// A name GBK cannot hold is left out with a message; the run wrote what it
// found, but not everything, which its status says as the main command's does.
TEST_F(ToolProgram, ANameLeftOutOfTheWalkEndsWithStatusOne) {
    // The emoji in the second name cannot be held in GBK, so that file is left out while good.png
    // is processed.
    test::writeTestFile(dir.file("odd/good.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    test::writeTestFile(dir.file("odd/smile\xF0\x9F\x98\x80.png"),
                        test::solidPictureBytes(16, 8, "red", "PNG"));
    for (const char* tool :
         {"convert", "png", "crop --set crop_fixed_width=10 --set crop_format=PNG",
          "slice --set slice_vertical=1 --set slice_vertical_avg_value=3"}) {
        SCOPED_TRACE(tool);
        // The output folder is removed before each tool, so the existence check reflects that
        // tool's own run.
        fs::remove_all(dir.file("odd-out"));
        Finished f = run(std::string(tool) + " --output odd-out odd");
        EXPECT_EQ(f.status, 1) << f.output;
        EXPECT_TRUE(fs::exists(dir.file("odd-out"))) << f.output;
    }
}

TEST_F(ToolProgram, PngToolWritesPng8OverTheSourcesOrIntoTheFolder) {
    test::writeTestFile(dir.file("in/Photo.PNG"),
                        test::solidPictureBytes(400, 300, "green", "PNG"));
    // Zooming to 200 turns the 400 by 300 source into a result 200 wide, written with a lower-case
    // ".png" name.
    Finished f =
        run("png --set png_zoom_status=1 --set png_zoom_value=200 --quiet --output out in");
    EXPECT_EQ(f.status, 0) << f.output;
    EXPECT_EQ(f.output.find("正在处理第"), std::string::npos) << "--quiet shows no progress";
    EXPECT_EQ(test::inspectPicture(dir.file("out/Photo.png")).width, 200u);

    // With --overwrite the result replaces Photo.PNG under its own name, and no lower-case copy
    // appears beside it.
    f = run("png --overwrite in");
    EXPECT_EQ(f.status, 0) << f.output;
    EXPECT_TRUE(fs::exists(dir.file("in/Photo.PNG")));
    EXPECT_FALSE(fs::exists(dir.file("in/Photo.png")));
}

// Each row runs the program once and then checks the size of each listed output. Later checks read
// files that these rows leave behind.
TEST_F(ToolProgram, CropJoinAndSliceThroughRealFiles) {
    test::writeTestFile(dir.file("in/c.jpg"), test::solidPictureBytes(40, 10, "green", "JPEG"));
    for (const char* name : {"in2/x/1.png", "in2/x/2.png", "in2/y/1.png", "in2/own.png"})
        test::writeTestFile(dir.file(name), test::solidPictureBytes(30, 20, "red", "PNG"));
    struct Row {
        const char* name;
        std::string arguments;
        int status;
        std::vector<std::pair<std::string, std::array<std::size_t, 2>>> written;
    };
    // Widths worked through. A fixed width of 10 turns 30x20 into 10x20 and 40x10 into 10x10.
    // Removing 5 from the top gives 30x15. The join covers 30+40+30 plus two gaps of 2, which is
    // 104. Splitting 30 into 3 gives pieces 10 wide, and the third piece of 40 is 13 wide.
    const std::vector<Row> rows = {
        {"CropIntoAFolder",
         "crop --set crop_fixed_width=10 --set crop_format=PNG --recursive --output cropped in",
         0,
         {{"cropped/a.png", {10, 20}},
          {"cropped/c.png", {10, 10}},
          {"cropped/sub/b.png", {10, 20}}}},
        {"CropKeepingFormats",
         "crop --set crop_fixed_height=10 --set crop_format=PNG --keep-format --output kept in",
         0,
         {{"kept/a.png", {30, 10}}, {"kept/c.jpg", {40, 10}}}},
        {"CropAListTakesAPathOnce",
         "crop --set crop_mode=3 --set crop_side_fixed_top=5 --list --output listed in/a.png "
         "in/a.png in/sub/b.jpg",
         0,
         {{"listed/a.jpg", {30, 15}}, {"listed/b.jpg", {30, 15}}}},
        {"JoinAList",
         "join --list --set join_layout=2 --set join_space=2 --output joined in/a.png in/c.jpg "
         "in/a.png",
         0,
         {{"joined/a_拼接后.jpg", {30 + 40 + 30 + 4, 20}}}},
        {"JoinSubfoldersSkipsAGroupOfOne",
         "join --output groups in2",
         0,
         {{"groups/x.jpg", {30, 40}}}},
        {"Slice",
         "slice --set slice_vertical=1 --set slice_vertical_avg_value=3 --output sliced in",
         0,
         {{"sliced/a/a-1.jpg", {10, 20}}, {"sliced/c/c-3.jpg", {13, 10}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Finished f = run(row.arguments);
        EXPECT_EQ(f.status, row.status) << f.output;
        for (const auto& [name, size] : row.written) {
            const test::WrittenPicture p = test::inspectPicture(dir.file(name));
            EXPECT_TRUE(p.readable) << name;
            EXPECT_EQ(p.width, size[0]) << name;
            EXPECT_EQ(p.height, size[1]) << name;
        }
    }
    // a.png was listed twice for crop, but only one result was written.
    EXPECT_FALSE(fs::exists(dir.file("listed/a(2).jpg")));
    // Keep format writes a JPEG as a JPEG although the format option says PNG.
    EXPECT_EQ(test::inspectPicture(dir.file("kept/c.jpg")).format, "JPEG");
    EXPECT_EQ(test::inspectPicture(dir.file("kept/a.png")).format, "PNG");
    EXPECT_FALSE(fs::exists(dir.file("kept/c.png")));
    EXPECT_TRUE(fs::exists(dir.file("sliced/a.html")));
    // in2/y holds a single picture, so it produces no joined result.
    EXPECT_FALSE(fs::exists(dir.file("groups/y.jpg")));

    // Overwrite keeps each picture's format.
    Finished f = run("crop --set crop_percent_width=50 --set crop_mode=1 --overwrite in");
    EXPECT_EQ(f.status, 0) << f.output;
    EXPECT_EQ(test::inspectPicture(dir.file("in/a.png")).format, "PNG");
    EXPECT_EQ(test::inspectPicture(dir.file("in/a.png")).width, 15u);
    EXPECT_EQ(test::inspectPicture(dir.file("in/c.jpg")).format, "JPEG");
    EXPECT_EQ(test::inspectPicture(dir.file("in/c.jpg")).quality, 100u);
    EXPECT_EQ(test::inspectPicture(dir.file("in/sub/b.jpg")).width, 30u) << "no --recursive";
}

// --help lists convert as a tool, while "./convert" is taken as a source folder, and its picture
// is written to out.
TEST_F(ToolProgram, AFolderNamedLikeAToolIsWrittenWithItsPath) {
    test::writeTestFile(dir.file("convert/c.png"), test::solidPictureBytes(8, 8, "red", "PNG"));
    Finished f = run("--help");
    EXPECT_EQ(f.status, 0);
    EXPECT_NE(f.output.find("  convert "), std::string::npos);
    f = run("convert --output out ./convert");
    EXPECT_EQ(f.status, 0) << f.output;
    EXPECT_TRUE(fs::exists(dir.file("out/c.jpg")));
}

}  // namespace
}  // namespace rz
