// The program's own PNG reader must hand back exactly the picture the image
// library's reader makes. Each row writes a PNG of one kind with libpng and
// compares the two readings: pixels at 16 bits, every picture setting that
// anything downstream reads, properties, profiles.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <magick/MagickCore.h>

#include "services/picture_reading.h"
#include "services/png_reading.h"
#include "support/picture_fixtures.h"
#include "support/temp_folder.h"

namespace rz {
namespace {

// One text chunk to write: libpng's compression constant picks tEXt, zTXt or iTXt, and afterPixels
// moves the chunk behind the image data.
struct Text {
    int compression;  // PNG_TEXT_COMPRESSION_NONE / _zTXt / PNG_ITXT_COMPRESSION_NONE ...
    const char* key;
    const char* value;
    bool afterPixels = false;
};

// How damageFile breaks a written file: Truncated cuts it short 20 bytes into the first IDAT data,
// PixelCrc flips bits in that data and TextCrc flips one bit in a tEXt keyword. Either flip leaves
// a chunk whose CRC no longer matches.
enum class Damage { None, Truncated, PixelCrc, TextCrc };

// One row of the parameterised test, describing the PNG that writeKind produces. ownReader says
// whether readPngPicture is expected to return a picture for it.
struct PngKind {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    bool trns = false;
    int physUnit = -1;  // PNG_RESOLUTION_METER / _UNKNOWN, -1 for no pHYs
    bool gama = false;
    bool srgb = false;
    bool chrm = false;
    const char* iccFile = nullptr;  // in the system colour folder
    std::vector<Text> texts = {};
    bool timeAfterPixels = false;
    Damage damage = Damage::None;
    bool ownReader = true;  // read by the program's reader, not left to the library
};

// Returns an empty string when the profile file cannot be read; writeKind asserts against that.
std::string iccBytes(const char* name) {
    std::ifstream in(std::string("/usr/share/color/icc/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A pattern that uses every sample value a small picture can and, with alpha,
// opaque, clear and partial pixels.
unsigned sampleAt(unsigned x, unsigned y, unsigned channel, unsigned maxValue) {
    // For example, x = 3, y = 2, channel 0 gives 111 + 202 + 0 + 42 = 355: 99 at 8 bits, 1 at 1
    // bit.
    return (x * 37 + y * 101 + channel * 53 + x * y * 7) % (maxValue + 1);
}

void writeKind(const PngKind& k, const std::string& path) {
    // With 37 columns, low bit depths end mid-byte, and the Adam7 passes come out uneven.
    const png_uint_32 width = 37, height = 23;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports write errors by longjmp back here. The structs and the file are freed, then
    // FAIL ends the function.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        FAIL() << "libpng could not write " << k.name;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, k.bitDepth, k.colorType,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const unsigned maxValue = (1u << k.bitDepth) - 1;
    // The palette holds min(200, 2^depth) entries: 200 at 8 bits, 16 at 4, 4 at 2 and 2 at 1.
    const int paletteSize =
        k.colorType == PNG_COLOR_TYPE_PALETTE ? std::min(200u, maxValue + 1) : 0;
    if (paletteSize) {
        std::vector<png_color> palette(paletteSize);
        for (int i = 0; i < paletteSize; ++i)
            palette[i] = {static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
                          static_cast<png_byte>(i * 13)};
        png_set_PLTE(png, info, palette.data(), paletteSize);
    }
    if (k.trns) {
        if (paletteSize) {
            // Only the first half of the palette, at least one entry, gets alpha values: 100
            // entries at 8 bits, 2 at 2 bits.
            std::vector<png_byte> alpha(std::max(1, paletteSize / 2));
            for (std::size_t i = 0; i < alpha.size(); ++i)
                alpha[i] = static_cast<png_byte>(i * 97);
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
        } else {
            // The colour key is a sample value that really occurs, the one at pixel (3, 2), so
            // that pixel becomes transparent. libpng uses the gray field or the RGB fields to suit
            // the colour type: at 8 bits that is gray 99, or RGB 99, 152, 205.
            png_color_16 key{};
            key.gray = static_cast<png_uint_16>(sampleAt(3, 2, 0, maxValue));
            key.red = static_cast<png_uint_16>(sampleAt(3, 2, 0, maxValue));
            key.green = static_cast<png_uint_16>(sampleAt(3, 2, 1, maxValue));
            key.blue = static_cast<png_uint_16>(sampleAt(3, 2, 2, maxValue));
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    if (k.physUnit >= 0)
        png_set_pHYs(png, info, 3780, 2835, k.physUnit);
    if (k.gama)
        png_set_gAMA(png, info, k.srgb ? 0.45455 : 0.5);
    if (k.chrm)
        png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06);
    if (k.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_RELATIVE);
    std::string icc;
    if (k.iccFile) {
        icc = iccBytes(k.iccFile);
        ASSERT_FALSE(icc.empty()) << k.iccFile;
        png_set_iCCP(png, info, "profile", 0, reinterpret_cast<png_const_bytep>(icc.data()),
                     static_cast<png_uint_32>(icc.size()));
    }
    // The png_text entries point into the static Text values, which outlive the writes below.
    std::vector<png_text> before, after;
    for (const Text& t : k.texts) {
        png_text text{};
        text.compression = t.compression;
        text.key = const_cast<char*>(t.key);
        text.text = const_cast<char*>(t.value);
        text.text_length = std::strlen(t.value);
        (t.afterPixels ? after : before).push_back(text);
    }
    // Texts set before png_write_info are written ahead of the pixels.
    if (!before.empty())
        png_set_text(png, info, before.data(), static_cast<int>(before.size()));
    png_write_info(png, info);

    // png_get_channels gives 1 for gray or palette, 2 for gray with alpha, 3 for RGB and 4 for
    // RGBA.
    const unsigned channels = png_get_channels(png, info);
    const unsigned bytesPerSample = k.bitDepth == 16 ? 2 : 1;
    std::vector<std::vector<png_byte>> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        std::vector<unsigned> samples;
        for (png_uint_32 x = 0; x < width; ++x)
            for (unsigned c = 0; c < channels; ++c) {
                // Palette samples stop at the last entry so every index names a real colour: 0 to
                // 199 at 8 bits.
                const unsigned limit = paletteSize ? paletteSize - 1 : maxValue;
                samples.push_back(sampleAt(x, y, c, limit));
            }
        std::vector<png_byte>& row = rows[y];
        // Depths below 8 are only for one-channel kinds. Samples are packed from the high bit
        // down: at 2 bits, x = 5 is bit 10, in byte 1, shifted left by 8 - 2 - 2 = 4.
        if (k.bitDepth < 8) {
            row.assign((width * k.bitDepth + 7) / 8, 0);
            for (png_uint_32 x = 0; x < width; ++x) {
                const unsigned bit = x * k.bitDepth;
                row[bit / 8] |= static_cast<png_byte>(samples[x] << (8 - k.bitDepth - bit % 8));
            }
        } else {
            for (unsigned s : samples) {
                // 16-bit samples go high byte first, as PNG requires.
                if (bytesPerSample == 2)
                    row.push_back(static_cast<png_byte>(s >> 8));
                row.push_back(static_cast<png_byte>(s & 0xFF));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    // Texts and the time set after png_write_image are written by png_write_end, after the image
    // data.
    if (!after.empty())
        png_set_text(png, info, after.data(), static_cast<int>(after.size()));
    if (k.timeAfterPixels) {
        png_time time{2024, 5, 17, 8, 30, 15};
        png_set_tIME(png, info, &time);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void damageFile(const std::string& path, Damage damage) {
    std::string bytes = fileBytes(path);
    // Returns the offset of the data of the first chunk whose type is found, just past its 4 type
    // bytes.
    auto chunkData = [&](const char* type) {
        const std::size_t at = bytes.find(type);
        EXPECT_NE(at, std::string::npos) << type;
        return at + 4;
    };
    switch (damage) {
        case Damage::None:
            return;
        case Damage::Truncated:
            bytes.resize(chunkData("IDAT") + 20);
            break;
        case Damage::PixelCrc:
            bytes[chunkData("IDAT") + 10] ^= 0x55;
            break;
        case Damage::TextCrc:
            bytes[chunkData("tEXt") + 2] ^= 0x01;
            break;
    }
    // The damaged bytes replace the file in place.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The property iterator needs a non-const image, so the const is cast away for stepping. Values
// are read with GetImageProperty, and a null value is stored as "".
std::map<std::string, std::string> propertiesOf(const Image* image) {
    std::map<std::string, std::string> all;
    Image* mutableImage = const_cast<Image*>(image);
    ResetImagePropertyIterator(mutableImage);
    while (const char* name = GetNextImageProperty(mutableImage)) {
        const char* value = GetImageProperty(image, name);
        all[name] = value ? value : "";
    }
    return all;
}

// Each profile is copied with its stated length, so bytes past an embedded NUL are compared too.
std::map<std::string, std::string> profilesOf(const Image* image) {
    std::map<std::string, std::string> all;
    Image* mutableImage = const_cast<Image*>(image);
    ResetImageProfileIterator(mutableImage);
    while (const char* name = GetNextImageProfile(mutableImage)) {
        const StringInfo* profile = GetImageProfile(image, name);
        all[name] = std::string(reinterpret_cast<const char*>(GetStringInfoDatum(profile)),
                                GetStringInfoLength(profile));
    }
    return all;
}

// Artifacts are collected the same way as properties, so both readers must set the same set of
// them.
std::map<std::string, std::string> artifactsOf(const Image* image) {
    std::map<std::string, std::string> all;
    Image* mutableImage = const_cast<Image*>(image);
    ResetImageArtifactIterator(mutableImage);
    while (const char* name = GetNextImageArtifact(mutableImage)) {
        const char* value = GetImageArtifact(image, name);
        all[name] = value ? value : "";
    }
    return all;
}

// Exports every pixel at 16 bits per sample, RGB or RGBA, so the two readings can be compared
// sample by sample.
std::vector<unsigned short> pixelsOf(MagickWand* wand, bool withAlpha) {
    const size_t w = MagickGetImageWidth(wand), h = MagickGetImageHeight(wand);
    std::vector<unsigned short> pixels(w * h * (withAlpha ? 4 : 3));
    EXPECT_TRUE(MagickExportImagePixels(wand, 0, 0, w, h, withAlpha ? "RGBA" : "RGB", ShortPixel,
                                        pixels.data()));
    return pixels;
}

// Compares the program's reading with the library's field by field, then their properties,
// profiles and artifacts, palette, pixels and palette indexes.
void expectSamePicture(MagickWand* own, MagickWand* library) {
    const Image* a = GetImageFromMagickWand(own);
    const Image* b = GetImageFromMagickWand(library);
    EXPECT_EQ(a->columns, b->columns);
    EXPECT_EQ(a->rows, b->rows);
    EXPECT_EQ(a->depth, b->depth);
    EXPECT_EQ(a->matte, b->matte);
    EXPECT_EQ(a->colorspace, b->colorspace);
    EXPECT_EQ(a->storage_class, b->storage_class);
    EXPECT_EQ(a->colors, b->colors);
    EXPECT_EQ(a->rendering_intent, b->rendering_intent);
    EXPECT_DOUBLE_EQ(a->gamma, b->gamma);
    EXPECT_DOUBLE_EQ(a->chromaticity.white_point.x, b->chromaticity.white_point.x);
    EXPECT_DOUBLE_EQ(a->chromaticity.red_primary.y, b->chromaticity.red_primary.y);
    EXPECT_DOUBLE_EQ(a->x_resolution, b->x_resolution);
    EXPECT_DOUBLE_EQ(a->y_resolution, b->y_resolution);
    EXPECT_EQ(a->units, b->units);
    EXPECT_EQ(a->orientation, b->orientation);
    EXPECT_EQ(a->interlace, b->interlace);
    EXPECT_EQ(a->compression, b->compression);
    EXPECT_EQ(a->page.width, b->page.width);
    EXPECT_EQ(a->page.x, b->page.x);
    EXPECT_EQ(a->background_color.red, b->background_color.red);
    EXPECT_EQ(a->intensity, b->intensity);
    EXPECT_STREQ(a->magick, b->magick);
    EXPECT_STREQ(a->filename, b->filename);
    EXPECT_STREQ(a->magick_filename, b->magick_filename);
    EXPECT_EQ(GetBlobSize(a), GetBlobSize(b));
    EXPECT_EQ(a->extent, b->extent);
    EXPECT_EQ(a->quality, b->quality);
    EXPECT_EQ(a->endian, b->endian);
    EXPECT_EQ(a->scene, b->scene);
    EXPECT_EQ(a->delay, b->delay);
    EXPECT_EQ(a->ticks_per_second, b->ticks_per_second);
    EXPECT_EQ(a->dispose, b->dispose);
    EXPECT_EQ(a->iterations, b->iterations);
    EXPECT_EQ(a->taint, b->taint);
    EXPECT_EQ(a->ping, b->ping);
    EXPECT_EQ(a->transparent_color.red, b->transparent_color.red);
    EXPECT_EQ(a->matte_color.red, b->matte_color.red);
    EXPECT_EQ(a->border_color.red, b->border_color.red);
    EXPECT_EQ(a->page.height, b->page.height);
    EXPECT_EQ(a->page.y, b->page.y);
    EXPECT_EQ(a->tile_offset.x, b->tile_offset.x);
    EXPECT_EQ(a->magick_rows, b->magick_rows);
    EXPECT_EQ(a->fuzz, b->fuzz);
    EXPECT_EQ(a->filter, b->filter);
    EXPECT_EQ(a->gravity, b->gravity);
    EXPECT_EQ(a->compose, b->compose);
    EXPECT_EQ(a->interpolate, b->interpolate);
    EXPECT_EQ(a->bias, b->bias);
    EXPECT_EQ(a->error.mean_error_per_pixel, b->error.mean_error_per_pixel);
    EXPECT_EQ(GetImagePixelCacheType(a), GetImagePixelCacheType(b));
    EXPECT_EQ(GetPixelCacheVirtualMethod(a), GetPixelCacheVirtualMethod(b));
    EXPECT_EQ(a->exception.severity, b->exception.severity);
    EXPECT_EQ(a->magick_columns, b->magick_columns);
    EXPECT_EQ(a->color_profile.length, b->color_profile.length);
    EXPECT_EQ(propertiesOf(a), propertiesOf(b));
    EXPECT_EQ(profilesOf(a), profilesOf(b));
    EXPECT_EQ(artifactsOf(a), artifactsOf(b));
    // Palette entries are compared only when both readings have a colour map of the same count.
    if (a->colors == b->colors && a->colormap && b->colormap)
        for (size_t i = 0; i < a->colors; ++i) {
            EXPECT_EQ(a->colormap[i].red, b->colormap[i].red) << "colour " << i;
            EXPECT_EQ(a->colormap[i].opacity, b->colormap[i].opacity) << "colour " << i;
        }
    // The alpha choice follows the program's reading; a matte difference has already been reported
    // above.
    const bool alpha = a->matte != MagickFalse;
    const std::vector<unsigned short> mine = pixelsOf(own, alpha);
    const std::vector<unsigned short> theirs = pixelsOf(library, alpha);
    ASSERT_EQ(mine.size(), theirs.size());
    // The failure message is built only when the check fails, so *at is read only when at points
    // at a real sample.
    const auto [at, _] = std::mismatch(mine.begin(), mine.end(), theirs.begin());
    EXPECT_TRUE(at == mine.end()) << "samples differ from sample " << (at - mine.begin()) << ": "
                                  << *at << " against " << theirs[at - mine.begin()];
    // Palette indexes are compared only when both readings are PseudoClass; GetVirtualPixels over
    // the whole image fills the index queue that is then copied.
    if (a->storage_class == PseudoClass && b->storage_class == PseudoClass) {
        const auto indexesOf = [](const Image* image) {
            ExceptionInfo* e = AcquireExceptionInfo();
            GetVirtualPixels(image, 0, 0, image->columns, image->rows, e);
            const IndexPacket* first = GetVirtualIndexQueue(image);
            DestroyExceptionInfo(e);
            return std::vector<IndexPacket>(first, first + image->columns * image->rows);
        };
        EXPECT_EQ(indexesOf(a), indexesOf(b));
    }
    MagickTextPtr formatA(MagickGetImageFormat(own));
    EXPECT_STREQ(formatA.get(), "PNG");
}

// gtest prints a failing row by its name instead of the raw bytes of the struct.
void PrintTo(const PngKind& kind, std::ostream* os) {
    *os << kind.name;
}

class PngReading : public testing::TestWithParam<PngKind> {
protected:
    void SetUp() override { test::startImageLibraryForTests(); }
};

// Writes the row's PNG, damages it if asked, and reads it three ways: with readPngPicture
// directly, through readPicture, and through readPictureWithLibrary.
TEST_P(PngReading, GivesThePictureTheLibraryGives) {
    const PngKind& kind = GetParam();
    test::TempFolder dir;
    const std::string path = dir.file(std::string(kind.name) + ".png");
    writeKind(kind, path);
    damageFile(path, kind.damage);

    const std::string name = path + "[0]";
    // The own reader gets the path plus "[0]" as the name and no deadline; it must not time out,
    // and it returns a picture exactly when the row says ownReader.
    OwnPngRead own = readPngPicture(path, name, nullptr);
    EXPECT_FALSE(own.timedOut);
    EXPECT_EQ(own.picture != nullptr, kind.ownReader);

    PictureRead viaProgram = readPicture(path);
    PictureRead viaLibrary = readPictureWithLibrary(path);
    // readPicture must reach the same verdict as the library's reader: the same success, damaged
    // flag and reason.
    ASSERT_EQ(viaProgram.picture != nullptr, viaLibrary.picture != nullptr) << viaLibrary.reason;
    EXPECT_EQ(viaProgram.damaged, viaLibrary.damaged);
    EXPECT_EQ(viaProgram.reason, viaLibrary.reason);
    // When the own reader took the file, its picture must match the library's in every field
    // compared.
    if (own.picture) {
        ASSERT_TRUE(viaLibrary.picture);
        expectSamePicture(own.picture.get(), viaLibrary.picture.get());
    }
    if (viaProgram.picture)
        expectSamePicture(viaProgram.picture.get(), viaLibrary.picture.get());
}

const Text kComment{PNG_TEXT_COMPRESSION_NONE, "comment", "a comment for the JPEG"};
const Text kTitle{PNG_TEXT_COMPRESSION_zTXt, "Title", "compressed title text"};
const Text kChinese{PNG_ITXT_COMPRESSION_NONE, "Author", "作者"};
const Text kPackedChinese{PNG_ITXT_COMPRESSION_zTXt, "Description", "中文说明"};
const Text kDate{PNG_TEXT_COMPRESSION_NONE, "date:create", "2001-01-01T00:00:00+00:00", true};
const Text kLateComment{PNG_TEXT_COMPRESSION_NONE, "comment", "written after the pixels", true};
// A profile carried as text; such a row is left to the library's reader.
const Text kRawExif{PNG_TEXT_COMPRESSION_NONE, "Raw profile type exif", "\nexif\n4\n45786966\n"};
const Text kDensity{PNG_TEXT_COMPRESSION_NONE, "density", "300x300"};

constexpr int kGray = PNG_COLOR_TYPE_GRAY;
constexpr int kGrayAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int kRgb = PNG_COLOR_TYPE_RGB;
constexpr int kRgba = PNG_COLOR_TYPE_RGB_ALPHA;
constexpr int kPalette = PNG_COLOR_TYPE_PALETTE;

// Designated initializers must keep PngKind's field order; each row sets only what differs from
// the defaults.
const PngKind kKinds[] = {
    {.name = "rgb8", .colorType = kRgb, .bitDepth = 8},
    {.name = "rgb16", .colorType = kRgb, .bitDepth = 16},
    {.name = "rgba8", .colorType = kRgba, .bitDepth = 8},
    // What a photo editor or the library writes: sRGB-like gamma and primaries,
    // the file's times as text after the pixels.
    {.name = "rgba16_like_an_export",
     .colorType = kRgba,
     .bitDepth = 16,
     .gama = true,
     .srgb = false,
     .chrm = true,
     .texts = {kDate,
               {PNG_TEXT_COMPRESSION_NONE, "date:modify", "2001-01-01T00:00:00+00:00", true}},
     .timeAfterPixels = true},
    {.name = "gray8", .colorType = kGray, .bitDepth = 8},
    {.name = "gray16", .colorType = kGray, .bitDepth = 16},
    {.name = "gray1", .colorType = kGray, .bitDepth = 1},
    {.name = "gray2", .colorType = kGray, .bitDepth = 2},
    {.name = "gray4", .colorType = kGray, .bitDepth = 4},
    {.name = "gray_alpha8", .colorType = kGrayAlpha, .bitDepth = 8},
    {.name = "gray_alpha16", .colorType = kGrayAlpha, .bitDepth = 16},
    {.name = "palette8", .colorType = kPalette, .bitDepth = 8},
    {.name = "palette8_trns", .colorType = kPalette, .bitDepth = 8, .trns = true},
    {.name = "palette1", .colorType = kPalette, .bitDepth = 1},
    {.name = "palette2_trns", .colorType = kPalette, .bitDepth = 2, .trns = true},
    {.name = "palette4", .colorType = kPalette, .bitDepth = 4},
    {.name = "rgb8_colour_key", .colorType = kRgb, .bitDepth = 8, .trns = true},
    {.name = "rgb16_colour_key", .colorType = kRgb, .bitDepth = 16, .trns = true},
    {.name = "gray8_colour_key", .colorType = kGray, .bitDepth = 8, .trns = true},
    {.name = "gray16_colour_key", .colorType = kGray, .bitDepth = 16, .trns = true},
    {.name = "gray4_colour_key", .colorType = kGray, .bitDepth = 4, .trns = true},
    {.name = "rgba8_adam7", .colorType = kRgba, .bitDepth = 8, .interlaced = true},
    {.name = "palette4_adam7", .colorType = kPalette, .bitDepth = 4, .interlaced = true},
    {.name = "pixels_per_metre",
     .colorType = kRgb,
     .bitDepth = 8,
     .physUnit = PNG_RESOLUTION_METER},
    {.name = "aspect_only", .colorType = kRgb, .bitDepth = 8, .physUnit = PNG_RESOLUTION_UNKNOWN},
    {.name = "gamma_half", .colorType = kRgb, .bitDepth = 8, .gama = true},
    {.name = "gray_gamma_half", .colorType = kGray, .bitDepth = 8, .gama = true},
    {.name = "srgb_chunk",
     .colorType = kRgba,
     .bitDepth = 8,
     .gama = true,
     .srgb = true,
     .chrm = true},
    {.name = "icc_adobe",
     .colorType = kRgb,
     .bitDepth = 8,
     .iccFile = "compatibleWithAdobeRGB1998.icc"},
    {.name = "icc_srgb", .colorType = kRgb, .bitDepth = 8, .iccFile = "sRGB.icc"},
    {.name = "icc_gray", .colorType = kGray, .bitDepth = 8, .iccFile = "Gray.icc"},
    {.name = "texts", .colorType = kRgb, .bitDepth = 8, .texts = {kComment, kTitle, kChinese}},
    {.name = "packed_international_text",
     .colorType = kRgb,
     .bitDepth = 8,
     .texts = {kPackedChinese}},
    {.name = "texts_after_pixels",
     .colorType = kRgba,
     .bitDepth = 8,
     .texts = {kTitle, kLateComment}},
    // Left to the library: a profile in text, a text that sets the resolution.
    {.name = "raw_profile_text",
     .colorType = kRgb,
     .bitDepth = 8,
     .texts = {kRawExif},
     .ownReader = false},
    {.name = "density_text",
     .colorType = kRgb,
     .bitDepth = 8,
     .texts = {kDensity},
     .ownReader = false},
    // Damage of every kind goes to the library, whose verdict stands.
    {.name = "truncated",
     .colorType = kRgba,
     .bitDepth = 8,
     .damage = Damage::Truncated,
     .ownReader = false},
    {.name = "pixel_crc",
     .colorType = kRgb,
     .bitDepth = 8,
     .damage = Damage::PixelCrc,
     .ownReader = false},
    {.name = "text_crc",
     .colorType = kRgb,
     .bitDepth = 8,
     .texts = {kComment},
     .damage = Damage::TextCrc,
     .ownReader = false},
};

// Each row's name becomes the test name, so names must stay unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PngReading, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<PngKind>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace rz
