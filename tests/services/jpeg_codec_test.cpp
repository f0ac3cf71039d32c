// The pane's JPEG round trip: bands coded on their own threads, a region
// brought up to date on its own and a part coded as a picture of its own must
// give the pixels one JPEG of the picture gives, odd sizes included, and bytes
// that are not a JPEG fail with a reason instead of a picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "services/jpeg_codec.h"
#include "services/picture_reading.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// Smooth colour with some texture, so the codec has real work at every block.
RgbPixels pattern(long width, long height) {
    RgbPixels p = filledRgb(width, height, 0, 0, 0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            std::uint8_t* px = p.row(y) + x * 3;
            // Dividing by width − 1 puts 255 at the last column: width 300 gives 299 × 255 / 299 =
            // 255 at x = 299, and max(1, …) keeps a one-pixel-wide picture from dividing by zero.
            px[0] = static_cast<std::uint8_t>((x * 255) / std::max(1L, width - 1));
            px[1] = static_cast<std::uint8_t>((y * 255) / std::max(1L, height - 1));
            // (x / 5 + y / 3) % 2 is 0 or 1, so blue is 20 or 220, switching every five columns
            // and every three rows.
            px[2] = static_cast<std::uint8_t>(((x / 5 + y / 3) % 2) * 200 + 20);
        }
    return p;
}

