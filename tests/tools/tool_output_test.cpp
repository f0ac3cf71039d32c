// Laying a picture on white must give exactly what extending it over a white
// canvas of its own size gives: every pixel, the state of the alpha channel and
// the profiles, whatever the picture's depth, colour type and alpha state.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/picture_fixtures.h"
#include "tools/tool_output.h"

namespace rz {
namespace {

// Random colours; alpha random too, with whole runs fully transparent and
// fully opaque, the two ends where blending rounds differently.
MagickWandPtr randomRgba(size_t width, size_t height, size_t depth) {
    std::mt19937 random(7);
    std::vector<std::uint16_t> rgba(width * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        std::uint16_t v = static_cast<std::uint16_t>(random() & 0xFFFF);
        if (i % 4 == 3 && random() % 4 == 0)
            v = random() % 2 ? 0 : 0xFFFF;
        rgba[i] = v;
    }
    MagickWandPtr wand =
        test::solidPicture(static_cast<long>(width), static_cast<long>(height), "rgba(0,0,0,0)");
    MagickSetImageAlphaChannel(wand.get(), ActivateAlphaChannel);
    EXPECT_EQ(
        MagickImportImagePixels(wand.get(), 0, 0, width, height, "RGBA", ShortPixel, rgba.data()),
        MagickTrue);
    MagickSetImageDepth(wand.get(), depth);
    return wand;
}

// Through the encoder and back, so the picture is what a decoder hands over.
MagickWandPtr reread(MagickWand* wand, const char* format) {
    const std::string bytes = test::encode(wand, format);
    MagickWandPtr read = newMagickWand();
    EXPECT_EQ(MagickReadImageBlob(read.get(), bytes.data(), bytes.size()), MagickTrue);
    MagickSetIteratorIndex(read.get(), 0);
    return read;
}

std::vector<std::uint16_t> pixelsOf(MagickWand* wand) {
    const size_t w = MagickGetImageWidth(wand), h = MagickGetImageHeight(wand);
    std::vector<std::uint16_t> rgba(w * h * 4);
    MagickExportImagePixels(wand, 0, 0, w, h, "RGBA", ShortPixel, rgba.data());
    return rgba;
}

std::vector<std::string> profilesOf(MagickWand* wand) {
    size_t count = 0;
    char** names = MagickGetImageProfiles(wand, "*", &count);
    std::vector<std::string> list(names, names + count);
    for (size_t i = 0; i < count; ++i)
        MagickRelinquishMemory(names[i]);
    MagickRelinquishMemory(names);
    return list;
}

// What laying on white means: extend to its own size over a white background.
void extendOverWhite(MagickWand* wand, bool alphaOff) {
    PixelWandPtr white = newPixelWand();
    PixelSetColor(white.get(), "#ffffff");
    MagickSetImageBackgroundColor(wand, white.get());
    MagickExtentImage(wand, MagickGetImageWidth(wand), MagickGetImageHeight(wand), 0, 0);
    if (alphaOff)
        MagickSetImageAlphaChannel(wand, DeactivateAlphaChannel);
}

struct Fixture {
    const char* name;
    std::function<MagickWandPtr()> make;
};

TEST(LayOnWhiteTest, GivesTheSamePictureAsExtendingOverAWhiteCanvas) {
    test::startImageLibraryForTests();
    const std::string resources(24, 'p');
    const Fixture fixtures[] = {
        {"16-bit RGBA PNG", [] { return reread(randomRgba(61, 37, 16).get(), "PNG"); }},
        {"8-bit RGBA PNG", [] { return reread(randomRgba(61, 37, 8).get(), "PNG"); }},
        {"RGBA TIFF", [] { return reread(randomRgba(33, 20, 8).get(), "TIFF"); }},
        {"palette GIF with transparency",
         [] {
             MagickWandPtr wand = randomRgba(40, 30, 8);
             MagickQuantizeImage(wand.get(), 64, sRGBColorspace, 0, MagickFalse, MagickFalse);
             return reread(wand.get(), "GIF");
         }},
        {"opaque picture", [] { return test::solidPicture(30, 20, "#d04010"); }},
        // A BMP whose alpha the caller switched off: the channel still holds
        // the old transparency, which must not come back.
        {"alpha switched off",
         [] {
             MagickWandPtr wand = randomRgba(30, 20, 8);
             MagickSetImageAlphaChannel(wand.get(), DeactivateAlphaChannel);
             return wand;
         }},
        {"with Photoshop resources",
         [&resources] {
             MagickWandPtr wand = randomRgba(30, 20, 8);
             MagickSetImageProfile(wand.get(), "8bim", resources.data(), resources.size());
             return wand;
         }},
    };
    for (const Fixture& fixture : fixtures) {
        for (bool alphaOff : {false, true}) {
            SCOPED_TRACE(std::string(fixture.name) + (alphaOff ? ", alpha off" : ", alpha kept"));
            MagickWandPtr expected = fixture.make();
            MagickWandPtr actual = fixture.make();
            ASSERT_TRUE(expected && actual);
            extendOverWhite(expected.get(), alphaOff);
            layOnWhite(actual.get(), alphaOff);
            EXPECT_EQ(hasAlpha(actual.get()), hasAlpha(expected.get()));
            EXPECT_EQ(profilesOf(actual.get()), profilesOf(expected.get()));
            EXPECT_TRUE(pixelsOf(actual.get()) == pixelsOf(expected.get()));
        }
    }
}

}  // namespace
}  // namespace rz
