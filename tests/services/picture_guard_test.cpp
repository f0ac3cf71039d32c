/*
 * Tests the checks made on a picture file before it is decoded, and the limits applied while it is
 * read. The helpers start from a small real picture made by the image library, then patch a header
 * or splice in segments and chunks, so a file of a few kilobytes claims a huge size or carries
 * huge metadata. Most cases write those bytes to a temporary folder and call planPictureRead. They
 * then check the plan's refusal text, its frame selection in libraryName, or its skipMetadata
 * flag. Other cases call readPicture, dropOversizedText and PictureDeadline on wands directly, and
 * every test needs SetUp to start the image library first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include <zlib.h>

#include "services/magick_handles.h"
#include "services/picture_deadline.h"
#include "services/picture_guard.h"
#include "services/picture_reading.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// A small JPEG whose frame header is rewritten to claim `width` x `height`: all
// a decompression bomb needs.
std::string jpegClaiming(int width, int height, bool progressive) {
    // Start from a real 64x64 JPEG so that every segment except the frame size is valid; the
    // interlace scheme makes the encoder write a progressive frame header instead of a baseline
    // one.
    MagickWandPtr picture = test::solidPicture(64, 64, "red");
    if (progressive)
        MagickSetInterlaceScheme(picture.get(), JPEGInterlace);
    std::string bytes = test::encode(picture.get(), "JPEG");
    // Walk the segments from just past the 2-byte start marker. Each segment is FF, a marker byte,
    // then a big-endian length that counts itself and the payload, so the next segment starts 2 +
    // length further on. The bound keeps index i + 8 inside the string.
    for (std::size_t i = 2; i + 9 < bytes.size();) {
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        const std::size_t length = static_cast<unsigned char>(bytes[i + 2]) << 8 |
                                   static_cast<unsigned char>(bytes[i + 3]);
        // C0 is the baseline frame header and C2 the progressive one. After the length come one
        // precision byte, then the height and the width, each big-endian: 65000 is written as FD
        // E8.
        if (marker == 0xC0 || marker == 0xC2) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height & 255);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width & 255);
            return bytes;
        }
        i += 2 + length;
    }
    // With no frame header found the test fails, but the bytes are still returned unchanged so the
    // caller can carry on.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// A PNG stores its width and height big-endian at offsets 16 and 20: 8 signature bytes, then the
// IHDR length and type of 4 bytes each. For example, 70000 is written as 00 01 11 70.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string bytes = test::solidPictureBytes(8, 8, "red", "PNG");
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return bytes;
}

// `count` EXIF blocks of `size` bytes each, in front of a small JPEG.
std::string jpegWithExifBlocks(int count, std::size_t size) {
    std::string picture = test::solidPictureBytes(32, 32, "blue", "JPEG");
    std::string blocks;
    for (int i = 0; i < count; ++i) {
        // Each payload begins with these 16 bytes and is padded with one letter up to `size`, so
        // `size` must be at least 16. The letter changes from block to block, from 'a' to 'z' and
        // round again.
        std::string payload = std::string("Exif\0\0II*\0\x08\0\0\0\0\0", 16);
        payload += std::string(size - payload.size(), static_cast<char>('a' + i % 26));
        // The segment length counts its own two bytes: a size of 20 gives 22, written as 00 16.
        const std::size_t length = payload.size() + 2;
        blocks += "\xFF\xE1";
        blocks += static_cast<char>(length >> 8);
        blocks += static_cast<char>(length & 255);
        blocks += payload;
    }
    // The blocks go straight after the 2-byte start-of-image marker, ahead of every segment the
    // encoder wrote.
    return picture.substr(0, 2) + blocks + picture.substr(2);
}

// A small PNG carrying one compressed text chunk ("zTXt", or a compressed
// "iTXt") whose text is `textBytes` bytes of one letter.
std::string pngWithCompressedText(const char* type, std::size_t textBytes) {
    const std::string picture = test::solidPictureBytes(8, 8, "red", "PNG");
    const std::string text(textBytes, 'a');
    // compressBound sizes the buffer for the worst case. compress2 then overwrites packedLength
    // with the real compressed size, and the buffer is cut down to that size.
    std::string packed(compressBound(static_cast<uLong>(text.size())), '\0');
    uLongf packedLength = static_cast<uLongf>(packed.size());
    EXPECT_EQ(
        compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9),
        Z_OK);
    packed.resize(packedLength);
    // The chunk string starts with the 4-byte type because the PNG CRC covers the type as well as
    // the data. The keyword "Comment" ends in a NUL.
    std::string chunk = std::string(type) + "Comment" + std::string(1, '\0');
    // For iTXt this adds the compression flag 1, method 0, a language tag and a translated
    // keyword, each of the last two ending in a NUL; for zTXt it adds only the method byte 0.
    if (std::string(type) == "iTXt")
        chunk +=
            std::string("\1\0", 2) + "zh" + std::string(1, '\0') + "注释" + std::string(1, '\0');
    else
        chunk += std::string(1, '\0');
    chunk += packed;
    // The length field counts only the data, so the 4 type bytes are taken off.
    const std::uint32_t length = static_cast<std::uint32_t>(chunk.size() - 4);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // Just before the closing chunk.
    const std::size_t iend = picture.size() - 12;
    return picture.substr(0, iend) + be32(length) + chunk + be32(crc) + picture.substr(iend);
}

// Fixture that starts the image library before each test and owns a temporary folder for the files
// being planned.
class PictureGuard : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }
    // Writes the bytes under `name` and plans a read of that file, passing the same path for both
    // arguments.
    PictureReadPlan plan(const std::string& name, const std::string& bytes) {
        test::writeTestFile(dir.file(name), bytes);
        return planPictureRead(dir.file(name), dir.file(name));
    }
    test::TempFolder dir;
};

TEST_F(PictureGuard, HeadersBeyondTheLimitsAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;  // "" when the picture may be decoded
    };
    // 65000 x 65000 is 4,225,000,000 pixels, over the limit the message names, while 30000 x 30000
    // is 900,000,000 pixels. So the baseline file of that size passes, and only the progressive
    // one is refused, for its decoder memory. 60000 fits under 65500 on each side, but the area of
    // 60000 x 60000 is too large.
    const Case cases[] = {
        {"ordinary.jpg", jpegClaiming(64, 64, true), ""},
        {"large baseline.jpg", jpegClaiming(30000, 30000, false), ""},
        {"bomb.jpg", jpegClaiming(65000, 65000, true),
         "图片尺寸过大（65000 x 65000 像素），最多 1073 百万像素。"},
        // Within the pixel limits, but the decoder alone would take gigabytes.
        {"progressive.jpg", jpegClaiming(30000, 30000, true),
         "图片尺寸过大（30000 x 30000 像素），解码这张渐进式 JPEG 图片需要约 "},
        {"wide.png", pngClaiming(70000, 10),
         "图片尺寸过大（70000 x 10 像素），每边最多 65500 像素。"},
        {"area.png", pngClaiming(60000, 60000), "图片尺寸过大（60000 x 60000 像素），最多 "},
        {"many exif blocks.jpg", jpegWithExifBlocks(2000, 20),
         "图片中的元数据段过多（2001 段），这不是一个正常的图片。"},  // with the JFIF block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureReadPlan p = plan(c.name, c.bytes);
        // An empty expected refusal means the plan must allow decoding. Otherwise rfind at
        // position 0 checks that the refusal starts with the expected text, because some messages
        // go on with computed figures.
        if (*c.refusal == '\0') {
            EXPECT_EQ(p.refusal, "");
        } else {
            EXPECT_EQ(p.refusal.rfind(c.refusal, 0), 0u) << p.refusal;
        }
    }
}

TEST_F(PictureGuard, OnlyTheFramesInUseAreDecoded) {
    // A TIFF of many pages: only the first is read.
    MagickWandPtr pages = test::solidPicture(16, 16, "red");
    // Together with the first picture, this gives 201 pages.
    for (int i = 0; i < 200; ++i) {
        MagickWandPtr page = test::solidPicture(16, 16, i % 2 ? "blue" : "green");
        MagickAddImage(pages.get(), page.get());
    }
    const PictureReadPlan tiff = plan("pages.tif", test::encode(pages.get(), "TIFF"));
    EXPECT_EQ(tiff.libraryName, dir.file("pages.tif") + "[0]");
    MagickWandPtr read = newMagickWand();
    // The plan is applied to the wand before the read, so the read takes only the frames the plan
    // selected.
    applyReadPlan(read.get(), tiff);
    ASSERT_EQ(MagickReadImage(read.get(), tiff.libraryName.c_str()), MagickTrue);
    EXPECT_EQ(MagickGetNumberImages(read.get()), 1u);

    // A GIF keeps its second frame, which tells an animation.
    const PictureReadPlan gif = plan("moving.gif", test::animatedGifBytes());
    // Two frames are enough to tell an animation from a still.
    EXPECT_EQ(gif.libraryName, dir.file("moving.gif") + "[0-1]");

    // A file whose own name ends in a frame selection is read by that name.
    test::writeTestFile(dir.file("x.png[0]"), test::solidPictureBytes(4, 4, "red", "PNG"));
    EXPECT_EQ(plan("x.png", test::solidPictureBytes(4, 4, "red", "PNG")).libraryName,
              dir.file("x.png"));
}

TEST_F(PictureGuard, MetadataInAbsurdNumbersOfPiecesIsSkipped) {
    // 400 blocks of 60000 bytes make 24,000,000 bytes of EXIF. The plan still allows the picture,
    // but tells the read to skip metadata.
    const PictureReadPlan p = plan("exif.jpg", jpegWithExifBlocks(400, 60000));
    EXPECT_EQ(p.refusal, "");
    EXPECT_TRUE(p.skipMetadata);
    MagickWandPtr read = newMagickWand();
    applyReadPlan(read.get(), p);
    ASSERT_EQ(MagickReadImage(read.get(), p.libraryName.c_str()), MagickTrue);
    // The 24 MB of EXIF never reached the picture: no join of 400 pieces.
    size_t length = 0;
    // MagickBlobPtr takes ownership of whatever profile comes back; a length of 0 shows no EXIF
    // profile was attached.
    MagickBlobPtr exif(MagickGetImageProfile(read.get(), "exif", &length));
    EXPECT_EQ(length, 0u);
    // Two blocks of the same size are not skipped.
    EXPECT_FALSE(plan("camera.jpg", jpegWithExifBlocks(2, 60000)).skipMetadata);
}

// A text chunk of a megabyte that unpacks to a gigabyte used to be read whole:
// its unpacked size is counted, with a cap, before the decoder sees it.
TEST_F(PictureGuard, CompressedTextThatUnpacksToTooMuchIsRefusedBeforeDecoding) {
    // The refusal is compared whole here, not as a prefix.
    const std::string refusal = "图片中的压缩文本块解压后超过 16 MB，这不是一个正常的图片。";
    struct Case {
        const char* type;
        std::size_t textBytes;
        bool refused;
    };
    const Case cases[] = {
        {"zTXt", 2000, false},
        {"iTXt", 2000, false},
        {"zTXt", 24u << 20, true},
        {"iTXt", 24u << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.textBytes);
        const std::string bytes = pngWithCompressedText(c.type, c.textBytes);
        // Text of one repeated letter packs very small, so the file stays under 200000 bytes while
        // it would unpack to 24 MiB. The guard therefore has to count the unpacked size, not the
        // chunk size.
        ASSERT_LT(bytes.size(), 200000u);
        EXPECT_EQ(plan("text.png", bytes).refusal, c.refused ? refusal : "");
        // readPicture must agree with the plan: no picture, and the same reason, when the text is
        // refused.
        PictureRead read = readPicture(dir.file("text.png"));
        EXPECT_EQ(read.picture != nullptr, !c.refused);
        if (c.refused) {
            EXPECT_EQ(read.reason, refusal);
        }
    }
}

TEST_F(PictureGuard, OversizedTextIsNotCarried) {
    MagickWandPtr picture = test::solidPicture(8, 8, "red");
    // A 70000-byte comment is dropped, while a short Title survives; MagickGetImageProperty
    // returns null for a property that is gone.
    MagickSetImageProperty(picture.get(), "comment", std::string(70000, 'c').c_str());
    MagickSetImageProperty(picture.get(), "Title", "风景");
    dropOversizedText(picture.get());
    MagickTextPtr comment(MagickGetImageProperty(picture.get(), "comment"));
    MagickTextPtr title(MagickGetImageProperty(picture.get(), "Title"));
    EXPECT_FALSE(comment);
    ASSERT_TRUE(title);
    EXPECT_STREQ(title.get(), "风景");
}

TEST_F(PictureGuard, TheDeadlineStopsTheLibrarysWork) {
    EXPECT_EQ(pictureTimeLimit(), std::chrono::seconds(300));  // the shipped policy
    MagickWandPtr picture = test::solidPicture(400, 400, "red");
    // watch ties the deadline to the wand; a minute is ample for one resize.
    PictureDeadline generous(std::chrono::minutes(1));
    generous.watch(picture.get());
    EXPECT_EQ(MagickResizeImage(picture.get(), 300, 300, LanczosFilter, 1.0), MagickTrue);
    EXPECT_FALSE(generous.expired());

    // A zero budget has run out as soon as it starts, so the library's next operation on the wand
    // fails with MagickFalse and expired() becomes true.
    PictureDeadline spent(std::chrono::milliseconds(0));
    spent.watch(picture.get());
    EXPECT_EQ(MagickResizeImage(picture.get(), 200, 200, LanczosFilter, 1.0), MagickFalse);
    EXPECT_TRUE(spent.expired());
    // The static release clears the watch from the wand, after which the same resize succeeds
    // again.
    PictureDeadline::release(picture.get());
    EXPECT_EQ(MagickResizeImage(picture.get(), 100, 100, LanczosFilter, 1.0), MagickTrue);

    // The decoding itself answers to it.
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        test::writeTestFile(dir.file("slow"), test::solidPictureBytes(300, 300, "red", format));
        PictureDeadline over(std::chrono::milliseconds(0));
        PictureRead read = readPicture(dir.file("slow"), 0, 0, &over);
        EXPECT_EQ(read.picture, nullptr);
        EXPECT_EQ(read.reason, kTimeoutText);
        PictureDeadline enough(std::chrono::minutes(1));
        EXPECT_NE(readPicture(dir.file("slow"), 0, 0, &enough).picture, nullptr);
    }
}

}  // namespace
}  // namespace rz
