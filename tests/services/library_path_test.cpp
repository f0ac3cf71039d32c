/*
 * Checks that library paths are limited by their GBK byte count and are refused when empty, when
 * not UTF-8, or when GBK cannot hold them.
 */
#include <gtest/gtest.h>

#include "services/library_path.h"

namespace rz {
namespace {

TEST(LibraryPath, LengthCountedInGbkBytes) {
    const std::string ascii259 = "/" + std::string(258, 'a');
    // This path is 259 GBK bytes but 260 in UTF-8, since 图 takes three bytes there; the limit
    // counts GBK, so it passes just like ascii259.
    const std::string chinese259 = "/" + std::string(256, 'a') + "图";  // 1 + 256 + 2
    EXPECT_EQ(toLibraryPath(ascii259), ascii259);
    EXPECT_EQ(toLibraryPath(chinese259), chinese259);
    EXPECT_FALSE(toLibraryPath(ascii259 + "a"));
    EXPECT_FALSE(toLibraryPath(chinese259 + "a"));
    EXPECT_FALSE(toLibraryPath("/a/smile\xF0\x9F\x98\x80.jpg"));  // GBK cannot hold it
    EXPECT_FALSE(toLibraryPath("/a/\xFF.jpg"));                   // not UTF-8
    EXPECT_FALSE(toLibraryPath(""));
}

}  // namespace
}  // namespace rz
