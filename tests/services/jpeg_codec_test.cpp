// The pane's JPEG round trip: bands coded on their own threads must give the
// pixels one JPEG of the whole picture gives, odd sizes included, and bytes
// that are not a JPEG fail with a reason instead of a picture.

#include <gtest/gtest.h>

#include <cstdlib>

#include "services/jpeg_codec.h"

namespace rz {
namespace {

// Smooth colour with some texture, so the codec has real work at every block.
RgbPixels pattern(long width, long height) {
    RgbPixels p = filledRgb(width, height, 0, 0, 0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            std::uint8_t* px = p.row(y) + x * 3;
            px[0] = static_cast<std::uint8_t>((x * 255) / std::max(1L, width - 1));
            px[1] = static_cast<std::uint8_t>((y * 255) / std::max(1L, height - 1));
            px[2] = static_cast<std::uint8_t>(((x / 5 + y / 3) % 2) * 200 + 20);
        }
    return p;
}

int largestDifference(const RgbPixels& a, const RgbPixels& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        worst = std::max(worst, std::abs(int(a.bytes[i]) - int(b.bytes[i])));
    return worst;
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
        RgbPixels whole = original;
        ASSERT_TRUE(jpegRoundTrip(whole, row.quality, error, 1)) << error;
        RgbPixels banded = original;
        ASSERT_TRUE(jpegRoundTrip(banded, row.quality, error, 2)) << error;
        ASSERT_EQ(banded.width, row.width);
        ASSERT_EQ(banded.height, row.height);
        EXPECT_EQ(largestDifference(whole, banded), 0);
        // The screen's rows carry the same pixels, blue first, fully opaque.
        const std::optional<ScreenPixels> screen =
            jpegRoundTripForScreen(original, row.quality, error, 2);
        ASSERT_TRUE(screen) << error;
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

TEST(JpegRoundTrip, RefusesWhatIsNoJpeg) {
    std::string error;
    EXPECT_FALSE(decodeJpeg("definitely not a jpeg", error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // Cut short after the header: the codec's complaint comes back, no crash.
    const std::optional<std::string> bytes = encodeJpeg(pattern(64, 64), 91, error);
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(decodeJpeg(std::string_view(*bytes).substr(0, 20), error));
    EXPECT_FALSE(error.empty());
    RgbPixels empty;
    EXPECT_FALSE(jpegRoundTrip(empty, 91, error));
}

}  // namespace
}  // namespace rz
