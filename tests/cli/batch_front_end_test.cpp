/*
 * Runs the built batch program as a child process and checks what a command-line user sees: the
 * exit status, the text the program prints and the files it leaves. run waits for a whole run and
 * returns its status and merged output. start and finish split that in two, so a test can watch,
 * signal or kill the process in between; every started process must pass through finish to be
 * reaped. Each run gets a home of its own under the test folder. The exit statuses checked are 0
 * for full success, 1 when pictures failed or the run was stopped, and 2 when the run refuses to
 * start.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "services/gbk.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

namespace fs = std::filesystem;

// status is -1 when the process did not exit normally, for example after a signal. Because both
// run and start add 2>&1, output holds both streams.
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
        // HOME and XDG_CONFIG_HOME are set on the command line, so only the program sees them.
        // RORAZERE_BATCH_EXE is joined with the neighbouring literals at compile time, so it must
        // be a string literal.
        std::string command = "HOME='" + dir.file("home") + "' XDG_CONFIG_HOME='" +
                              dir.file("home/.config") + "' '" RORAZERE_BATCH_EXE "' " + arguments +
                              " 2>&1";
        Finished f;
        FILE* pipe = popen(command.c_str(), "r");
        char buf[4096];
        size_t n;
        // Reads until the program closes its output; pclose then waits for it and gives the raw
        // wait status.
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            f.output.append(buf, n);
        int raw = pclose(pipe);
        // WEXITSTATUS means something only after a normal exit, so a killed program gives -1.
        f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return f;
    }
    // Starts rorazere-batch without waiting; `extraEnvironment` is "NAME=value ...".
    struct Started {
        pid_t pid = -1;
        int output = -1;  // standard output and error
    };
    Started start(const std::string& arguments, const std::string& extraEnvironment = "") {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        // exec makes the shell replace itself with the program. The forked pid is then the
        // program's own pid, which tests signal and use to find its scratch folders.
        const std::string command = "HOME='" + dir.file("home") + "' XDG_CONFIG_HOME='" +
                                    dir.file("home/.config") + "' " + extraEnvironment +
                                    " exec '" RORAZERE_BATCH_EXE "' " + arguments + " 2>&1";
        Started s;
        s.pid = fork();
        if (s.pid == 0) {
            // The child's standard output becomes the pipe's write end, and 2>&1 in the command
            // sends error text there too.
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only if the shell could not be started. _exit ends the child without running
            // the test process's exit handlers.
            _exit(127);
        }
        // The parent must close its write end, or read in finish would never see end of file.
        close(fds[1]);
        s.output = fds[0];
        return s;
    }
    Finished finish(Started s) {
        Finished f;
        char buf[4096];
        ssize_t n;
        // The pipe is drained before waitpid, so a program that prints a lot is not blocked on a
        // full pipe while the test waits for it.
        while ((n = read(s.output, buf, sizeof buf)) > 0)
            f.output.append(buf, static_cast<size_t>(n));
        close(s.output);
        int raw = 0;
        // waitpid also reaps the child.
        waitpid(s.pid, &raw, 0);
        f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return f;
    }
    // Where rorazere-batch of the build tree keeps its scratch folders.
    static std::string programTempFolder() {
        // The folder named temp beside the built executable.
        return fs::path(RORAZERE_BATCH_EXE).parent_path().string() + "/temp";
    }
    static std::vector<std::string> scratchFoldersOf(pid_t pid) {
        std::vector<std::string> found;
        // Scratch folders are named run-<pid>- followed by more text, e.g. run-4242-... for pid
        // 4242, so the prefix picks out one process's folders.
        const std::string prefix = "run-" + std::to_string(pid) + "-";
        std::error_code ec;
        // With the error_code overload, a temp folder that does not exist yet gives no entries
        // instead of throwing.
        for (auto& e : fs::directory_iterator(programTempFolder(), ec))
            if (e.path().filename().string().starts_with(prefix))
                found.push_back(e.path().string());
        return found;
    }

    // Different names let several settings files exist at once. Lines end in CR LF. The base
    // settings make the 16x8 test pictures come out 8 pixels wide, as the width checks expect, and
    // extraLines is appended after them.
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
    // The file starts with the PNG signature, but nothing valid follows, so it fails while being
    // read.
    test::writeTestFile(dir.file("in/bad.png"), "\x89PNG\r\n\x1a\n broken");
    test::writeTestFile(dir.file("in/also.jpg"), test::solidPictureBytes(16, 8, "blue", "JPEG"));
    Finished f = run("--settings '" + settingsFile("") + "' --output '" + dir.file("out") + "' '" +
                     dir.file("in") + "'");
    // Status 1: the run finished, but not every picture succeeded.
    EXPECT_EQ(f.status, 1) << f.output;
    EXPECT_NE(f.output.find("图片读取失败:\n" + dir.file("in/bad.png")), std::string::npos)
        << f.output;
    // The progress line for the third of three pictures appears because the run is not quiet.
    EXPECT_NE(f.output.find("共 3 张图片，正在处理第 3 张。"), std::string::npos) << f.output;
    EXPECT_TRUE(fs::exists(dir.file("out/good.jpg")));
    EXPECT_TRUE(fs::exists(dir.file("out/also.jpg")));
    // The 16x8 source comes out 8 wide under the settings file.
    EXPECT_EQ(test::inspectPicture(dir.file("out/good.jpg")).width, 8u);
}

TEST_F(BatchProgram, RefusalsStartNothing) {
    test::writeTestFile(dir.file("in/good.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    const std::string input = " '" + dir.file("in/good.png") + "'";
    struct Case {
        std::string arguments, expected;
    };
    // Every settings file is written while this array is built, before the loop, so each case that
    // needs one uses its own name. The text watermark settings are converted to GBK before
    // writing. Each case must be refused before any picture is touched.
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
    // No refusal wrote anything, and the source kept its bytes.
    EXPECT_TRUE(fs::is_empty(dir.file("out")));
    EXPECT_EQ(test::readTestFile(dir.file("in/good.png")),
              test::solidPictureBytes(16, 8, "red", "PNG"));
}

TEST_F(BatchProgram, OverwriteModeAndQuietRun) {
    test::writeTestFile(dir.file("in/b.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    Finished f = run("--quiet --jobs 2 --overwrite --settings '" + settingsFile("") + "' '" +
                     dir.file("in") + "'");
    EXPECT_EQ(f.status, 0) << f.output;
    // --quiet suppresses the progress lines.
    EXPECT_EQ(f.output.find("正在处理"), std::string::npos);
    // --overwrite replaced b.png in place with JPEG data, which starts with FF D8, and kept the
    // file's name.
    EXPECT_EQ(test::readTestFile(dir.file("in/b.png")).substr(0, 2), "\xFF\xD8");
}

TEST_F(BatchProgram, TwoRunsIntoOneFolderAtOnceKeepEveryResult) {
    const int perRun = 16;
    // Sixteen folders each hold an a.png. The output is flat, so all sixteen results want the same
    // name.
    for (int i = 0; i < perRun; ++i)
        test::writeTestFile(dir.file("in/d" + std::to_string(i) + "/a.png"),
                            test::solidPictureBytes(16, 8, "red", "PNG"));
    const std::string arguments = "--quiet --recursive --settings '" + settingsFile("") +
                                  "' --output '" + dir.file("out") + "' '" + dir.file("in") + "'";
    // Both runs start before either is waited on, so they write into out at the same time.
    Started first = start(arguments);
    Started second = start(arguments);
    Finished a = finish(first), b = finish(second);
    EXPECT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(b.status, 0) << b.output;
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir.file("out")))
        names.insert(e.path().filename().string());
    // 32 distinct files means no result replaced another, and the numbering runs from a.jpg up to
    // a(32).jpg.
    EXPECT_EQ(names.size(), static_cast<size_t>(2 * perRun));
    EXPECT_TRUE(names.count("a.jpg"));
    EXPECT_TRUE(names.count("a(" + std::to_string(2 * perRun) + ").jpg"));
}

TEST_F(BatchProgram, AKilledRunLeavesNothingTheNextRunDoesNotRemove) {
    // Pictures big enough that the library keeps their pixels on disk under a
    // tiny area limit, so the killed run has cache files to leave behind.
    MagickWandPtr photo = test::makePhotoLikePicture(300, 200);
    const std::string original = test::encode(photo.get(), "PNG");
    for (int i = 0; i < 20; ++i)
        test::writeTestFile(dir.file("in/p" + std::to_string(i) + ".png"), original);
    Started victim =
        start("--jobs 2 --overwrite --settings '" + settingsFile("") + "' '" + dir.file("in") + "'",
              "MAGICK_AREA_LIMIT=1000");
    // Killed once it is at work: its scratch folder exists and holds cache files.
    bool cacheSeen = false;
    // Polls every 10 ms, up to 500 times (about five seconds), for a file other than the lock in
    // the run's scratch folder.
    for (int waited = 0; waited < 500 && !cacheSeen; ++waited) {
        for (const std::string& folder : scratchFoldersOf(victim.pid))
            for (auto& e : fs::directory_iterator(folder))
                cacheSeen |= e.path().filename() != "lock";
        if (!cacheSeen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL gives the program no chance to clean up; finish then reaps it.
    kill(victim.pid, SIGKILL);
    Finished killed = finish(victim);
    EXPECT_TRUE(cacheSeen) << killed.output;
    // Exactly one scratch folder of the killed run is still there.
    EXPECT_EQ(scratchFoldersOf(victim.pid).size(), 1u);

    // Every source is its old bytes or a whole JPEG; nothing else is in the folder.
    for (auto& e : fs::directory_iterator(dir.file("in"))) {
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        // No name starting with a dot is left among the sources.
        EXPECT_NE(name[0], '.');
        const std::string bytes = test::readTestFile(e.path().string());
        if (bytes != original) {
            ASSERT_GE(bytes.size(), 4u);
            // A replaced source must be a complete JPEG, with FF D8 at the start and the FF D9 end
            // marker at the end, so no half-written file took a source's place.
            EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
            EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
        }
    }

    test::writeTestFile(dir.file("next/one.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    // A later run, in a different process, must remove the dead run's folder.
    Finished next =
        run("--overwrite --settings '" + settingsFile("") + "' '" + dir.file("next") + "'");
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_TRUE(scratchFoldersOf(victim.pid).empty());
}

// Ctrl-C (or a TERM from a script) stops a run between pictures: what is
// done stays, the last line says the run was stopped, and the exit status
// is not success.
TEST_F(BatchProgram, AnInterruptStopsTheRunBetweenPictures) {
    MagickWandPtr photo = test::makePhotoLikePicture(600, 400);
    const std::string bytes = test::encode(photo.get(), "JPEG");
    // Sixty 600x400 JPEGs with one job give enough work for the signal to arrive in the middle of
    // the run.
    constexpr int kPictures = 60;
    for (int i = 0; i < kPictures; ++i)
        test::writeTestFile(dir.file("in/p" + std::to_string(i) + ".jpg"), bytes);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Each signal gets a clean output folder, so results() counts only this run's files.
        fs::remove_all(dir.file("out"));
        fs::create_directories(dir.file("out"));
        Started running = start("--jobs 1 --settings '" + settingsFile("") + "' --output '" +
                                dir.file("out") + "' '" + dir.file("in") + "'");
        auto results = [&] {
            std::size_t n = 0;
            for (auto& e : fs::directory_iterator(dir.file("out")))
                n += e.path().extension() == ".jpg";
            return n;
        };
        // Waits up to 1000 times 10 ms for the first result, so the signal arrives after the run
        // is at work.
        for (int waited = 0; waited < 1000 && results() == 0; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(running.pid, signal);
        Finished stopped = finish(running);
        // A stopped run exits with 1 and prints its stopped line with the count.
        EXPECT_EQ(stopped.status, 1) << stopped.output;
        EXPECT_NE(stopped.output.find("已停止：处理了"), std::string::npos) << stopped.output;
        // Fewer than sixty results show that the run did stop early.
        EXPECT_LT(results(), static_cast<std::size_t>(kPictures));
    }
}

TEST_F(BatchProgram, OnlyASettingsFileIsTakenAsOne) {
    // Under --overwrite a run with the built-in values would re-encode every
    // original, so anything that is not a settings file starts nothing.
    const std::string original = test::solidPictureBytes(16, 8, "red", "PNG");
    test::writeTestFile(dir.file("in/a.png"), original);
    test::writeTestFile(dir.file("empty.sz"), "");
    test::writeTestFile(dir.file("photo.sz"), test::solidPictureBytes(16, 8, "red", "JPEG"));
    // 2 MiB of bytes computed from each index, over the size limit named in the expected reason.
    std::string noise(2 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>(i * 2654435761u >> 13);
    test::writeTestFile(dir.file("noise.sz"), noise);
    fs::create_directories(dir.file("folder.sz"));
    // A named pipe: opening it to read would wait for a writer, so it has to be refused by its
    // file type.
    ASSERT_EQ(mkfifo(dir.file("pipe.sz").c_str(), 0600), 0);
    struct Case {
        std::string path, reason;
    };
    // Each path is refused with status 2, with the path on one line and the reason on the next. An
    // empty file and a JPEG both lack any setting; a folder, a pipe and the endless /dev/zero are
    // not regular files.
    const Case cases[] = {
        {dir.file("empty.sz"), "文件中没有任何图片处理设置项。"},
        {dir.file("photo.sz"), "文件中没有任何图片处理设置项。"},
        {dir.file("noise.sz"), "文件大于 1 MB，不可能是设置文件。"},
        {dir.file("folder.sz"), "这不是一个普通文件。"},
        {dir.file("pipe.sz"), "这不是一个普通文件。"},
        {"/dev/zero", "这不是一个普通文件。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Finished f = run("--overwrite --settings '" + c.path + "' '" + dir.file("in") + "'");
        EXPECT_EQ(f.status, 2) << f.output;
        EXPECT_NE(f.output.find("不是有效的图片处理设置文件:[" + c.path + "]\n" + c.reason),
                  std::string::npos)
            << f.output;
    }
    // Every case was refused, so the source kept its bytes even under --overwrite.
    EXPECT_EQ(test::readTestFile(dir.file("in/a.png")), original);
}

TEST_F(BatchProgram, WalkProblemsShowInTheExitStatus) {
    test::writeTestFile(dir.file("in/good.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    // A name GBK cannot hold is left out with a message: not every picture was
    // processed, so the run does not report success.
    test::writeTestFile(dir.file("in/smile\xF0\x9F\x98\x80.png"),
                        test::solidPictureBytes(16, 8, "red", "PNG"));
    // The file with the unencodable name is skipped while good.png is still processed, and status
    // 1 reports the skip.
    Finished skipped = run("--settings '" + settingsFile("") + "' --output '" + dir.file("out") +
                           "' '" + dir.file("in") + "'");
    EXPECT_EQ(skipped.status, 1) << skipped.output;
    EXPECT_TRUE(fs::exists(dir.file("out/good.jpg")));
    // Removed so that the second half starts from good.png alone.
    fs::remove(dir.file("in/smile\xF0\x9F\x98\x80.png"));
    fs::remove(dir.file("out/good.jpg"));

    // A path over the limit deep in the folder: reported, nothing processed.
    const std::string deep = "in/" + std::string(200, 'd') + "/" + std::string(80, 'e');
    test::writeTestFile(dir.file(deep + "/x.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    Finished overlong = run("--recursive --settings '" + settingsFile("") + "' --output '" +
                            dir.file("out") + "' '" + dir.file("in") + "'");
    // Status 2 and an empty output folder: the overlong path stops the whole run, good.png
    // included.
    EXPECT_EQ(overlong.status, 2) << overlong.output;
    EXPECT_NE(overlong.output.find("路径长度大于 259 个字符"), std::string::npos)
        << overlong.output;
    EXPECT_TRUE(fs::is_empty(dir.file("out")));
}

TEST_F(BatchProgram, TheDesktopsPreferencesAreLeftAlone) {
    test::writeTestFile(dir.file("in/a.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    const std::string arguments = "--settings '" + settingsFile("") + "' --output '" +
                                  dir.file("out") + "' '" + dir.file("in") + "'";
    // A user who never started the desktop program has no store afterwards.
    EXPECT_EQ(run(arguments).status, 0);
    // A run against a home without the desktop program's store must not create its folder.
    EXPECT_FALSE(fs::exists(dir.file("home/.config/VendaroRurero")));
    // One who did keeps it byte for byte.
    const std::string store = dir.file("home/.config/VendaroRurero/VendaroRurero.store");
    const std::string bytes = "# rorazere preferences 1\nn\tis_show_thumbnail\t0\n";
    test::writeTestFile(store, bytes);
    // The time is kept to show the file was not even rewritten with the same bytes.
    const auto before = fs::last_write_time(store);
    EXPECT_EQ(run(arguments).status, 0);
    EXPECT_EQ(test::readTestFile(store), bytes);
    EXPECT_EQ(fs::last_write_time(store), before);
}

TEST_F(BatchProgram, TheLastLineCarriesTheCounts) {
    test::writeTestFile(dir.file("in/good.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    test::writeTestFile(dir.file("in/bad.png"), "\x89PNG\r\n\x1a\n broken");
    test::writeTestFile(dir.file("in/worse.png"), "\x89PNG\r\n\x1a\n broken too");
    Finished f = run("--quiet --settings '" + settingsFile("") + "' --output '" + dir.file("out") +
                     "' '" + dir.file("in") + "'");
    EXPECT_EQ(f.status, 1);
    // The output ends in a newline. Dropping it and taking what follows the last remaining newline
    // gives the final line, so "ok\nlast\n" gives "last".
    std::string last = f.output.substr(0, f.output.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_EQ(last, "图片批量处理已完成：成功 1 张，失败 2 张。");
}

TEST_F(BatchProgram, HostileFilesAreRefusedOrCostLittle) {
    // A progressive JPEG whose header claims 65000 x 65000.
    MagickWandPtr small = test::solidPicture(64, 64, "red");
    MagickSetInterlaceScheme(small.get(), JPEGInterlace);
    std::string bomb = test::encode(small.get(), "JPEG");
    // Walks the JPEG segments after the two-byte start marker. Each segment is FF, a marker byte
    // and a big-endian length that counts itself but not those two bytes, so the next segment
    // starts 2 + length further on.
    for (std::size_t i = 2; i + 9 < bomb.size();) {
        // 0xC2 marks a progressive frame header. Its height sits at offsets 5-6 and its width at
        // 7-8 from the segment start.
        if (static_cast<unsigned char>(bomb[i + 1]) == 0xC2) {
            // 65000 is written big-endian as the bytes 253 and 232.
            bomb[i + 5] = bomb[i + 7] = static_cast<char>(65000 >> 8);
            bomb[i + 6] = bomb[i + 8] = static_cast<char>(65000 & 255);
            break;
        }
        i += 2 + (static_cast<unsigned char>(bomb[i + 2]) << 8 |
                  static_cast<unsigned char>(bomb[i + 3]));
    }
    test::writeTestFile(dir.file("in/bomb.jpg"), bomb);
    // A TIFF of many pages: only the first is decoded.
    MagickWandPtr pages = test::solidPicture(16, 16, "blue");
    // One blue page plus 300 green ones; the 8-wide result in out/pages.jpg is checked below.
    for (int i = 0; i < 300; ++i) {
        MagickWandPtr page = test::solidPicture(16, 16, "green");
        MagickAddImage(pages.get(), page.get());
    }
    test::writeTestFile(dir.file("in/pages.tif"), test::encode(pages.get(), "TIFF"));
    // A picture with a text far over what a JPEG comment holds.
    MagickWandPtr texted = test::solidPicture(16, 16, "white");
    // A 300000-character comment. The result's size, under 20000 bytes, shows the comment was not
    // copied.
    MagickSetImageProperty(texted.get(), "comment", std::string(300000, 'x').c_str());
    test::writeTestFile(dir.file("in/texted.png"), test::encode(texted.get(), "PNG"));

    Finished f = run("--settings '" + settingsFile("") + "' --output '" + dir.file("out") + "' '" +
                     dir.file("in") + "'");
    EXPECT_EQ(f.status, 1) << f.output;
    // The oversized JPEG fails at reading, with its claimed size in the message, and writes no
    // result, while the other two pictures succeed.
    EXPECT_NE(f.output.find("图片读取失败:\n" + dir.file("in/bomb.jpg") +
                            "\n图片尺寸过大（65000 x 65000 像素）"),
              std::string::npos)
        << f.output;
    EXPECT_EQ(test::inspectPicture(dir.file("out/pages.jpg")).width, 8u);
    const std::string result = test::readTestFile(dir.file("out/texted.jpg"));
    EXPECT_LT(result.size(), 20000u) << "the text was not carried";
    EXPECT_FALSE(fs::exists(dir.file("out/bomb.jpg")));
}

TEST_F(BatchProgram, AWatermarkThatIsNoPlainPictureIsRefused) {
    test::writeTestFile(dir.file("in/a.png"), test::solidPictureBytes(16, 8, "red", "PNG"));
    test::writeTestFile(dir.file("logo.svg"),
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>");
    // A named pipe called logo.png; a run that tried to read it would wait for a writer.
    ASSERT_EQ(mkfifo(dir.file("logo.png").c_str(), 0600), 0);
    for (const char* logo : {"logo.svg", "logo.png"}) {
        SCOPED_TRACE(logo);
        Finished f =
            run("--output '" + dir.file("out") + "' --settings '" +
                settingsFile("bSYImage=1\r\nsy_image=" + dir.file(logo) + "\r\n", "wm.sz") + "' '" +
                dir.file("in") + "'");
        // Both watermarks are refused before any picture is processed, so out stays empty.
        EXPECT_EQ(f.status, 2) << f.output;
        EXPECT_NE(f.output.find("水印图片格式不对，请重新选择"), std::string::npos) << f.output;
    }
    EXPECT_TRUE(fs::is_empty(dir.file("out")));
}

}  // namespace
}  // namespace rz
