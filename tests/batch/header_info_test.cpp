/*
 * Tests for the header reader, which takes a picture's format, width, height and size from its
 * first bytes, and for the text lines built from it. headerOf feeds a byte string to
 * readPictureHeader through a MemoryByteReader. Real files from the image library check each
 * format. Hand-built byte strings check BMP, JPEG and TIFF rules and damaged input. readHeaderInfo
 * and readLibraryInfo are checked through the lines they produce from files on disk.
 */
#include <gtest/gtest.h>

#include "batch/header_info.h"
#include "batch/picture_format.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

std::optional<HeaderInfo> headerOf(const std::string& bytes) {
    MemoryByteReader reader({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return readPictureHeader(reader);
}

// Gives the four bytes of v, lowest first, as BMP and "II" TIFF store them.
std::string le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A BMP file header and the start of its info header, as far as the reader looks.
std::string bmpHeader(std::uint32_t fileSize, std::uint32_t width, std::uint32_t height) {
    // The layout is "BM", the file-size field, a reserved zero, pixel-data offset 54, info-header
    // size 40, width and height. Then come 28 zero bytes, which make 54 bytes in all.
    return "BM" + le32(fileSize) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) +
           std::string(28, '\0');
}

TEST(ReadPictureHeader, SizesOfRealFilesInEveryFormat) {
    // The image library has to be running before the fixtures can build and encode pictures.
    test::startImageLibraryForTests();
    enum class Variant { Plain, Progressive, BigEndian, Lossless, Alpha };
    struct Case {
        const char* format;
        Variant variant;
        int code;
    };
    const Case cases[] = {
        {"JPEG", Variant::Plain, kFormatJpeg},
        {"JPEG", Variant::Progressive, kFormatJpeg},  // size in SOF2
        {"PNG", Variant::Plain, kFormatPng},
        {"GIF", Variant::Plain, kFormatGif},
        {"BMP", Variant::Plain, kFormatBmp},
        {"PSD", Variant::Plain, kFormatPsd},
        {"TIFF", Variant::Plain, kFormatTiff},
        {"TIFF", Variant::BigEndian, kFormatTiff},  // "MM"
        {"WEBP", Variant::Plain, kFormatWebp},
        {"WEBP", Variant::Lossless, kFormatWebp},
        {"WEBP", Variant::Alpha, kFormatWebp},  // the extended header
        {"HEIC", Variant::Plain, kFormatHeic},
        {"AVIF", Variant::Plain, kFormatAvif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        // Every row uses a 321 x 123 picture. The Alpha row's half-transparent colour makes the
        // encoder write the extended WebP header.
        MagickWandPtr wand = test::solidPicture(
            321, 123, c.variant == Variant::Alpha ? "rgba(0,128,0,0.5)" : "green");
        if (c.variant == Variant::Lossless)
            MagickSetOption(wand.get(), "webp:lossless", "true");
        if (c.variant == Variant::Progressive)
            MagickSetInterlaceScheme(wand.get(), PlaneInterlace);
        if (c.variant == Variant::BigEndian)
            MagickSetOption(wand.get(), "tiff:endian", "msb");
        std::string bytes = test::encode(wand.get(), c.format);
        if (c.variant == Variant::BigEndian) {
            // Confirms the encoder really wrote big-endian, otherwise this row would only repeat
            // the "II" case.
            ASSERT_EQ(bytes.substr(0, 2), "MM");
        }
        auto info = headerOf(bytes);
        ASSERT_TRUE(info) << c.format;
        EXPECT_EQ(info->formatCode, c.code);
        EXPECT_EQ(info->width, 321) << c.format;
        EXPECT_EQ(info->height, 123) << c.format;
        // BMP is skipped because its size comes from the header's own field rather than the byte
        // count.
        if (c.code != kFormatBmp) {
            EXPECT_EQ(info->size, static_cast<std::int64_t>(bytes.size()));
        }
    }
}

TEST(ReadPictureHeader, BmpRules) {
    // Above 100000 the header is read as the old 16-bit form: 200000 = 0x00030D40.
    auto old = headerOf(bmpHeader(5000, 200000, 10));
    ASSERT_TRUE(old);
    // The low 16 bits, 0x0D40, are the width, and the next 16 bits, 3, are the height. The height
    // field holding 10 is ignored.
    EXPECT_EQ(old->width, 0x0D40);
    EXPECT_EQ(old->height, 3);
    // Top-down pictures store a negative height; the size is the header's own field.
    auto topDown = headerOf(bmpHeader(5000, 640, static_cast<std::uint32_t>(-480)));
    ASSERT_TRUE(topDown);
    EXPECT_EQ(topDown->height, 480);
    EXPECT_EQ(topDown->size, 5000);
    // A BMP whose size field is 0 is refused instead of being reported as empty.
    EXPECT_FALSE(headerOf(bmpHeader(0, 640, 480)));  // a size field of 0
}

TEST(ReadPictureHeader, JpegFillBytesBeforeAMarker) {
    // After the APP0 segment, extra 0xFF fill bytes come before the frame marker. The reader must
    // skip them to find the expected 400 x 300.
    const std::string bytes = std::string(
                                  "\xFF\xD8\xFF\xE0\x00\x04"
                                  "ab",
                                  8) +
                              std::string("\xFF\xFF\xFF\xC0\x00\x11\x08\x01\x2C\x01\x90", 11) +
                              std::string(20, '\0');
    auto info = headerOf(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 400);
    EXPECT_EQ(info->height, 300);
}

TEST(ReadPictureHeader, TiffValuesByTheirType) {
    // Big-endian directory: width as LONG 5000, height as SHORT 300.
    const std::string bytes = std::string("MM\0*\0\0\0\x08\0\x02", 10) +
                              std::string("\x01\x00\x00\x04\0\0\0\x01\x00\x00\x13\x88", 12) +
                              std::string("\x01\x01\x00\x03\0\0\0\x01\x01\x2C\x00\x00", 12) +
                              std::string(4, '\0');
    auto info = headerOf(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 5000);
    EXPECT_EQ(info->height, 300);
}

TEST(ReadPictureHeader, DamagedAndHostileHeadersFailQuickly) {
    // A TIFF whose only directory has one entry, with no height, and whose next-directory offset
    // points back to itself. The reader must give up instead of looping.
    const std::string tiffSelf =
        std::string("II*\0", 4) + le32(8) + std::string("\x01\x00", 2) +
        std::string("\x00\x01\x03\x00\x01\x00\x00\x00\x10\x00\x00\x00", 12) +
        le32(8);  // next directory: itself
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each of these inputs must give no header at all, never a partial one. The cases include
    // lengths that run past the data, an offset far beyond it, and a zero width.
    const Case cases[] = {
        {"JPEG without a frame header", std::string("\xFF\xD8\xFF\xE0\x00\x10", 6) +
                                            std::string(14, 'J') +
                                            std::string("\xFF\xD9\x00\x02", 4)},
        {"JPEG segment shorter than its length field", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6)},
        {"JPEG frame header cut short", std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00", 8)},
        {"TIFF directory past the end", std::string("II*\0", 4) + le32(0xFFFFFFF0u)},
        {"TIFF whose only directory lacks the height", tiffSelf},
        {"PNG cut before its size", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"GIF with zero width", std::string("GIF89a\0\0\x05\0", 10)},
        {"unknown signature", "RIFF1234WEBPVP8 "},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(headerOf(c.bytes)) << c.name;
}

TEST(FormatInfoLine, UnitsFollowTheSize) {
    struct Case {
        std::int64_t size;
        const char* expected;
    };
    // Below 1024 the size is shown in bytes. From 1024 it is shown in KB with one decimal. At
    // 1048575, one byte short of 1 MB, it shows "1024.0 KB", and from 1048576 it shows MB.
    const Case cases[] = {
        {1023, "尺寸: 10 x 20, 类型: GIF 图片, 大小: 1023 字节"},
        {1024, "尺寸: 10 x 20, 类型: GIF 图片, 大小: 1.0 KB"},
        {1048575, "尺寸: 10 x 20, 类型: GIF 图片, 大小: 1024.0 KB"},
        {1048576, "尺寸: 10 x 20, 类型: GIF 图片, 大小: 1.0 MB"},
    };
    test::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        // A GIF header padded to the size: the line counts the whole file.
        std::string bytes = std::string("GIF89a\x0A\0\x14\0", 10);
        // Zero padding makes the file exactly c.size bytes, since the line reports the file's full
        // length.
        bytes.resize(static_cast<std::size_t>(c.size), '\0');
        test::writeTestFile(dir.file("x.gif"), bytes);
        std::string line;
        ASSERT_TRUE(readHeaderInfo(dir.file("x.gif"), line));
        EXPECT_EQ(line, c.expected);
    }
}

TEST(ReadHeaderInfo, BmpLineUsesItsHeaderSize) {
    test::TempFolder dir;
    test::writeTestFile(dir.file("x.bmp"), bmpHeader(2048, 200000, 10));
    std::string line = "untouched";
    ASSERT_TRUE(readHeaderInfo(dir.file("x.bmp"), line));
    // 0x0D40 is 3392. The size shows as 2.0 KB from the 2048 in the header, although the file
    // holds only 54 bytes.
    EXPECT_EQ(line, "尺寸: 3392 x 3, 类型: BMP 图片, 大小: 2.0 KB");
    line = "untouched";
    // On failure readHeaderInfo returns false and leaves the line as it was.
    EXPECT_FALSE(readHeaderInfo(dir.file("missing.bmp"), line));
    EXPECT_EQ(line, "untouched");
}

TEST(ReadLibraryInfo, LineFromTheLibraryOrTheWarning) {
    test::TempFolder dir;
    const std::string png = test::solidPictureBytes(30, 20, "red", "PNG");
    // PNG bytes under a ".tbi" name, so the library has to recognise the content to report PNG.
    test::writeTestFile(dir.file("x.tbi"), png);
    test::writeTestFile(dir.file("junk.jpg"), "not a picture");
    EXPECT_EQ(readLibraryInfo(dir.file("x.tbi")),
              "尺寸: 30 x 20, 类型: PNG 图片, 大小: " + std::to_string(png.size()) + " 字节");
    // A file the library cannot read gives the warning line instead of an empty string.
    EXPECT_EQ(readLibraryInfo(dir.file("junk.jpg")), "注意: 这不是一个有效的图片");
}

}  // namespace
}  // namespace rz
