#include <gtest/gtest.h>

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
    static const unsigned char damagedPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
    EmbeddedPicture pictures[] = {{damagedPng, sizeof damagedPng}};
    EXPECT_FALSE(validateImageMagickWith(pictures, 1));
}

TEST_F(ImageLibrary, LimitsInForceAreTheProgramsOwn) {
    EXPECT_EQ(MagickGetResourceLimit(MemoryResource), kImageLibraryMemoryLimit);
    EXPECT_EQ(MagickGetResourceLimit(WidthResource), 65500u);
    EXPECT_EQ(MagickGetResourceLimit(HeightResource), 65500u);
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

TEST(ImageLibraryText, FailureMessageNamesTheProgramFolder) {
    EXPECT_EQ(imageLibraryFailureText("/opt/r"),
              "系统初始化时发生错误, 无法加载图片处理相关的 dll 文件。\n软件路径：'/opt/r'\n\n"
              "点击【确定】按钮后，进入官网联系客服。");
}

}  // namespace
}  // namespace rz
