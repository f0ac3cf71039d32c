#include "core/pipeline/lanczos_resize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/magick_handles.h"
#include "support/picture_fixtures.h"

namespace rz {
namespace {

// A photo-like picture with hard edges as well as noise: the edges are where a
// filter that differs from the library's shows (ringing, a shifted edge).
MagickWandPtr detailedPicture(long width, long height, ColorspaceType space = sRGBColorspace) {
    MagickWandPtr wand = test::makePhotoLikePicture(width, height);
    DrawingWandPtr draw(NewDrawingWand());
    PixelWandPtr ink = newPixelWand();
    PixelSetColor(ink.get(), "#f02010");
    DrawSetFillColor(draw.get(), ink.get());
    DrawRectangle(draw.get(), width / 5.0, height / 4.0, width / 2.0, height * 0.6);
    DrawSetStrokeColor(draw.get(), ink.get());
    DrawSetStrokeWidth(draw.get(), 1);
    DrawLine(draw.get(), 0, 1, width, height - 2);
    MagickDrawImage(wand.get(), draw.get());
    // Drawing gives the picture an alpha channel; photos arrive without one.
    MagickSetImageAlphaChannel(wand.get(), DeactivateAlphaChannel);
    if (space != sRGBColorspace)
        MagickTransformImageColorspace(wand.get(), space);
    return wand;
}

std::vector<std::uint16_t> pixelsOf(MagickWand* wand, const char* map) {
    const size_t w = MagickGetImageWidth(wand), h = MagickGetImageHeight(wand);
    std::vector<std::uint16_t> v(w * h * std::string(map).size());
    EXPECT_EQ(MagickExportImagePixels(wand, 0, 0, w, h, map, ShortPixel, v.data()), MagickTrue);
    return v;
}

struct Case {
    long fromW, fromH, toW, toH;
    ColorspaceType space;
};

// Against the library's own Lanczos resize: the same size, and no sample more
// than two steps of 65535 away (rounding of single against double precision;
// one step of an 8-bit result is 257).
TEST(LanczosResize, MatchesTheLibrarysResize) {
    const Case cases[] = {
        {1000, 750, 750, 563, sRGBColorspace},  // a photo decoded at a quarter, to width 750
        {400, 300, 97, 300, sRGBColorspace},    // one side only, vertical pass first
        {300, 400, 300, 111, sRGBColorspace},   // one side only, horizontal pass first
        {120, 90, 301, 226, sRGBColorspace},    // enlargement
        {640, 480, 120, 90, CMYKColorspace},    // CMYK keeps its four channels
        {5, 3, 1, 1, sRGBColorspace},           // down to one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " -> " +
                     std::to_string(c.toW) + "x" + std::to_string(c.toH));
        MagickWandPtr ours = detailedPicture(c.fromW, c.fromH, c.space);
        MagickWandPtr theirs(CloneMagickWand(ours.get()));
        ASSERT_TRUE(lanczosResize(ours.get(), c.toW, c.toH));
        ASSERT_EQ(MagickResizeImage(theirs.get(), c.toW, c.toH, LanczosFilter, 1.0), MagickTrue);
        ASSERT_EQ(MagickGetImageWidth(ours.get()), static_cast<size_t>(c.toW));
        ASSERT_EQ(MagickGetImageHeight(ours.get()), static_cast<size_t>(c.toH));
        const char* map = c.space == CMYKColorspace ? "CMYK" : "RGB";
        EXPECT_EQ(MagickGetImageColorspace(ours.get()), c.space);
        const auto a = pixelsOf(ours.get(), map);
        const auto b = pixelsOf(theirs.get(), map);
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        EXPECT_LE(worst, 2);
    }
}

// What is not pixels stays as the picture had it: its profiles, resolution and
// JPEG quality reach the result.
TEST(LanczosResize, KeepsWhatTheResultCarriesBesidePixels) {
    MagickWandPtr wand = detailedPicture(200, 150);
    const unsigned char comment[] = "kept";
    MagickSetImageProfile(wand.get(), "exif", comment, sizeof comment);
    MagickSetImageResolution(wand.get(), 300, 300);
    MagickSetImageUnits(wand.get(), PixelsPerInchResolution);
    MagickSetImageCompressionQuality(wand.get(), 87);
    ASSERT_TRUE(lanczosResize(wand.get(), 100, 75));
    size_t length = 0;
    MagickBlobPtr exif(MagickGetImageProfile(wand.get(), "exif", &length));
    EXPECT_EQ(length, sizeof comment);
    double x = 0, y = 0;
    MagickGetImageResolution(wand.get(), &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(MagickGetImageUnits(wand.get()), PixelsPerInchResolution);
    EXPECT_EQ(MagickGetImageCompressionQuality(wand.get()), 87u);
}

TEST(LanczosResize, LeavesTransparentPicturesToTheLibrary) {
    MagickWandPtr wand = detailedPicture(60, 40);
    MagickSetImageAlphaChannel(wand.get(), SetAlphaChannel);
    EXPECT_FALSE(lanczosResize(wand.get(), 30, 20));
    EXPECT_EQ(MagickGetImageWidth(wand.get()), 60u);
}

}  // namespace
}  // namespace rz
