/*
 * Starts the image library as the program does, then checks what it allows: the self-test on
 * embedded pictures, the resource limits in force, where a large pixel cache lives, refused coders
 * and indirect reads, that no read launches an outside program, and the wording of the
 * load-failure message. Each fixture test prepares the environment from the build folder, starts
 * the library and then lowers its memory limit, in that order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "services/image_library.h"
#include "services/magick_handles.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

class ImageLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        prepareImageLibraryEnvironment(RORAZERE_BUILD_DIR);
        startImageLibrary();
        limitImageLibraryMemory();
    }
};

TEST_F(ImageLibrary, SelfTestPassesOnTheEmbeddedPictures) {
    EXPECT_TRUE(validateImageMagick());
}

TEST_F(ImageLibrary, SelfTestFailsWhenAPictureCannotBeRead) {
    // Starts like a PNG but ends after two zero bytes, so reading it must fail and the self-test
    // must fail with it.
    static const unsigned char damagedPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
    EmbeddedPicture pictures[] = {{damagedPng, sizeof damagedPng}};
    EXPECT_FALSE(validateImageMagickWith(pictures, 1));
}

TEST_F(ImageLibrary, LimitsInForceAreTheProgramsOwn) {
    EXPECT_EQ(MagickGetResourceLimit(MemoryResource), kImageLibraryMemoryLimit);
    EXPECT_EQ(MagickGetResourceLimit(WidthResource), 65500u);
    EXPECT_EQ(MagickGetResourceLimit(HeightResource), 65500u);
}

// A mapping of the disk cache counts as resident memory: pixels past the
// memory limit are read and written in the cache instead, so a huge picture
// does not take the machine's memory.
TEST_F(ImageLibrary, PixelsPastTheMemoryLimitStayOnDiskNotMapped) {
    // With no memory mapping allowed, pixels that the memory limit cannot hold have only the disk
    // cache left.
    EXPECT_EQ(MagickGetResourceLimit(MapResource), 0u);
    const MagickSizeType memory = MagickGetResourceLimit(MemoryResource);
    // 1 << 20 is 1 MiB, far below what the pixels of a 1000 × 1000 picture need, so its cache
    // cannot stay in memory.
    MagickSetResourceLimit(MemoryResource, 1 << 20);
    MagickWandPtr wand = newMagickWand();
    MagickSetSize(wand.get(), 1000, 1000);
    const bool read = MagickReadImage(wand.get(), "xc:white") == MagickTrue;
    const CacheType where =
        read ? GetImagePixelCacheType(GetImageFromMagickWand(wand.get())) : UndefinedCache;
    // The limit is restored before the assertions, because a failing ASSERT returns at once and
    // would leave later tests with 1 MiB.
    MagickSetResourceLimit(MemoryResource, memory);
    ASSERT_TRUE(read);
    EXPECT_EQ(where, DiskCache);
}

TEST_F(ImageLibrary, SystemProtectionsStillRefuseDangerousCoders) {
    test::TempFolder dir;
    struct Case {
        const char* name;
        const char* bytes;
    };
    const Case cases[] = {
        {"x.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n"},
        {"x.ps", "%!PS\nshowpage\n"},
        {"x.mvg", "viewbox 0 0 10 10\nfill red rectangle 0 0 5 5\n"},
        {"x.pdf", "%PDF-1.4\n"},
    };
    for (const auto& c : cases) {
        test::writeTestFile(dir.file(c.name), c.bytes);
        MagickWandPtr wand = newMagickWand();
        EXPECT_EQ(MagickReadImage(wand.get(), dir.file(c.name).c_str()), MagickFalse) << c.name;
    }
    // "@file" indirect reads are refused too.
    test::writeTestFile(dir.file("list.txt"), dir.file("x.eps"));
    MagickWandPtr wand = newMagickWand();
    EXPECT_EQ(MagickReadImage(wand.get(), ("@" + dir.file("list.txt")).c_str()), MagickFalse);
}

TEST_F(ImageLibrary, NoPictureStartsAProgram) {
    // Stand-ins for every program the library's delegates would start; each
    // leaves a mark when it runs.
    test::TempFolder dir;
    const std::string mark = dir.file("started");
    for (const char* program : {"inkscape", "rsvg-convert", "gs", "html2ps", "ffmpeg", "curl",
                                "dot", "libreoffice", "ufraw-batch", "dcraw"}) {
        // Each script appends its own path to the mark file, so any script that runs leaves a line
        // naming itself.
        test::writeTestFile(dir.file(std::string("bin/") + program),
                            "#!/bin/sh\necho \"$0\" >> '" + mark + "'\n");
        chmod(dir.file(std::string("bin/") + program).c_str(), 0755);
    }
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder goes first on PATH so that these scripts are found before any installed program
    // with the same name.
    setenv("PATH", (dir.file("bin") + ":" + oldPath).c_str(), 1);
    struct Case {
        const char* name;  // a picture's name: with sniffing off, the content decides
        const char* bytes;
    };
    // Several names do not match their content: logo.png holds SVG and photo.jpg holds drawing
    // commands.
    const Case cases[] = {
        {"logo.png",
         "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>\n"},
        {"logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"},
        {"photo.jpg", "push graphic-context\nviewbox 0 0 10 10\npop graphic-context\n"},
        {"a.msl", "<?xml version=\"1.0\"?><image><read filename=\"x.png\"/></image>"},
        {"page.html", "<html><body>hi</body></html>"},
        {"notes.txt", "hello"},
    };
    for (const auto& c : cases) {
        test::writeTestFile(dir.file(c.name), c.bytes);
        MagickWandPtr wand = newMagickWand();
        EXPECT_EQ(MagickReadImage(wand.get(), dir.file(c.name).c_str()), MagickFalse) << c.name;
    }
    // PATH is restored before the check, so the rest of the test run sees the usual programs.
    setenv("PATH", oldPath.c_str(), 1);
    // If the mark file exists, its lines name the programs that were started.
    EXPECT_FALSE(std::filesystem::exists(mark)) << test::readTestFile(mark);
}

TEST(ImageLibraryText, FailureMessageNamesTheProgramFolder) {
    EXPECT_EQ(imageLibraryFailureText("/opt/r"),
              "系统初始化时发生错误, 无法加载图片处理相关的 dll 文件。\n软件路径：'/opt/r'\n\n"
              "点击【确定】按钮后，进入官网联系客服。");
}

}  // namespace
}  // namespace rz
