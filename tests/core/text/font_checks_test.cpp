#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/font_checks.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

FontFace face(const char* name, int weight, bool italic) {
    return {"Family", name, weight, italic, false};
}

TEST(SelectFontFace, TakesExactThenStrongThenWeakThenFirst) {
    const FontFace regular = face("Regular", 400, false);
    const FontFace italic = face("Italic", 400, true);
    const FontFace bold = face("Bold", 700, false);
    const FontFace boldItalic = face("BoldItalic", 700, true);
    struct Case {
        std::vector<FontFace> faces;
        bool bold;
        bool italic;
        const char* chosen;
    };
    const Case cases[] = {
        // Bold wanted, no bold upright face: Bold Italic is strong.
        {{regular, italic, boldItalic}, true, false, "BoldItalic"},
        // Italic wanted, none there: Regular keeps bold off, so it is weak and kept.
        {{regular, bold}, false, true, "Regular"},
        // Italic wanted: Bold Italic is strong and beats the weak Bold.
        {{bold, boldItalic}, false, true, "BoldItalic"},
        {{italic, regular, bold}, false, false, "Regular"},
        // The last strong face wins.
        {{regular, boldItalic, face("Black Italic", 900, true)}, true, false, "Black Italic"},
        // The first weak face is kept.
        {{boldItalic, bold, face("Heavy", 800, false)}, false, false, "Bold"},
        // Nothing fits: the first face.
        {{boldItalic}, false, false, "BoldItalic"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selectFontFace(c.faces, c.bold, c.italic).fontReference, c.chosen)
            << "bold " << c.bold << " italic " << c.italic;
    }
}

class FontChecks : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }
    static const FontCatalogue& catalogue() {
        static const FontCatalogue c = FontCatalogue::fromSystem({});
        return c;
    }
};

TEST_F(FontChecks, ChineseFontsPassAndLatinOnlyFontsAreRefusedForChinese) {
    struct Case {
        const char* family;
        bool usable;
        bool chinese;
    };
    const Case cases[] = {
        {"文泉驿正黑", true, true},   {"AR PL UMing CN", true, true},
        {"宋体", true, true},  // stands for an installed Chinese family
        {"DejaVu Sans", true, false}, {"No Such Font", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fontIsUsable(catalogue(), c.family), c.usable) << c.family;
        EXPECT_EQ(fontSupportsChinese(catalogue(), c.family), c.chinese) << c.family;
    }
}

TEST_F(FontChecks, AMappedFontFileIsJudgedByWhatItDraws) {
    test::TempFolder dir;
    const std::string latin = dir.file("latin.ttf");
    const std::string chinese = dir.file("zh.ttc");
    const std::string broken = dir.file("broken.ttf");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", latin);
    std::filesystem::copy_file("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", chinese);
    test::writeTestFile(broken, "not a font");
    const FontCatalogue c =
        FontCatalogue::fromSystem({{"拉丁", latin}, {"中文字体", chinese}, {"坏字体", broken}});

    EXPECT_TRUE(fontIsUsable(c, "拉丁"));
    EXPECT_FALSE(fontSupportsChinese(c, "拉丁"));  // no glyph for 中
    EXPECT_TRUE(fontSupportsChinese(c, "中文字体"));
    EXPECT_FALSE(fontIsUsable(c, "坏字体"));
    EXPECT_FALSE(fontSupportsChinese(c, "坏字体"));
}

}  // namespace
}  // namespace rz
