/*
 * Runs the built batch program end to end as separate processes over one fixture folder, comparing
 * a single whole run with sharded runs and with a resumed, partly written run. SetUp writes a
 * settings file and twelve solid pictures whose names collide in the output. run() builds a shell
 * command with its own HOME and XDG_CONFIG_HOME and adds --jobs 2, --recursive, the settings and
 * the input folder. It returns the merged output and the exit status. contents() turns a folder
 * into a map from relative name to bytes, so two result folders can be compared with one equality.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

namespace fs = std::filesystem;

// rorazere-batch split over several invocations, as a job engine runs it.
class ShardedRun : public ::testing::Test {
protected:
    // The folders one, three and out receive the results of the different runs, and home isolates
    // the program's configuration.
    void SetUp() override {
        for (const char* folder : {"home", "one", "three", "out"})
            fs::create_directories(dir.file(folder));
        test::writeTestFile(settings,
                            "bSize=1\r\nsizeValue=8\r\nzoomType=2\r\nbZoomSameScale=1\r\n");
        // Names that collide through "(n)" suffixes, extension, case and a
        // subfolder whose results land in the same output folder.
        const std::pair<const char*, const char*> pictures[] = {
            {"a.png", "red"},    {"a.gif", "green"},    {"a(2).png", "blue"},
            {"A.bmp", "yellow"}, {"b.png", "purple"},   {"b(2).jpg", "orange"},
            {"c.png", "white"},  {"d.png", "black"},    {"e.jpg", "gray"},
            {"f.png", "pink"},   {"sub/a.png", "navy"}, {"sub/g.png", "teal"},
        };
        for (auto [name, colour] : pictures) {
            // The extension gives the format name: ".png" gives "PNG", and "jpg" is changed to
            // "JPEG" for the fixture helper.
            std::string format = fs::path(name).extension().string().substr(1);
            for (char& ch : format)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (format == "JPG")
                format = "JPEG";
            test::writeTestFile(dir.file(std::string("in/") + name),
                                test::solidPictureBytes(16, 8, colour, format.c_str()));
        }
    }

    struct Finished {
        int status = -1;
        std::string output;
    };
    // The input folder is always the last argument, after whatever the test passes.
    Finished run(const std::string& arguments) {
        std::string command = "HOME='" + dir.file("home") + "' XDG_CONFIG_HOME='" +
                              dir.file("home/.config") +
                              "' '" RORAZERE_BATCH_EXE "' --jobs 2 --recursive --settings '" +
                              settings + "' " + arguments + " '" + dir.file("in") + "' 2>&1";
        Finished f;
        FILE* pipe = popen(command.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            f.output.append(buf, n);
        int raw = pclose(pipe);
        // A process that did not exit normally, for example one killed by a signal, is reported as
        // -1.
        f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return f;
    }

    // Every file below `folder` by relative name, with its bytes.
    std::map<std::string, std::string> contents(const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] =
                    test::readTestFile(entry.path().string());
        return files;
    }

    // Only lines ending in '\n' are returned; text after the last newline is dropped.
    std::vector<std::string> lines(const std::string& path) {
        std::vector<std::string> out;
        std::string text = test::readTestFile(path), line;
        for (char c : text) {
            if (c == '\n') {
                out.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return out;
    }

    test::TempFolder dir;
    std::string settings = dir.file("shop.sz");
};

// The whole run gives the expected twelve outputs. The three parts then write into one shared
// folder, one after another, and together must produce the same names and bytes.
TEST_F(ShardedRun, ThreePartsOneAfterAnotherWriteWhatOneRunWrites) {
    Finished whole = run("--quiet --output '" + dir.file("one") + "'");
    ASSERT_EQ(whole.status, 0) << whole.output;
    const auto expected = contents(dir.file("one"));
    ASSERT_EQ(expected.size(), 12u);
    ASSERT_TRUE(expected.count("a(4).jpg")) << "the fixture no longer collides";

    int partsWithWork = 0;
    for (int part = 1; part <= 3; ++part) {
        Finished f = run("--shard " + std::to_string(part) + "/3 --report '" +
                         dir.file("part" + std::to_string(part) + ".jsonl") + "' --output '" +
                         dir.file("three") + "'");
        ASSERT_EQ(f.status, 0) << f.output;
        // A part counts as having work when its report has at least one line; at least two of the
        // three must.
        partsWithWork += !lines(dir.file("part" + std::to_string(part) + ".jsonl")).empty();
    }
    EXPECT_GE(partsWithWork, 2) << "the split left all work to one part";
    EXPECT_EQ(contents(dir.file("three")), expected);
}

// Two of the five "a" results and g.jpg are removed to imitate an interrupted run, and an
// unreadable picture is added.
TEST_F(ShardedRun, ARepeatedPartResumesWithoutDuplicatesAndReportsEachPicture) {
    const std::string out = dir.file("out");
    ASSERT_EQ(run("--quiet --output '" + out + "'").status, 0);
    const auto expected = contents(out);
    // An interrupted run: the last results of two groups never got written
    // (a.png and sub/a.png come last of the five that share "a").
    ASSERT_TRUE(fs::remove(dir.file("out/a(3).jpg")));
    ASSERT_TRUE(fs::remove(dir.file("out/a(4).jpg")));
    ASSERT_TRUE(fs::remove(dir.file("out/g.jpg")));
    // This file cannot be read as a picture, so it makes the run fail for one source.
    test::writeTestFile(dir.file("in/broken.png"), "\x89PNG\r\n\x1a\n \"torn\"");

    // Thirteen sources remain, and nine of them still have a result. The expected counts are 9
    // skipped, 3 written and 1 failed, which gives 13 report lines and exit status 1 because of
    // the failure.
    Finished again =
        run("--skip-existing --report '" + dir.file("r.jsonl") + "' --output '" + out + "'");
    EXPECT_EQ(again.status, 1) << again.output;  // the broken picture
    EXPECT_NE(again.output.find("跳过 9 张已有处理结果的图片。"), std::string::npos)
        << again.output;
    auto got = contents(out);
    // A failed source leaves no output, and the rewritten names must match the first run exactly.
    EXPECT_EQ(got.count("broken.jpg"), 0u);
    EXPECT_EQ(got, expected);

    const auto report = lines(dir.file("r.jsonl"));
    ASSERT_EQ(report.size(), 13u);
    std::map<std::string, int> statuses;
    for (const std::string& line : report) {
        for (const char* status : {"written", "skipped", "failed"})
            statuses[status] +=
                line.find("\"status\":\"" + std::string(status) + "\"") != std::string::npos;
    }
    EXPECT_EQ(statuses["written"], 3);
    EXPECT_EQ(statuses["skipped"], 9);
    EXPECT_EQ(statuses["failed"], 1);
    // rfind with start 0 is a prefix test: only the line whose source is the broken file is
    // examined.
    const std::string brokenLine = "{\"source\":\"" + dir.file("in/broken.png") + "\"";
    bool found = false;
    for (const std::string& line : report) {
        if (line.rfind(brokenLine, 0) != 0)
            continue;
        found = true;
        EXPECT_NE(line.find("\"message\":\"图片读取失败:"), std::string::npos) << line;
        EXPECT_NE(line.find("\"output\":\"\""), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << "no line for the broken picture";
    // Without --keep-structure, sub/g.png lands directly in the output folder as g.jpg.
    EXPECT_NE(std::find(report.begin(), report.end(),
                        "{\"source\":\"" + dir.file("in/sub/g.png") + "\",\"output\":\"" +
                            dir.file("out/g.jpg") + "\",\"status\":\"written\",\"message\":\"\"}"),
              report.end());

    // Once whole, another repeat touches nothing.
    Finished third = run("--quiet --skip-existing --output '" + out + "'");
    // All twelve results now exist, so nothing is rewritten, but the broken source still gives
    // status 1.
    EXPECT_EQ(third.status, 1) << third.output;  // still the broken picture
    EXPECT_EQ(contents(out), expected);
}

}  // namespace
}  // namespace rz
