// Our quarter turns give what the library's turn gives: every pixel in its
// place, the sizes swapped, nothing else changed; pictures they do not take
// are left untouched for the library.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/pipeline/quarter_turn.h"
#include "support/picture_fixtures.h"

namespace rz {
namespace {

// Every pixel different, so a pixel in the wrong place shows.
MagickWandPtr scatteredPicture(long width, long height) {
    MagickWandPtr wand = test::solidPicture(width, height, "#000000");
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width * height * 3));
    std::mt19937 random(11);
    for (std::uint16_t& v : samples)
        v = static_cast<std::uint16_t>(random() & 0xffff);
    EXPECT_EQ(
        MagickImportImagePixels(wand.get(), 0, 0, static_cast<size_t>(width),
                                static_cast<size_t>(height), "RGB", ShortPixel, samples.data()),
        MagickTrue);
    return wand;
}

TEST(QuarterTurn, MatchesTheLibrarysTurn) {
    test::startImageLibraryForTests();
    // Odd sides and, turned sideways, more rows than a band, so the last band is
    // a short one; a
    // page as a JPEG has (its own size) and one placed on a larger canvas.
    struct Page {
        size_t width, height;
        ssize_t x, y;
    };
    for (const Page page : {Page{300, 41, 0, 0}, Page{320, 60, 7, 3}})
        for (int quarters = 1; quarters <= 3; ++quarters) {
            SCOPED_TRACE(testing::Message() << quarters << " quarters, page x " << page.x);
            MagickWandPtr ours = scatteredPicture(300, 41);
            MagickSetImagePage(ours.get(), page.width, page.height, page.x, page.y);
            MagickSetImageResolution(ours.get(), 300, 300);
            MagickSetImageCompressionQuality(ours.get(), 87);
            MagickWandPtr library(CloneMagickWand(ours.get()));
            ASSERT_TRUE(quarterTurn(ours.get(), quarters));
            PixelWandPtr unset = newPixelWand();
            MagickRotateImage(library.get(), unset.get(), 90.0 * quarters);
            EXPECT_EQ(MagickGetImageWidth(ours.get()), MagickGetImageWidth(library.get()));
            EXPECT_EQ(MagickGetImageHeight(ours.get()), MagickGetImageHeight(library.get()));
            EXPECT_EQ(test::rgbSamples(ours.get()), test::rgbSamples(library.get()));
            double x = 0, y = 0;
            MagickGetImageResolution(ours.get(), &x, &y);
            EXPECT_EQ(x, 300);
            EXPECT_EQ(MagickGetImageCompressionQuality(ours.get()), 87u);
            EXPECT_EQ(MagickGetImageType(ours.get()), MagickGetImageType(library.get()));
            size_t w[2], h[2];
            ssize_t x0[2], y0[2];
            MagickGetImagePage(ours.get(), &w[0], &h[0], &x0[0], &y0[0]);
            MagickGetImagePage(library.get(), &w[1], &h[1], &x0[1], &y0[1]);
            EXPECT_EQ(w[0], w[1]);
            EXPECT_EQ(h[0], h[1]);
            EXPECT_EQ(x0[0], x0[1]);
            EXPECT_EQ(y0[0], y0[1]);
        }
}

TEST(QuarterTurn, LeavesPicturesItDoesNotTakeToTheLibrary) {
    test::startImageLibraryForTests();
    MagickWandPtr cmyk = scatteredPicture(20, 10);
    MagickTransformImageColorspace(cmyk.get(), CMYKColorspace);
    MagickWandPtr mapped = scatteredPicture(20, 10);
    MagickQuantizeImage(mapped.get(), 16, sRGBColorspace, 0, MagickFalse, MagickFalse);
    for (MagickWand* wand : {cmyk.get(), mapped.get()}) {
        const std::vector<std::uint16_t> before = test::rgbSamples(wand);
        EXPECT_FALSE(quarterTurn(wand, 1));
        EXPECT_EQ(MagickGetImageWidth(wand), 20u);
        EXPECT_EQ(test::rgbSamples(wand), before);
    }
}

}  // namespace
}  // namespace rz
