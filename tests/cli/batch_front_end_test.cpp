#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "services/gbk.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

namespace fs = std::filesystem;

struct Finished {
    int status = -1;
    std::string output;  // standard error
};

class BatchProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.file("in"));
        fs::create_directories(dir.file("out"));
        fs::create_directories(dir.file("home"));
    }

    // Runs rorazere-batch with its own home, so no real preferences are touched.
    Finished run(const std::string& arguments) {
        std::string command = "HOME='" + dir.file("home") + "' XDG_CONFIG_HOME='" +
                              dir.file("home/.config") + "' '" RORAZERE_BATCH_EXE "' " + arguments +
                              " 2>&1";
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
    std::string settingsFile(const std::string& extraLines, const std::string& name = "my.sz") {
        std::string path = dir.file(name);
        test::writeTestFile(
            path, "bSize=1\r\nsizeValue=8\r\nzoomType=2\r\nbZoomSameScale=1\r\n" + extraLines);
        return path;
    }

    test::TempFolder dir;
};

TEST_F(BatchProgram, ADamagedPictureAmongGoodOnesFailsWithItsText) {
    test::writeTestFile(dir.file("in/good.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    test::writeTestFile(dir.file("in/bad.png"), "\x89PNG\r\n\x1a\n broken");
    test::writeTestFile(dir.file("in/also.jpg"), test::solidPictureBytes(16, 8, "blue", "JPEG"));
    Finished f = run("--settings '" + settingsFile("") + "' --output '" + dir.file("out") + "' '" +
                     dir.file("in") + "'");
    EXPECT_EQ(f.status, 1) << f.output;
    EXPECT_NE(f.output.find("图片读取失败:\n" + dir.file("in/bad.png")), std::string::npos)
        << f.output;
    EXPECT_NE(f.output.find("共 3 张图片，正在处理第 3 张。"), std::string::npos) << f.output;
    EXPECT_TRUE(fs::exists(dir.file("out/good.jpg")));
    EXPECT_TRUE(fs::exists(dir.file("out/also.jpg")));
    EXPECT_EQ(test::inspectPicture(dir.file("out/good.jpg")).width, 8u);
}

TEST_F(BatchProgram, RefusalsStartNothing) {
    test::writeTestFile(dir.file("in/good.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    const std::string input = " '" + dir.file("in/good.png") + "'";
    struct Case {
        std::string arguments, expected;
    };
    const Case cases[] = {
        {"--output '" + dir.file("missing") + "' --settings '" + settingsFile("") + "'" + input,
         "图片处理后保存到的位置不存在，请重新选择"},
        {"--output '" + dir.file("out") + "' --settings '" +
             settingsFile("bSYImage=1\r\nsy_image=" + dir.file("nothing.png") + "\r\n", "logo.sz") +
             "'" + input,
         "水印图片不存在，请重新选择"},
        {"--output '" + dir.file("out") + "' --settings '" +
             settingsFile(
                 *utf8ToGbk("bSYText=1\r\nsy_text=版权所有\r\nsy_text_fontName=DejaVu Sans\r\n"),
                 "latin.sz") +
             "'" + input,
         "当前选择的字体: 'DejaVu Sans' 不支持显示中文。"},
        {"--output '" + dir.file("out") + "' --settings '" + dir.file("no.sz") + "'" + input,
         "无法读取图片处理设置文件:[" + dir.file("no.sz") + "]"},
        {"--overwrite --output '" + dir.file("out") + "'" + input, "--output"},
    };
    for (const auto& c : cases) {
        Finished f = run(c.arguments);
        EXPECT_EQ(f.status, 2) << c.arguments << "\n" << f.output;
        EXPECT_NE(f.output.find(c.expected), std::string::npos) << f.output;
    }
    EXPECT_TRUE(fs::is_empty(dir.file("out")));
    EXPECT_EQ(test::readTestFile(dir.file("in/good.png")),
              test::solidPictureBytes(16, 8, "red", "PNG"));
}

TEST_F(BatchProgram, OverwriteModeAndQuietRun) {
    test::writeTestFile(dir.file("in/b.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    Finished f = run("--quiet --jobs 2 --overwrite --settings '" + settingsFile("") + "' '" +
                     dir.file("in") + "'");
    EXPECT_EQ(f.status, 0) << f.output;
    EXPECT_EQ(f.output.find("正在处理"), std::string::npos);
    EXPECT_EQ(test::readTestFile(dir.file("in/b.png")).substr(0, 2), "\xFF\xD8");
}

}  // namespace
}  // namespace rz
