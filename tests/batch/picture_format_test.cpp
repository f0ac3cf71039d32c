/*
 * Checks how a picture's format is found: by sniffing its first bytes, by walking GIF blocks to
 * tell one picture from an animation, by file extension, and through classifyPictureFile, which
 * combines these and logs refusals. Hand-built GIF byte strings cover the edge cases of the walk,
 * and pictures encoded by the image library cover real signatures, WebP, HEIC and AVIF among them.
 * classifyPictureFile is run with parsing on and off and for several ClassifyPurpose values, and
 * both the returned format and the log lines sent to the process channel are compared.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/picture_format.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// GIF pieces spelled out byte by byte, so each case shows what the walk meets.
std::string gifHeader(const char* version = "GIF89a") {
    std::string g = version;
    g += std::string("\x02\x00\x02\x00", 4);  // 2 x 2
    g += '\x80';                              // global colour table of 2 entries
    g += std::string("\x00\x00", 2);
    g += std::string(6, '\x00');  // the table
    return g;
}
// Each constant is one whole block of the kind its name says, so cases are built by concatenating
// blocks, with ";" appended as the trailer.
const std::string kImage = std::string(",\0\0\0\0\x02\0\x02\0\0\x02\x02\x44\x01\0", 15);
const std::string kGraphicControl = std::string("!\xF9\x04\0\0\0\0\0", 8);
const std::string kComment = std::string("!\xFE\x03hey\x02hi\0", 10);
const std::string kApplication = std::string("!\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
const std::string kPlainText =
    std::string("!\x01\x0C", 3) + std::string(12, '\0') + std::string("\x02hi\0", 4);
const std::string kUnknownExtension = std::string(
    "!\x99\x02"
    "ab\0",
    6);

// Passes the string's bytes to sniffPictureFormat through a MemoryByteReader, so no file is
// written.
int sniffBytes(const std::string& bytes) {
    MemoryByteReader reader({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    return sniffPictureFormat(reader);
}

TEST(SniffPictureFormat, GifWalkTellsOnePictureFromAnAnimation) {
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    };
    // A single image stays kFormatGif even after several extensions, and two image descriptors
    // make it animated under either version. A file that does not end exactly at the trailer
    // (missing, cut short, or followed by a stray byte) is unrecognised.
    const Case cases[] = {
        {"one image", gifHeader() + kImage + ";", kFormatGif},
        {"extensions before the image",
         gifHeader() + kApplication + kComment + kGraphicControl + kPlainText + kImage + ";",
         kFormatGif},
        {"two image descriptors",
         gifHeader() + kGraphicControl + kImage + kGraphicControl + kImage + ";",
         kFormatAnimatedGif},
        {"GIF87a with one image", gifHeader("GIF87a") + kImage + ";", kFormatGif},
        {"GIF87a with two images", gifHeader("GIF87a") + kImage + kImage + ";", kFormatAnimatedGif},
        // Decoders skip extensions they do not know; so does the walk.
        {"unknown extension", gifHeader() + kUnknownExtension + kImage + ";", kFormatGif},
        {"no trailer", gifHeader() + kImage, kFormatUnrecognised},
        {"cut inside the image data", (gifHeader() + kImage).substr(0, 30), kFormatUnrecognised},
        {"stray byte after the image", gifHeader() + kImage + "x", kFormatUnrecognised},
        {"just the signature", "GIF89a", kFormatUnrecognised},
        // Sub-blocks of length 1 up to the end of the file: the walk ends there.
        {"sub-blocks that never end",
         gifHeader() + ",\0\0\0\0\x02\0\x02\0\0\x02" + std::string(100000, '\x01'),
         kFormatUnrecognised},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sniffBytes(c.bytes), c.expected) << c.name;
}

TEST(SniffPictureFormat, RealFilesByTheirSignature) {
    // Starts the image library before anything is encoded; every test that encodes calls this
    // itself.
    test::startImageLibraryForTests();
    struct Case {
        const char* format;
        int expected;
    };
    // One 4x3 red picture per format. A single-frame GIF written by the library is kFormatGif,
    // while animatedGifBytes gives kFormatAnimatedGif.
    const Case cases[] = {{"JPEG", kFormatJpeg}, {"PNG", kFormatPng},   {"BMP", kFormatBmp},
                          {"PSD", kFormatPsd},   {"TIFF", kFormatTiff}, {"GIF", kFormatGif}};
    for (const auto& c : cases)
        EXPECT_EQ(sniffBytes(test::solidPictureBytes(4, 3, "red", c.format)), c.expected)
            << c.format;
    EXPECT_EQ(sniffBytes(test::animatedGifBytes()), kFormatAnimatedGif);
    EXPECT_EQ(sniffBytes("MM\0*"), kFormatTiff);
    EXPECT_EQ(sniffBytes("hello"), kFormatUnrecognised);
    EXPECT_EQ(sniffBytes(""), kFormatUnrecognised);
    // Input shorter than a signature, such as the single byte "B", is unrecognised.
    EXPECT_EQ(sniffBytes("B"), kFormatUnrecognised);
}

std::string animatedWebpBytes() {
    MagickWandPtr wand = test::solidPicture(8, 8, "red");
    MagickWandPtr second = test::solidPicture(8, 8, "blue");
    // Appends the blue picture to wand, so the encode writes a WebP with two frames.
    MagickAddImage(wand.get(), second.get());
    return test::encode(wand.get(), "WEBP");
}

TEST(SniffPictureFormat, WhatPhonesAndWebPagesGive) {
    test::startImageLibraryForTests();
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    };
    // The half-transparent colour gives the WebP an alpha channel.
    MagickWandPtr clear = test::solidPicture(6, 4, "rgba(255,0,0,0.5)");
    // The hand-built ftyp headers show that the brand decides: the AVIF sequence brand is an
    // animation, and other ISO media is unrecognised. A RIFF file that is not WebP is unrecognised
    // too.
    const Case cases[] = {
        {"WebP", test::solidPictureBytes(6, 4, "red", "WEBP"), kFormatWebp},
        {"WebP with alpha (extended header)", test::encode(clear.get(), "WEBP"), kFormatWebp},
        {"animated WebP", animatedWebpBytes(), kFormatAnimation},
        {"HEIC", test::solidPictureBytes(6, 4, "red", "HEIC"), kFormatHeic},
        {"AVIF", test::solidPictureBytes(6, 4, "red", "AVIF"), kFormatAvif},
        {"AVIF sequence",
         std::string("\0\0\0\x14"
                     "ftypavis\0\0\0\0avif",
                     20),
         kFormatAnimation},
        {"ISO media of another kind",
         std::string("\0\0\0\x14"
                     "ftypisom\0\0\0\0mp41",
                     20),
         kFormatUnrecognised},
        {"RIFF of another kind", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), kFormatUnrecognised},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sniffBytes(c.bytes), c.expected) << c.name;
}

TEST(SniffPictureFormat, FilesThatCannotBeOpened) {
    test::TempFolder dir;
    // A missing path and a folder both give kFormatCannotOpen, which is distinct from
    // unrecognised; the path overload sniffs a readable file.
    EXPECT_EQ(sniffPictureFormat(dir.file("missing.jpg")), kFormatCannotOpen);
    EXPECT_EQ(sniffPictureFormat(dir.path()), kFormatCannotOpen);
    test::writeTestFile(dir.file("x.gif"), gifHeader() + kImage + ";");
    EXPECT_EQ(sniffPictureFormat(dir.file("x.gif")), kFormatGif);
}

TEST(FormatFromExtension, KnownExtensionsInAnyCase) {
    struct Case {
        const char* path;
        int expected;
    };
    // Matching ignores case. jpeg and jfif map to JPEG, heif maps to HEIC. An unknown ".tbi", a
    // ".jpg" that is not the last extension, and no extension all give 0.
    const Case cases[] = {
        {"/a/x.jpg", kFormatJpeg},  {"/a/x.JPEG", kFormatJpeg},
        {"/a/x.Jfif", kFormatJpeg}, {"/a/x.png", kFormatPng},
        {"/a/x.GIF", kFormatGif},   {"/a/x.bmp", kFormatBmp},
        {"/a/x.psd", kFormatPsd},   {"/a/x.tif", kFormatTiff},
        {"/a/x.TIFF", kFormatTiff}, {"/a/x.WebP", kFormatWebp},
        {"/a/x.heic", kFormatHeic}, {"/a/x.HEIF", kFormatHeic},
        {"/a/x.avif", kFormatAvif}, {"/a/x.tbi", 0},
        {"/a/x.jpg.txt", 0},        {"/a/noext", 0},
        {"/a.jpg/noext", 0},  // a dot in a folder name is no extension
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFromExtension(c.path), c.expected) << c.path;
}

// Each test gets a fresh temp folder and a recording channel installed as the process channel, so
// the log lines from classifyPictureFile land in channel.
class ClassifyPictureFile : public ::testing::Test {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }
    // Returns the full path of the file it wrote.
    std::string write(const std::string& name, const std::string& bytes) {
        test::writeTestFile(dir.file(name), bytes);
        return dir.file(name);
    }
    test::TempFolder dir;
    test::RecordingChannel channel;
    // Declared after channel, so it is built after it and destroyed before it; the channel
    // outlives its installation.
    test::ScopedProcessChannel installed{channel};
};

TEST_F(ClassifyPictureFile, ContentParsingDecidesOverTheName) {
    const std::string png = test::solidPictureBytes(4, 4, "red", "PNG");
    const std::string pngAsJpg = write("photo.jpg", png);
    const std::string animated = write("anim.gif", test::animatedGifBytes());
    const std::string tbi = write("x.tbi", png);
    const std::string noDot = write("noname", png);
    struct Case {
        std::string path;
        bool parse;
        int expected;
    };
    // With parsing on, content wins: PNG bytes named .jpg give PNG. With parsing off, a known
    // extension is trusted, even for an animated GIF. An unknown or missing extension is sniffed
    // either way.
    const Case cases[] = {
        {pngAsJpg, true, kFormatPng},  {pngAsJpg, false, kFormatJpeg},
        {animated, false, kFormatGif},  // refused later by the pipeline
        {tbi, false, kFormatPng},       // unknown extension: always sniffed
        {tbi, true, kFormatPng},       {noDot, false, kFormatPng},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyPictureFile(c.path, c.parse), c.expected) << c.path << " " << c.parse;
    // None of these cases logs anything.
    EXPECT_TRUE(channel.logs().empty());
}

TEST_F(ClassifyPictureFile, RefusalsWhenAddingAreLogged) {
    const std::string animated = write("anim.gif", test::animatedGifBytes());
    const std::string junk = write("junk.jpg", "not a picture");
    const std::string missing = dir.file("gone.png");
    EXPECT_EQ(classifyPictureFile(animated, true), kFormatAnimatedGif);
    EXPECT_EQ(classifyPictureFile(junk, true), kFormatUnrecognised);
    EXPECT_EQ(classifyPictureFile(missing, true), kFormatCannotOpen);
    // With parsing on, each refusal returns its own code and writes one log line: reason, "\r\n",
    // then path, in call order.
    EXPECT_EQ(channel.logs(), (std::vector<std::string>{"不支持gif动画图片:\r\n" + animated,
                                                        "无法识别的图片:\r\n" + junk,
                                                        "图片读取失败:\r\n" + missing}));
}

TEST_F(ClassifyPictureFile, WellKnownFormatsThatAreNotTakenAreNamed) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* format;  // "" for bytes no format is known by
    };
    // Formats known by their signature but not accepted; the last row shows an extension alone
    // names no format.
    const Case cases[] = {
        {"icon.ico", test::solidPictureBytes(16, 16, "red", "ICO"), "ICO"},
        {"old.tga", test::solidPictureBytes(4, 4, "red", "TGA"), "TGA"},
        {"scan.jp2", test::solidPictureBytes(4, 4, "red", "JP2"), "JPEG 2000"},
        {"paint.pcx", test::solidPictureBytes(4, 4, "red", "PCX"), "PCX"},
        {"logo.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "SVG"},
        {"doc.pdf", "%PDF-1.4\n%\xE2\xE3\n", "PDF"},
        // A name alone says nothing: these bytes are no TGA.
        {"junk.tga", "not a picture at all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        channel.clear();
        const std::string path = write(c.name, c.bytes);
        // Every row returns kFormatUnrecognised. Only the log line differs: it names the format
        // when the bytes match a known one and uses the generic text otherwise.
        EXPECT_EQ(classifyPictureFile(path, true), kFormatUnrecognised);
        const std::string expected =
            *c.format ? "不支持" + std::string(c.format) + "格式的图片:\r\n" + path
                      : "无法识别的图片:\r\n" + path;
        EXPECT_EQ(channel.logs(), std::vector<std::string>{expected});
    }
    channel.clear();
    const std::string moving = write("moving.webp", animatedWebpBytes());
    // An animated WebP returns kFormatAnimation with its own log text, separate from the GIF one.
    EXPECT_EQ(classifyPictureFile(moving, true), kFormatAnimation);
    EXPECT_EQ(channel.logs(), std::vector<std::string>{"不支持动画图片:\r\n" + moving});
}

TEST_F(ClassifyPictureFile, IconRedrawTriesTheExtensionFirstAndKeepsUnrecognisedQuiet) {
    const std::string pngAsJpg = write("photo.jpg", test::solidPictureBytes(4, 4, "red", "PNG"));
    const std::string junk = write("junk.tbi", "not a picture");
    const std::string animated = write("anim.tbi", test::animatedGifBytes());
    // RedrawIcons trusts the ".jpg" extension over the PNG content. An unrecognised file logs
    // nothing under RedrawIcons or AfterOverwrite; only the animated GIF is logged.
    EXPECT_EQ(classifyPictureFile(pngAsJpg, true, ClassifyPurpose::RedrawIcons), kFormatJpeg);
    EXPECT_EQ(classifyPictureFile(junk, true, ClassifyPurpose::RedrawIcons), kFormatUnrecognised);
    EXPECT_EQ(classifyPictureFile(junk, true, ClassifyPurpose::AfterOverwrite),
              kFormatUnrecognised);
    EXPECT_EQ(classifyPictureFile(animated, true, ClassifyPurpose::AfterOverwrite),
              kFormatAnimatedGif);
    EXPECT_EQ(channel.logs(), std::vector<std::string>{"不支持gif动画图片:\r\n" + animated});
}

}  // namespace
}  // namespace rz
