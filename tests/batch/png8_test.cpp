/*
 * Checks the PNG-8 encoder through getPng8Data, which fills a Png8Data buffer, and writePng8File,
 * which writes the same encoding to a path; both return 1 on success and 0 on failure. Results are
 * checked at the byte level: chunksOf walks the chunk list, and decodeRgba decodes with lodepng
 * into the sets of RGBA colours and alpha values that are used. colourfulPicture supplies an input
 * with many colours. The fixture routes log messages to a RecordingChannel, so each test can state
 * exactly which failure messages appear.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <set>

#include "batch/png8.h"
#include "services/product_site.h"
#include "support/picture_fixtures.h"
#include "support/recording_channel.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Every failure message the encoder logs ends with this help line. It is built from the product
// site and closed by CR LF, like the message before it.
std::string helpLine() {
    return "---请进入官方网站 " + productSiteForMessages() + " 联系我们的客服。\r\n";
}

// Chunk types of a PNG file, in order.
std::vector<std::string> chunksOf(const std::string& png) {
    std::vector<std::string> types;
    // Parsing starts at offset 8 to skip the PNG signature.
    std::size_t pos = 8;
    // A chunk header needs 8 bytes (length and type), so the walk stops when fewer than 8 bytes
    // remain.
    while (pos + 8 <= png.size()) {
        auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(png[pos + i]); };
        // The first four bytes are the big-endian length of the chunk data alone, without header
        // or CRC.
        std::size_t length = std::size_t{b(0)} << 24 | b(1) << 16 | b(2) << 8 | b(3);
        types.push_back(png.substr(pos + 4, 4));
        // Each chunk is 4 length bytes, 4 type bytes, the data and a 4-byte CRC. An IHDR chunk
        // with 13 data bytes therefore moves pos on by 25.
        pos += 12 + length;
    }
    return types;
}

// Holds the distinct colours of a decoded picture, each packed as R<<24|G<<16|B<<8|A, and the
// distinct alpha values. A test can then count the palette entries and see whether transparency
// survived.
struct Decoded {
    std::set<std::uint32_t> colours;
    std::set<unsigned> alphas;
};
// lodepng_decode32 expands any PNG, palette ones included, to 8-bit RGBA, so the palette size
// shows up as the number of distinct colours.
Decoded decodeRgba(const std::string& png) {
    unsigned char* out = nullptr;
    unsigned w = 0, h = 0;
    unsigned error = lodepng_decode32(
        &out, &w, &h, reinterpret_cast<const unsigned char*>(png.data()), png.size());
    // A decode error is recorded as a failure but is not fatal: out stays null, the loop condition
    // skips the pixels, and an empty Decoded is returned.
    EXPECT_EQ(error, 0u) << lodepng_error_text(error);
    Decoded d;
    for (std::size_t i = 0; out && i < std::size_t{w} * h; ++i) {
        const unsigned char* p = out + i * 4;
        d.colours.insert(std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]);
        d.alphas.insert(p[3]);
    }
    std::free(out);
    return d;
}

// Many colours: a hue sweep across, brightness down.
MagickWandPtr colourfulPicture() {
    test::startImageLibraryForTests();
    MagickWandPtr wand = newMagickWand();
    MagickSetSize(wand.get(), 120, 80);
    // The gradient: pseudo-image fills the 120x80 canvas from yellow at the top to blue at the
    // bottom.
    EXPECT_EQ(MagickReadImage(wand.get(), "gradient:yellow-blue"), MagickTrue);
    MagickWandPtr across = newMagickWand();
    // This one is made 80x120 so that the 90-degree turn below gives 120x80, the same size as
    // wand, and the red-to-green sweep then runs across instead of down.
    MagickSetSize(across.get(), 80, 120);
    EXPECT_EQ(MagickReadImage(across.get(), "gradient:red-green"), MagickTrue);
    MagickRotateImage(across.get(), newPixelWand().get(), 90);
    // Multiplying the two gradients gives enough distinct colours that the rows capped at 256
    // still find at least 100.
    MagickCompositeImage(wand.get(), across.get(), MultiplyCompositeOp, 0, 0);
    return wand;
}

// installed is declared after channel because members are built in declaration order. It needs
// channel to exist while it routes process messages there, and it is destroyed first.
class Png8 : public ::testing::Test {
protected:
    test::RecordingChannel channel;
    test::ScopedProcessChannel installed{channel};
    test::TempFolder dir;
};

TEST_F(Png8, ColourCountCapsThePalette) {
    struct Case {
        unsigned colours;
        std::size_t atMost;
        std::size_t atLeast;
    };
    // atMost is the cap the palette must respect. atLeast shows the cap was not met by collapsing
    // the picture to a few colours: asking for 16 must still give at least 9.
    const Case cases[] = {
        {2, 2, 2},
        {16, 16, 9},
        {0, 256, 100},    // no cap set: the quantiser's own 256
        {300, 256, 100},  // out of range: the same
    };
    for (const auto& c : cases) {
        // The row index is the element's offset from the start of the array, so a failure names
        // its case.
        SCOPED_TRACE(::testing::Message() << "row " << (&c - &*std::begin(cases)));
        // Each row gets a fresh picture, because getPng8Data changes the wand it is given, as the
        // format check below shows.
        MagickWandPtr wand = colourfulPicture();
        Png8Data png;
        ASSERT_EQ(getPng8Data(wand.get(), c.colours, png), 1);
        std::string bytes(reinterpret_cast<const char*>(png.data()), png.size);
        Decoded d = decodeRgba(bytes);
        EXPECT_LE(d.colours.size(), c.atMost) << c.colours;
        EXPECT_GE(d.colours.size(), c.atLeast) << c.colours;
        // getPng8Data leaves the wand's format set to PNG.
        MagickTextPtr format(MagickGetImageFormat(wand.get()));
        EXPECT_STREQ(format.get(), "PNG");
    }
    // Successful encodes log nothing.
    EXPECT_TRUE(channel.logs().empty());
}

TEST_F(Png8, TransparencyIsKeptInThePalette) {
    MagickWandPtr wand = colourfulPicture();
    MagickSetImageAlphaChannel(wand.get(), SetAlphaChannel);
    MagickWandPtr hole = test::solidPicture(40, 40, "none");
    // A fully transparent 40x40 square is copied in at (10,10). The copy operator replaces alpha
    // too, so those pixels end with alpha 0 while the rest stay opaque.
    MagickCompositeImage(wand.get(), hole.get(), CopyCompositeOp, 10, 10);
    const std::string path = dir.file("alpha.png");
    ASSERT_EQ(writePng8File(wand.get(), 64, path), 1);
    std::string bytes = test::readTestFile(path);
    auto chunks = chunksOf(bytes);
    // A palette picture keeps its transparency as a tRNS chunk next to PLTE.
    EXPECT_NE(std::find(chunks.begin(), chunks.end(), "PLTE"), chunks.end());
    EXPECT_NE(std::find(chunks.begin(), chunks.end(), "tRNS"), chunks.end());
    // The file needs at least 26 bytes to reach the colour type byte. Offset 25 comes from 8
    // signature bytes, 4 length bytes, 4 type bytes, then width 4, height 4 and bit depth 1. A
    // value of 3 there means indexed colour.
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 3) << "colour type: palette";
    Decoded d = decodeRgba(bytes);
    // Both the hole (alpha 0) and the opaque rest (alpha 255) must survive the palette.
    EXPECT_TRUE(d.alphas.count(0));
    EXPECT_TRUE(d.alphas.count(255));
}

TEST_F(Png8, APictureWithItsAlphaChannelOffIsOpaque) {
    // Half-transparent pixels, then the alpha channel switched off: the values
    // stay in the channel, but the picture is opaque.
    MagickWandPtr wand = colourfulPicture();
    MagickSetImageAlphaChannel(wand.get(), SetAlphaChannel);
    MagickSetImageOpacity(wand.get(), 0.5);
    MagickSetImageAlphaChannel(wand.get(), DeactivateAlphaChannel);
    const std::string path = dir.file("opaque.png");
    ASSERT_EQ(writePng8File(wand.get(), 64, path), 1);
    const std::string bytes = test::readTestFile(path);
    auto chunks = chunksOf(bytes);
    // No tRNS chunk means the palette carries no alpha at all.
    EXPECT_EQ(std::find(chunks.begin(), chunks.end(), "tRNS"), chunks.end());
    // After decoding, the only alpha is 255, even though the channel still held the 0.5 opacity
    // values.
    EXPECT_EQ(decodeRgba(bytes).alphas, std::set<unsigned>{255});
}

TEST_F(Png8, FileReplacesTheOldOneWhole) {
    MagickWandPtr wand = colourfulPicture();
    const std::string path = dir.file("out.png");
    // A shorter, unrelated file is put in place first, so the check below shows the result is
    // exactly the new encoding.
    test::writeTestFile(path, "old contents");
    ASSERT_EQ(writePng8File(wand.get(), 256, path), 1);
    Png8Data png;
    // The same wand and cap encode to the same bytes, so the file can be compared with an
    // in-memory encode.
    ASSERT_EQ(getPng8Data(wand.get(), 256, png), 1);
    EXPECT_EQ(test::readTestFile(path),
              std::string(reinterpret_cast<const char*>(png.data()), png.size));
    int entries = 0;
    // Counts every entry in the test folder; the result file must be the only one.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary left behind";
}

TEST_F(Png8, FailuresLogOneMessageEach) {
    MagickWandPtr wand = colourfulPicture();
    const std::string path = dir.file("missing/out.png");
    // The folder "missing" does not exist, so opening the path fails; the call returns 0 and
    // creates no file.
    EXPECT_EQ(writePng8File(wand.get(), 256, path), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A wand with no image makes the pixel export fail.
    MagickWandPtr empty = newMagickWand();
    Png8Data png;
    EXPECT_EQ(getPng8Data(empty.get(), 256, png), 0);
    // After a failure the buffer holds no data.
    EXPECT_EQ(png.data(), nullptr);

    // Exactly one message per failure, in call order. The fopen message carries errno 2 with its
    // system text, then the help line.
    EXPECT_EQ(channel.logs(),
              (std::vector<std::string>{
                  "fopen('" + path + "') error: 2(No such file or directory)\r\n" + helpLine(),
                  "MagickExportImagePixels() error.\r\n" + helpLine()}));
}

}  // namespace
}  // namespace rz
