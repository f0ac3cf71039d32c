// A picture's embedded profile converted through the run's tables gives what
// the image library's own conversion gives: the same pixels (within an eighth
// of an 8-bit step), colour space, type and profile afterwards; and pictures
// the tables do not handle are left to the library untouched.

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/pipeline/icc_conversion.h"
#include "core/settings/icc_profiles.h"
#include "support/picture_fixtures.h"

namespace rz {
namespace {

// 16-bit levels: an eighth of an 8-bit step.
constexpr int kTolerance = 32;

std::string profileNamed(const char* name) {
    std::string path;
    std::shared_ptr<const std::string> p = loadIccProfileNamed(name, path);
    EXPECT_TRUE(p) << name << ": icc-profiles-free is installed by scripts/install-deps.sh";
    return p ? *p : std::string();
}

// A camera's RGB profile whose media white is D65: under the absolute intent the
// colour library scales colours by the white points, a step the tables do not
// have.
std::string profileWithD65MediaWhite() {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    cmsSetProfileVersion(profile, 2.1);
    // Display profiles of this version have D50 for white whatever they say.
    cmsSetDeviceClass(profile, cmsSigInputClass);
    cmsCIEXYZ d65;
    cmsxyY2XYZ(&d65, &white);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, &d65);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Every corner of the colour cube, the dark end level by level and scattered
// 16-bit colours: where curves are steep and where colours leave the gamut.
MagickWandPtr colourfulPicture(long width, long height) {
    test::startImageLibraryForTests();
    MagickWandPtr wand = test::solidPicture(width, height, "#000000");
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(width * height * 3));
    std::mt19937 random(7);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i < 3 * 2048 ? static_cast<std::uint16_t>(i / 3 % 64 * (i % 3 + 1) * 7)
                                  : static_cast<std::uint16_t>(random() & 0xffff);
    for (int corner = 0; corner < 8; ++corner)
        for (int c = 0; c < 3; ++c)
            samples[static_cast<std::size_t>(3 * (2048 + corner) + c)] =
                (corner >> c & 1) ? 65535 : 0;
    EXPECT_EQ(
        MagickImportImagePixels(wand.get(), 0, 0, static_cast<size_t>(width),
                                static_cast<size_t>(height), "RGB", ShortPixel, samples.data()),
        MagickTrue);
    return wand;
}

std::string iccOf(MagickWand* wand) {
    size_t length = 0;
    MagickBlobPtr profile(MagickGetImageProfile(wand, "ICC", &length));
    return profile ? std::string(reinterpret_cast<const char*>(profile.get()), length)
                   : std::string();
}

struct Source {
    const char* name;
    std::string embedded;  // the picture's own profile ("": none)
    ColorspaceType space;
    RenderingIntent intent;
    bool handled;  // converted by the tables rather than by the library
};

TEST(ProfileConversions, GiveTheLibrarysResultForEverySource) {
    const std::string srgb = profileNamed("sRGB.icc");
    const std::string adobe = profileNamed("compatibleWithAdobeRGB1998.icc");
    std::string damaged = adobe;
    damaged.resize(damaged.size() / 2);
    std::string scrambled = adobe;
    for (std::size_t i = 128; i < scrambled.size(); i += 3)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    const Source sources[] = {
        {"Adobe RGB", adobe, sRGBColorspace, UndefinedIntent, true},
        {"Adobe RGB, relative intent", adobe, sRGBColorspace, RelativeIntent, true},
        // Table curves on the way in, where Adobe RGB has a formula.
        {"L* RGB", profileNamed("LStar-RGB.icc"), sRGBColorspace, UndefinedIntent, true},
        {"Adobe RGB, absolute intent", adobe, sRGBColorspace, AbsoluteIntent, true},
        {"D65 media white, absolute intent", profileWithD65MediaWhite(), sRGBColorspace,
         AbsoluteIntent, false},
        {"D65 media white, perceptual", profileWithD65MediaWhite(), sRGBColorspace, UndefinedIntent,
         true},
        {"already sRGB", srgb, sRGBColorspace, UndefinedIntent, false},
        {"no profile", "", sRGBColorspace, UndefinedIntent, false},
        {"grey profile on a grey picture", profileNamed("Gray.icc"), GRAYColorspace,
         UndefinedIntent, false},
        {"CMYK picture", "", CMYKColorspace, UndefinedIntent, false},
        {"Lab profile", profileNamed("ITULab.icc"), sRGBColorspace, UndefinedIntent, false},
        {"cut-off profile", damaged, sRGBColorspace, UndefinedIntent, false},
        {"scrambled profile", scrambled, sRGBColorspace, UndefinedIntent, false},
    };
    ProfileConversions conversions;
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        MagickWandPtr ours = colourfulPicture(256, 64);
        if (s.space == GRAYColorspace || s.space == CMYKColorspace)
            MagickTransformImageColorspace(ours.get(), s.space);
        if (!s.embedded.empty())
            MagickSetImageProfile(ours.get(), "ICC", s.embedded.data(), s.embedded.size());
        MagickSetImageRenderingIntent(ours.get(), s.intent);
        MagickWandPtr library(CloneMagickWand(ours.get()));
        const std::vector<std::uint16_t> before = test::rgbSamples(ours.get());

        // Twice: the second picture of a run takes the tables the first made.
        for (int round = 0; round < 2; ++round) {
            MagickWandPtr picture(CloneMagickWand(ours.get()));
            const IccConversion done = conversions.convert(picture.get(), srgb);
            EXPECT_EQ(done, s.handled ? IccConversion::Done : IccConversion::NotHandled);
            if (done == IccConversion::NotHandled) {
                EXPECT_EQ(test::rgbSamples(picture.get()), before)
                    << "left untouched for the library";
            }
        }
        const MagickBooleanType libraryDone =
            MagickProfileImage(library.get(), "ICC", srgb.data(), srgb.size());
        EXPECT_EQ(applyIccProfile(ours.get(), srgb, &conversions), libraryDone == MagickTrue);

        const std::vector<std::uint16_t> a = test::rgbSamples(ours.get());
        const std::vector<std::uint16_t> b = test::rgbSamples(library.get());
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        EXPECT_LE(worst, kTolerance);
        EXPECT_EQ(MagickGetImageColorspace(ours.get()), MagickGetImageColorspace(library.get()));
        EXPECT_EQ(MagickGetImageType(ours.get()), MagickGetImageType(library.get()));
        EXPECT_EQ(iccOf(ours.get()), iccOf(library.get()));
    }
}

}  // namespace
}  // namespace rz