int largestDifference(const RgbPixels& a, const RgbPixels& b) {
    int worst = 0;
    // Compares byte by byte over the length of a, so b must hold at least as many bytes; a result
    // of 0 means the two are identical.
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        worst = std::max(worst, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
    return worst;
}

// One JPEG of the whole picture, encoded and decoded in one go.
RgbPixels throughOneJpeg(const RgbPixels& pixels, int quality) {
    std::string error;
    const std::optional<std::string> bytes = encodeJpeg(pixels, quality, error);
    // Failures are reported with EXPECT rather than ASSERT, so a broken coding yields an empty
    // picture and the calling test carries on to its own checks.
    EXPECT_TRUE(bytes) << error;
    std::optional<RgbPixels> back = bytes ? decodeJpeg(*bytes, error) : std::nullopt;
    EXPECT_TRUE(back) << error;
    return back ? std::move(*back) : RgbPixels{};
}

RgbPixels partOf(const RgbPixels& pixels, const PixelRect& r) {
    RgbPixels part = filledRgb(r.width, r.height, 0, 0, 0);
    // Copies r row by row at three bytes per pixel, starting r.x pixels into each source row; r
    // must lie inside pixels.
    for (long y = 0; y < r.height; ++y)
        std::memcpy(part.row(y), pixels.row(r.y + y) + r.x * 3,
                    static_cast<std::size_t>(r.width * 3));
    return part;
}

TEST(JpegRoundTrip, BandsGiveThePixelsOfOneJpeg) {
    struct Row {
        const char* name;
        long width, height;
        int quality;
    };
    const Row rows[] = {
        {"full_chroma_even", 300, 1600, 91}, {"full_chroma_odd_rows", 301, 1237, 91},
        {"halved_chroma", 300, 1600, 80},    {"halved_chroma_odd", 333, 1601, 75},
        {"too_short_for_bands", 40, 17, 91}, {"one_pixel", 1, 1, 91},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RgbPixels original = pattern(row.width, row.height);
        std::string error;
        const RgbPixels whole = throughOneJpeg(original, row.quality);
        RgbPixels single = original;
        // The same picture goes through once with the last argument 1 and once with 2, and both
        // results must equal the one-JPEG result exactly, not just closely.
        ASSERT_TRUE(jpegRoundTrip(single, row.quality, error, 1)) << error;
        EXPECT_EQ(largestDifference(whole, single), 0);
        RgbPixels banded = original;
        ASSERT_TRUE(jpegRoundTrip(banded, row.quality, error, 2)) << error;
        ASSERT_EQ(banded.width, row.width);
        ASSERT_EQ(banded.height, row.height);
        EXPECT_EQ(largestDifference(whole, banded), 0);
        // The screen's rows carry the same pixels, blue first, fully opaque.
        const std::optional<ScreenPixels> screen =
            jpegRoundTripForScreen(original, row.quality, error, 2);
        ASSERT_TRUE(screen) << error;
        // Screen pixels take four bytes where RGB takes three: 300 × 1600 pixels are 1 440 000
        // bytes here and 1 920 000 there.
        ASSERT_EQ(screen->bytes.size(), banded.bytes.size() / 3 * 4);
        for (std::size_t px = 0; px < banded.bytes.size() / 3; ++px) {
            const std::uint8_t* rgb = &banded.bytes[px * 3];
            const std::uint8_t* bgra = &screen->bytes[px * 4];
            ASSERT_TRUE(bgra[0] == rgb[2] && bgra[1] == rgb[1] && bgra[2] == rgb[0] &&
                        bgra[3] == 0xFF)
                << "pixel " << px;
        }
        // And it did go through the codec.
        if (row.width > 1) {
            EXPECT_GT(largestDifference(original, banded), 0);
        }
    }
}

TEST(JpegRoundTrip, RegionGivesThePixelsOfTheWholeRoundTrip) {
    struct Row {
        const char* name;
        long width, height;
        int quality;
        PixelRect rect;
    };
    // {650, 850, 51, 49} is x, y, width, height: 650 + 51 = 701 and 850 + 49 = 899, so the
    // rectangle reaches the right and bottom edges exactly.
    const Row rows[] = {
        {"inside_off_grid", 700, 900, 91, {37, 101, 203, 555}},
        {"touching_right_and_bottom", 701, 899, 91, {650, 850, 51, 49}},
        {"top_left_corner", 701, 899, 91, {0, 0, 9, 3}},
        {"one_pixel", 701, 899, 91, {333, 444, 1, 1}},
        {"tall_enough_for_bands", 301, 1700, 91, {5, 3, 290, 1690}},
        {"halved_chroma_inside", 700, 900, 75, {37, 101, 203, 555}},
        {"halved_chroma_at_edges", 701, 899, 75, {650, 0, 51, 899}},
        {"halved_chroma_bands", 333, 1601, 80, {17, 17, 300, 1580}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RgbPixels original = pattern(row.width, row.height);
        const RgbPixels whole = throughOneJpeg(original, row.quality);
        // Every screen byte starts as 0x5A, which the alpha of a written pixel cannot be, so any
        // write outside the rectangle shows up.
        ScreenPixels screen{row.width, row.height,
                            std::vector<std::uint8_t>(whole.bytes.size() / 3 * 4, 0x5A)};
        std::string error;
        ASSERT_TRUE(jpegRoundTripRegion(original, row.rect, row.quality, screen, error, 2))
            << error;
        // The call may widen the rectangle to the JPEG block grid; jpegBlockAligned gives the
        // widened rectangle, and the loop below checks every pixel of the picture against it.
        const PixelRect grid = jpegBlockAligned(row.rect, row.width, row.height, row.quality);
        // The grown rectangle holds the asked one.
        EXPECT_LE(grid.x, row.rect.x);
        EXPECT_LE(grid.y, row.rect.y);
        EXPECT_GE(grid.x + grid.width, row.rect.x + row.rect.width);
        EXPECT_GE(grid.y + grid.height, row.rect.y + row.rect.height);
        long wrong = 0, touchedOutside = 0;
        // Inside the widened rectangle each pixel must equal the one-JPEG picture in blue, green,
        // red order with alpha 0xFF; outside it, blue and alpha must still be 0x5A.
        for (long y = 0; y < row.height; ++y)
            for (long x = 0; x < row.width; ++x) {
                const std::uint8_t* bgra =
                    &screen.bytes[static_cast<std::size_t>((y * row.width + x) * 4)];
                const bool inside = x >= grid.x && x < grid.x + grid.width && y >= grid.y &&
                                    y < grid.y + grid.height;
                if (!inside) {
                    touchedOutside += bgra[0] != 0x5A || bgra[3] != 0x5A;
                    continue;
                }
                const std::uint8_t* rgb = whole.row(y) + x * 3;
                wrong +=
                    bgra[0] != rgb[2] || bgra[1] != rgb[1] || bgra[2] != rgb[0] || bgra[3] != 0xFF;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(touchedOutside, 0);
    }
}

TEST(JpegRoundTrip, PartCodedAsAPictureOfItsOwn) {
    const RgbPixels original = pattern(640, 1300);
    for (const PixelRect part :
         {PixelRect{3, 5, 601, 1290}, PixelRect{0, 0, 640, 1300}, PixelRect{639, 1299, 1, 1}}) {
        for (int quality : {91, 70}) {
            SCOPED_TRACE(std::to_string(part.x) + "," + std::to_string(part.y) + " q" +
                         std::to_string(quality));
            // The expected pixels come from cutting the part out first and coding it alone, not
            // from a round trip of the whole picture.
            const RgbPixels expected = throughOneJpeg(partOf(original, part), quality);
            RgbPixels to = filledRgb(700, 1400, 1, 2, 3);
            std::string error;
            // The result lands in to at 7, 9; to is 700 × 1400, so even the 640 × 1300 part fits
            // with room to spare.
            ASSERT_TRUE(jpegRoundTripPart(original, part, quality, to, 7, 9, error, 2)) << error;
            EXPECT_EQ(largestDifference(partOf(to, {7, 9, part.width, part.height}), expected), 0);
            // Row 8 lies just above the part's top row 9, so its first byte must still be the
            // fill's red value 1.
            EXPECT_EQ(to.row(8)[0], 1);  // above the part: untouched
            // Hanging over the far corner: the part that fits is the same.
            RgbPixels small = filledRgb(part.width / 2 + 5, part.height / 2 + 4, 1, 2, 3);
            ASSERT_TRUE(jpegRoundTripPart(original, part, quality, small, 4, 3, error, 2)) << error;
            const PixelRect fits{0, 0, std::min(part.width, small.width - 4),
                                 std::min(part.height, small.height - 3)};
            EXPECT_EQ(largestDifference(partOf(small, {4, 3, fits.width, fits.height}),
                                        partOf(expected, fits)),
                      0);
        }
    }
    RgbPixels to = filledRgb(10, 10, 0, 0, 0);
    std::string error;
    // 641 columns is one more than the 640-wide original holds, so the call must refuse and give a
    // reason.
    EXPECT_FALSE(jpegRoundTripPart(original, {0, 0, 641, 5}, 91, to, 0, 0, error));
    EXPECT_FALSE(error.empty());
}

// A JPEG file read straight to 8-bit rows must be the picture the image
// library reads from it; kinds it does not take are left to the library.
TEST(JpegFile, ReadsThePicturesTheLibraryReads) {
    test::startImageLibraryForTests();
    test::TempFolder folder;
    struct Row {
        const char* name;
        size_t width, height;
        size_t quality;
        bool grey, progressive;
        const char* sampling;
    };
    const Row rows[] = {
        {"halved_chroma", 321, 203, 75, false, false, nullptr},
        {"full_chroma", 320, 200, 95, false, false, nullptr},
        {"chroma_halved_across_only", 97, 61, 90, false, false, "2x1"},
        {"progressive", 200, 133, 85, false, true, nullptr},
        {"grey", 150, 99, 80, true, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MagickWandPtr photo = test::makePhotoLikePicture(row.width, row.height);
        if (row.grey)
            MagickSetImageType(photo.get(), GrayscaleType);
        if (row.progressive)
            MagickSetInterlaceScheme(photo.get(), PlaneInterlace);
        if (row.sampling)
            MagickSetSamplingFactors(
                photo.get(), 2,
                row.sampling[0] == '2' ? std::vector<double>{2, 1}.data() : nullptr);
        const std::string path = folder.file(std::string(row.name) + ".jpg");
        test::writePicture(photo.get(), path, "JPEG", row.quality);
        MagickWandPtr library = openPicture(path);
        ASSERT_TRUE(library);
        RgbPixels expected;
        // The library's own reading, exported as 8-bit RGB, is the yardstick the direct decode
        // must match exactly.
        expected.width = static_cast<long>(MagickGetImageWidth(library.get()));
        expected.height = static_cast<long>(MagickGetImageHeight(library.get()));
        expected.bytes.resize(static_cast<std::size_t>(expected.width * expected.height * 3));
        ASSERT_EQ(MagickExportImagePixels(library.get(), 0, 0, size_t(expected.width),
                                          size_t(expected.height), "RGB", CharPixel,
                                          expected.bytes.data()),
                  MagickTrue);
        std::string error;
        RgbPixels read;
        ASSERT_TRUE(decodeJpegFile(path, read, error)) << error;
        EXPECT_EQ(read.width, expected.width);
        EXPECT_EQ(read.height, expected.height);
        EXPECT_EQ(largestDifference(read, expected), 0);
    }

    // Left to the library: CMYK, damaged data, what is no JPEG, no file.
    MagickWandPtr cmyk = test::makePhotoLikePicture(64, 48);
    MagickTransformImageColorspace(cmyk.get(), CMYKColorspace);
    test::writePicture(cmyk.get(), folder.file("cmyk.jpg"), "JPEG", 90);
    const std::string whole = test::encode(test::makePhotoLikePicture(64, 48).get(), "JPEG");
    // Half of a valid JPEG, cut off in the middle of its data.
    test::writeTestFile(folder.file("cut_short.jpg"), whole.substr(0, whole.size() / 2));
    test::writeTestFile(folder.file("png.jpg"), test::solidPictureBytes(8, 8, "red", "PNG"));
    for (const char* name : {"cmyk.jpg", "cut_short.jpg", "png.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        std::string error;
        // read starts as 3 × 3 so the test can see that a failed decode leaves it empty rather
        // than untouched.
        RgbPixels read = filledRgb(3, 3, 0, 0, 0);
        EXPECT_FALSE(decodeJpegFile(folder.file(name), read, error));
        EXPECT_TRUE(read.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(JpegRoundTrip, RefusesWhatIsNoJpeg) {
    std::string error;
    // Plain text is not a JPEG, and the refusal must carry a reason.
    EXPECT_FALSE(decodeJpeg("definitely not a jpeg", error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // Cut short after the header: the codec's complaint comes back, no crash.
    const std::optional<std::string> bytes = encodeJpeg(pattern(64, 64), 91, error);
    ASSERT_TRUE(bytes);
    // Twenty bytes stop inside the header, so the codec runs out of data; the failure must come
    // back as error text.
    EXPECT_FALSE(decodeJpeg(std::string_view(*bytes).substr(0, 20), error));
    EXPECT_FALSE(error.empty());
    RgbPixels empty;
    // An empty picture cannot go through the round trip.
    EXPECT_FALSE(jpegRoundTrip(empty, 91, error));
}

}  // namespace
}  // namespace rz
