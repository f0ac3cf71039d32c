/*
 * Checks the GBK helpers on UTF-8 text: byte length and whether it fits, cutting to a byte budget,
 * conversion both ways and the refusal message.
 */
#include <gtest/gtest.h>

#include "services/gbk.h"

namespace rz {
namespace {

struct LengthCase {
    const char* text;
    std::optional<std::size_t> gbkBytes;
};

TEST(Gbk, ByteLengthCountsChineseAsTwoAndRefusesWhatGbkCannotHold) {
    // Chinese letters and full-width marks count two bytes and ASCII counts one: 图片_处理后 is five
    // Chinese letters and an underscore, so 5 × 2 + 1 = 11.
    const LengthCase cases[] = {
        {"", 0},
        {"abc.jpg", 7},
        {"中文", 4},
        {"a中b", 4},
        {"图片_处理后", 11},
        {"（全角）", 8},
        {"😀", std::nullopt},  // outside GBK
        {"ab😀cd", std::nullopt},
        {"\xE4\xB8", std::nullopt},  // cut UTF-8 sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbkByteLength(c.text), c.gbkBytes) << c.text;
        EXPECT_EQ(fitsGbk(c.text), c.gbkBytes.has_value()) << c.text;
    }
}

struct CutCase {
    const char* text;
    std::size_t maxBytes;
    const char* expected;
};

TEST(Gbk, CutNeverSplitsACharacter) {
    // With a budget of 2, a中文 keeps only a, because 中 would bring it to 3; 中😀文 stops at the emoji
    // even with 10 bytes to spare.
    const CutCase cases[] = {
        {"abcdef", 3, "abc"},  {"a中文", 0, ""},       {"a中文", 1, "a"},
        {"a中文", 2, "a"},     {"a中文", 3, "a中"},    {"a中文", 4, "a中"},
        {"a中文", 5, "a中文"}, {"a中文", 99, "a中文"}, {"中😀文", 10, "中"},
    };
    for (const auto& c : cases) {
        std::string cut = cutToGbkBytes(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.text << " @" << c.maxBytes;
        // The dereference assumes that every cut is text GBK can hold.
        EXPECT_LE(*gbkByteLength(cut), c.maxBytes);
    }
}

TEST(Gbk, ConvertsBothWaysAndRefusesBrokenBytes) {
    auto gbk = utf8ToGbk("处理后 a.jpg");
    ASSERT_TRUE(gbk);
    EXPECT_EQ(*gbk, "\xB4\xA6\xC0\xED\xBA\xF3 a.jpg");
    EXPECT_EQ(gbkToUtf8(*gbk), std::optional<std::string>("处理后 a.jpg"));
    EXPECT_FALSE(utf8ToGbk("😀"));
    EXPECT_FALSE(gbkToUtf8("\x81"));  // lead byte without its trail byte
    EXPECT_EQ(gbkToUtf8(""), std::optional<std::string>(""));
    EXPECT_NE(gbkRefusalText("名字😀").find("名字😀"), std::string::npos);
}

}  // namespace
}  // namespace rz
