// Writes the seed pictures of the sniffer and header fuzz targets: small real
// files in every format the two parsers know, made with the image library.
//   g++ -std=c++20 fuzz/make_picture_seeds.cpp -o /tmp/make_seeds \
//       $(pkg-config --cflags --libs MagickWand) && /tmp/make_seeds fuzz/corpus
#include <wand/MagickWand.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Sets the output format on the wand and again on every image it holds, walking the images with
// the iterator. It then rewinds so the blob is written from the first image. The library buffer is
// copied into a string and released, so the caller owns only the returned bytes.
std::string blob(MagickWand* wand, const char* format) {
    MagickSetFormat(wand, format);
    MagickResetIterator(wand);
    while (MagickNextImage(wand) == MagickTrue)
        MagickSetImageFormat(wand, format);
    MagickResetIterator(wand);
    size_t length = 0;
    unsigned char* data = MagickGetImagesBlob(wand, &length);
    std::string bytes(reinterpret_cast<char*>(data), length);
    MagickRelinquishMemory(data);
    return bytes;
}

// Builds a single solid-colour image of w by h pixels. The pixel wand is only needed to create the
// image, so it is destroyed at once. The caller must destroy the returned wand.
MagickWand* picture(int w, int h, const char* colour) {
    MagickWand* wand = NewMagickWand();
    PixelWand* fill = NewPixelWand();
    PixelSetColor(fill, colour);
    MagickNewImage(wand, w, h, fill);
    DestroyPixelWand(fill);
    return wand;
}

// Creates the folder first, so a fresh corpus tree can be written into. The stream is a temporary
// that is flushed and closed at the end of the statement.
void save(const std::filesystem::path& folder, const char* name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    // With no argument, the seeds go under fuzz/corpus relative to the working directory.
    std::filesystem::path root = argc > 1 ? argv[1] : "fuzz/corpus";
    // Every wand call must come between this and the MagickWandTerminus at the end.
    MagickWandGenesis();
    struct Seed {
        const char* name;
        const char* format;
        const char* option;
        const char* value;
    };
    // The option "interlace" is handled specially and its value is unused. Any other option is
    // passed as a name and value to MagickSetOption, so the two TIFF entries give one
    // little-endian and one big-endian file.
    const Seed seeds[] = {
        {"baseline.jpg", "JPEG", nullptr, nullptr},
        {"progressive.jpg", "JPEG", "interlace", nullptr},
        {"small.png", "PNG", nullptr, nullptr},
        {"small.gif", "GIF", nullptr, nullptr},
        {"small.bmp", "BMP", nullptr, nullptr},
        {"os2.bmp", "BMP2", nullptr, nullptr},
        {"small.psd", "PSD", nullptr, nullptr},
        {"little.tif", "TIFF", "tiff:endian", "lsb"},
        {"big.tif", "TIFF", "tiff:endian", "msb"},
    };
    for (const auto& s : seeds) {
        // Every seed is the same 7 by 5 picture, so only the encoding differs between files.
        MagickWand* wand = picture(7, 5, "#3366cc");
        if (s.option && std::string(s.option) == "interlace")
            MagickSetInterlaceScheme(wand, PlaneInterlace);
        else if (s.option)
            MagickSetOption(wand, s.option, s.value);
        std::string bytes = blob(wand, s.format);
        // The same bytes go into the folders of both targets.
        save(root / "sniff_format_fuzz", s.name, bytes);
        save(root / "header_info_fuzz", s.name, bytes);
        DestroyMagickWand(wand);
    }
    // An animation (with its looping extension) and the old GIF version.
    MagickWand* anim = picture(6, 4, "red");
    MagickWand* second = picture(6, 4, "blue");
    // Puts the blue picture after the red one, so the GIF written from anim has two frames.
    MagickAddImage(anim, second);
    save(root / "sniff_format_fuzz", "animated.gif", blob(anim, "GIF"));
    MagickWand* single = picture(6, 4, "green");
    MagickCommentImage(single, "seed");
    std::string commented = blob(single, "GIF");
    save(root / "sniff_format_fuzz", "comment.gif", commented);
    // A GIF begins with "GIF" and a three-byte version. Overwriting offsets 3 to 5 makes a copy of
    // the commented file that differs only in declaring version 87a.
    std::string old = commented;
    old.replace(3, 3, "87a");
    save(root / "sniff_format_fuzz", "old87a.gif", old);
    DestroyMagickWand(anim);
    DestroyMagickWand(second);
    DestroyMagickWand(single);
    MagickWandTerminus();
    return 0;
}
