/*
 * Tests how the font catalogue lists families, picks their names, orders their faces, reports bold
 * and italic choices and turns font mappings into families. Most tests read a catalogue built by
 * scanning the installed system fonts, so they depend on the DejaVu and WenQuanYi files being at
 * the paths written here. One test builds a catalogue by hand to check sorting: `addFace` and
 * `addChineseFamily` are called first, then `finish`, and only then are the lists read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/text/font_catalogue.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

const FontCatalogue& systemCatalogue() {
    // The function-local static is built on the first call and then reused by every test that
    // calls this helper, so the fonts are scanned only once.
    static const FontCatalogue catalogue = FontCatalogue::fromSystem({});
    return catalogue;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(FontCatalogue, ChineseFamiliesGoByTheirChineseNames) {
    const FontCatalogue& c = systemCatalogue();
    // A family known by both a Chinese and a Latin name is listed only under its Chinese name.
    ASSERT_TRUE(contains(c.families(), "文泉驿正黑"));
    EXPECT_FALSE(contains(c.families(), "WenQuanYi Zen Hei"));
    EXPECT_TRUE(c.isChineseFamily("文泉驿正黑"));
    EXPECT_TRUE(c.isChineseFamily("AR PL UMing CN"));
    EXPECT_FALSE(c.isChineseFamily("DejaVu Sans"));

    const std::vector<FontFace>* faces = c.faces("文泉驿正黑");
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->front().family, "文泉驿正黑");
    EXPECT_EQ(faces->front().fontReference, "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    // `mappedFile` is false for faces found by the system scan and true only for faces that come
    // from a `FontMapping`.
    EXPECT_FALSE(faces->front().mappedFile);
    // Its only face is Medium, which must not make a plain text read as bold.
    EXPECT_EQ(faces->front().weight, 400);

    // Profiles written elsewhere may carry the font's other names.
    EXPECT_EQ(c.resolveFamily("WenQuanYi Zen Hei"), "文泉驿正黑");
    // The traditional-character spelling resolves to the same listed family. An unknown name
    // resolves to the empty string, and `faces` returns null for it.
    EXPECT_EQ(c.resolveFamily("文泉驛正黑"), "文泉驿正黑");
    EXPECT_EQ(c.resolveFamily("No Such Font"), "");
    EXPECT_EQ(c.faces("No Such Font"), nullptr);
}

TEST(FontCatalogue, FacesOfAFamilyPutTheRegularOneFirst) {
    const std::vector<FontFace>* faces = systemCatalogue().faces("DejaVu Sans");
    ASSERT_NE(faces, nullptr);
    // The upright weight-400 face comes first, whatever order the files were found in.
    EXPECT_EQ(faces->front().fontReference, kDejaVuSans);
    EXPECT_EQ(faces->front().weight, 400);
    EXPECT_FALSE(faces->front().italic);
    // Holds only if there is a face with exactly this file, weight and italic flag.
    auto has = [&](const std::string& file, int weight, bool italic) {
        return std::any_of(faces->begin(), faces->end(), [&](const FontFace& f) {
            return f.fontReference == file && f.weight == weight && f.italic == italic;
        });
    };
    EXPECT_TRUE(has(kDejaVuSansBold, 700, false));
    EXPECT_TRUE(has("/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf", 700, true));
    EXPECT_TRUE(has("/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf", 400, true));
}

TEST(FontCatalogue, StyleButtonsFollowTheFacesAFamilyHas) {
    const FontCatalogue& c = systemCatalogue();
    struct Case {
        const char* family;
        bool bold;
        bool italic;
    };
    // Expected flags: DejaVu Sans has bold and italic faces, and the other two installed families
    // have neither. An unknown family reports both as false instead of failing.
    const Case cases[] = {
        {"DejaVu Sans", true, true},
        {"DejaVu Math TeX Gyre", false, false},
        {"文泉驿正黑", false, false},
        {"No Such Font", false, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.styleChoices(k.family).bold, k.bold) << k.family;
        EXPECT_EQ(c.styleChoices(k.family).italic, k.italic) << k.family;
    }
}

TEST(FontCatalogue, WindowsChineseFamiliesStandForAnInstalledChineseFamily) {
    const FontCatalogue& c = systemCatalogue();
    for (const char* name : {"宋体", "黑体", "楷体", "仿宋", "微软雅黑", "新宋体", "SimSun"}) {
        // None of these names is an installed family, yet each resolves to a family the catalogue
        // marks as Chinese.
        ASSERT_FALSE(contains(c.families(), name)) << name;
        const std::string family = c.resolveFamily(name);
        EXPECT_TRUE(c.isChineseFamily(family)) << name << " -> " << family;
    }
}

TEST(FontCatalogue, ListsAreSortedAndTheFontListPutsChineseNamesFirst) {
    FontCatalogue c;
    for (const char* name : {"zed", "中文", "Alpha", "啊", "beta", "Beta"}) {
        c.addFace({name, kDejaVuSans, 400, false, false});
    }
    c.addChineseFamily("中文");
    c.addChineseFamily("啊");
    c.finish();
    // Latin names sort without regard to case, and on a tie the capitalised name comes first
    // ("Beta" before "beta"). The Chinese names come after all the Latin ones.
    EXPECT_EQ(c.families(),
              (std::vector<std::string>{"Alpha", "Beta", "beta", "zed", "啊", "中文"}));
    EXPECT_EQ(c.chineseFamilies(), (std::vector<std::string>{"啊", "中文"}));
    // The font list moves the Chinese families to the front, and each group keeps its sorted
    // order.
    EXPECT_EQ(c.fontListOrder(),
              (std::vector<std::string>{"啊", "中文", "Alpha", "Beta", "beta", "zed"}));

    const std::vector<std::string>& all = systemCatalogue().families();
    // `familyNameLess` is the same ordering that `families()` is sorted by.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), familyNameLess));
}

TEST(FontCatalogue, FontMappingsBecomeOneFaceFamiliesWhenTheirFileExists) {
    test::TempFolder dir;
    const std::string bold = dir.file("我的粗体.ttf");
    std::filesystem::copy_file(kDejaVuSansBold, bold);
    // There are three cases: a file that exists, a file that is missing (dropped with no family),
    // and a name that is already installed.
    std::vector<FontMapping> mappings = {
        {"我的粗体", bold},
        {"丢失的字体", dir.file("missing.ttf")},
        {"DejaVu Sans", bold},  // an installed family keeps its own faces
    };
    const FontCatalogue c = FontCatalogue::fromSystem(mappings);

    const std::vector<FontFace>* faces = c.faces("我的粗体");
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->size(), 1u);
    EXPECT_EQ(faces->front().fontReference, bold);
    EXPECT_TRUE(faces->front().mappedFile);
    // The weight 700 is read from the file, a copy of DejaVu Sans Bold, not from the family name.
    EXPECT_EQ(faces->front().weight, 700);
    EXPECT_TRUE(contains(c.families(), "我的粗体"));
    // A mapped family is not marked Chinese, even when its name is in Chinese characters.
    EXPECT_FALSE(c.isChineseFamily("我的粗体"));

    EXPECT_EQ(c.faces("丢失的字体"), nullptr);
    EXPECT_EQ(c.faces("DejaVu Sans")->front().fontReference, kDejaVuSans);
}

}  // namespace
}  // namespace rz
