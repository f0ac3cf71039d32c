#include "services/png_reading.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <magick/MagickCore.h>

#include "services/picture_guard.h"

namespace rz {
namespace {

// Samples are scaled as the library scales them at 16 bits a channel.
static_assert(MAGICKCORE_QUANTUM_DEPTH == 16);

// The libpng side of a read. Plain data only: libpng leaves its calls by
// longjmp on an error, which must not cross anything with a destructor, so
// the functions that call into libpng keep nothing else in their frames and
// the owner below cleans up from outside.
struct PngDecoder {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    // Any error or warning: the library is left to read the file, so damage
    // is reported exactly as it always was.
    bool troubled = false;
    bool pixelsStarted = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int fileDepth = 0;
    int colorType = 0;
    int interlace = 0;
    int passes = 1;
    png_size_t rowBytes = 0;
};

class PngDecoderOwner {
public:
    explicit PngDecoderOwner(PngDecoder& d) : d_(d) {}
    ~PngDecoderOwner() {
        if (d_.png)
            png_destroy_read_struct(&d_.png, d_.info ? &d_.info : nullptr,
                                    d_.end ? &d_.end : nullptr);
        if (d_.file)
            std::fclose(d_.file);
    }
    PngDecoderOwner(const PngDecoderOwner&) = delete;
    PngDecoderOwner& operator=(const PngDecoderOwner&) = delete;

private:
    PngDecoder& d_;
};

void onPngError(png_structp png, png_const_charp) {
    static_cast<PngDecoder*>(png_get_error_ptr(png))->troubled = true;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp png, png_const_charp) {
    static_cast<PngDecoder*>(png_get_error_ptr(png))->troubled = true;
}

// Chunks libpng does not know. One before the pixels has already been met by
// the library's look at the header, which did with it whatever it does; an
// unknown critical chunk, or any unknown chunk after the pixels, could mean
// something here that this reader does not know, so it ends the read.
int onUnknownChunk(png_structp png, png_unknown_chunkp chunk) {
    const auto* d = static_cast<const PngDecoder*>(png_get_user_chunk_ptr(png));
    const bool ancillary = (chunk->name[0] & 0x20) != 0;
    return d->pixelsStarted || !ancillary ? -1 : 1;
}

// The header up to the first pixel row, with the limits the library's reader
// sets: rows of one byte per sample (bit depths below 8 unpacked), 16-bit
// samples most significant byte first.
bool startPng(PngDecoder& d) {
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_init_io(d.png, d.file);
    png_set_sig_bytes(d.png, 8);
    png_set_user_limits(d.png,
                        static_cast<png_uint_32>(std::min<MagickSizeType>(
                            PNG_UINT_31_MAX, GetMagickResourceLimit(WidthResource))),
                        static_cast<png_uint_32>(std::min<MagickSizeType>(
                            PNG_UINT_31_MAX, GetMagickResourceLimit(HeightResource))));
    png_set_chunk_cache_max(d.png, 32767);
    png_set_chunk_malloc_max(d.png, kMaxUnpackedPngChunkBytes);
    png_set_benign_errors(d.png, 1);
    png_set_option(d.png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
    png_set_check_for_invalid_index(d.png, 0);
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_read_user_chunk_fn(d.png, &d, onUnknownChunk);
    png_read_info(d.png, d.info);
    int compression = 0;
    int filter = 0;
    png_get_IHDR(d.png, d.info, &d.width, &d.height, &d.fileDepth, &d.colorType, &d.interlace,
                 &compression, &filter);
    if (d.fileDepth < 8)
        png_set_packing(d.png);
    d.passes = png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    d.rowBytes = png_get_rowbytes(d.png, d.info);
    d.pixelsStarted = true;
    return !d.troubled;
}

bool readPngRows(PngDecoder& d, png_bytepp rows, png_uint_32 count) {
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_read_rows(d.png, rows, nullptr, count);
    return !d.troubled;
}

bool finishPng(PngDecoder& d) {
    if (setjmp(png_jmpbuf(d.png)))
        return false;
    png_read_end(d.png, d.end);
    return !d.troubled;
}

// Memory counted against the library's memory limit while it is held.
class CountedMemory {
public:
    bool acquire(MagickSizeType bytes) {
        if (AcquireMagickResource(MemoryResource, bytes) == MagickFalse)
            return false;
        bytes_ = bytes;
        return true;
    }
    ~CountedMemory() {
        if (bytes_)
            RelinquishMagickResource(MemoryResource, bytes_);
    }

private:
    MagickSizeType bytes_ = 0;
};

// Text keys whose property the library turns into a setting of the picture
// (density, units, colour space...), whose name it reads back after the
// decoder (orientation and resolution from EXIF) or that carry a profile: their
// effect depends on the order things happen in, so such files go to the library.
bool isPlainTextKey(std::string_view key) {
    static constexpr std::string_view kSettings[] = {
        "background",  "bias",       "colorspace", "compose", "compress",         "delay",
        "density",     "dispose",    "gamma",      "gravity", "intensity",        "intent",
        "interpolate", "iterations", "loop",       "page",    "rendering-intent", "tile-offset",
        "units"};
    for (std::string_view setting : kSettings)
        if (key.size() == setting.size() &&
            std::equal(key.begin(), key.end(), setting.begin(),
                       [](char a, char b) { return (a | 0x20) == b; }))
            return false;
    static constexpr std::string_view kPrefixes[] = {
        "exif:", "tiff:", "8bim:", "iptc:", "xmp:", "fx:", "pixel:", "png:", "Raw profile type "};
    for (std::string_view prefix : kPrefixes)
        if (key.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), key.begin(),
                       [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
            return false;
    return !key.empty();
}

std::string propertyOf(const Image* image, const char* name) {
    const char* value = GetImageProperty(image, name);
    return value ? value : "";
}

std::string formatted(const char* format, double a, double b, int c) {
    char text[MaxTextExtent];
    FormatLocaleString(text, sizeof text, format, a, b, c);
    return text;
}

const char* pngIntentName(int intent) {
    switch (intent) {
        case 0:
            return "Perceptual Intent";
        case 1:
            return "Relative Intent";
        case 2:
            return "Saturation Intent";
        case 3:
            return "Absolute Intent";
        default:
            return "Undefined Intent";
    }
}

int pngIntentOf(RenderingIntent intent) {
    switch (intent) {
        case PerceptualIntent:
            return 0;
        case RelativeIntent:
            return 1;
        case SaturationIntent:
            return 2;
        case AbsoluteIntent:
            return 3;
        default:
            return -1;
    }
}

bool isSrgbChromaticity(const ChromaticityInfo& c) {
    auto near = [](double v, double target) { return v > target - 0.0001 && v < target + 0.0001; };
    return near(c.red_primary.x, 0.64) && near(c.red_primary.y, 0.33) &&
           near(c.green_primary.x, 0.30) && near(c.green_primary.y, 0.60) &&
           near(c.blue_primary.x, 0.15) && near(c.blue_primary.y, 0.06) &&
           near(c.white_point.x, 0.3127) && near(c.white_point.y, 0.3290);
}

// The properties the library's reader sets after the pixels: the text chunks
// and its notes on the chunks it met. False when a text chunk is one this
// reader leaves to the library.
bool setTextAndNotes(Image* image, PngDecoder& d) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (png_infop where : {d.info, d.end}) {
        png_textp text = nullptr;
        int count = 0;
        if (png_get_text(d.png, where, &text, &count) == 0)
            continue;
        for (int i = 0; i < count; ++i) {
            // The library's reader passes over international (iTXt) text.
            if (text[i].compression >= PNG_ITXT_COMPRESSION_NONE)
                continue;
            if (text[i].key == nullptr || !isPlainTextKey(text[i].key))
                return false;
            texts.emplace_back(text[i].key, text[i].text ? text[i].text : "");
        }
    }
    // The library sets the text first and the file's times after it, so a
    // "date:" text chunk gives way to the file's own times.
    const std::string created = propertyOf(image, "date:create");
    const std::string modified = propertyOf(image, "date:modify");
    for (const auto& [key, value] : texts)
        SetImageProperty(image, key.c_str(), value.c_str());
    if (!created.empty())
        SetImageProperty(image, "date:create", created.c_str());
    if (!modified.empty())
        SetImageProperty(image, "date:modify", modified.c_str());

    const png_uint_32 valid = png_get_valid(d.png, d.info, ~0u);
    const bool gray = (d.colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (!texts.empty())
        SetImageProperty(
            image, "png:text",
            (std::to_string(texts.size()) + " tEXt/zTXt/iTXt chunks were found").c_str());
    if (valid & PNG_INFO_cHRM)
        SetImageProperty(image, "png:cHRM", "chunk was found (see Chromaticity, above)");
    if (valid & PNG_INFO_bKGD)
        SetImageProperty(image, "png:bKGD", "chunk was found (see Background color, above)");
    const bool iccp = (valid & PNG_INFO_iCCP) != 0;
    if (iccp)
        SetImageProperty(image, "png:iCCP", "chunk was found");
    if (valid & PNG_INFO_tRNS)
        SetImageProperty(image, "png:tRNS", "chunk was found");
    bool srgb = !iccp && (valid & PNG_INFO_sRGB) != 0;
    int intent = gray ? -1 : pngIntentOf(PerceptualIntent);
    if (srgb)
        png_get_sRGB(d.png, d.info, &intent);
    double gamma = 0;
    const bool hasGamma = png_get_gAMA(d.png, d.info, &gamma) != 0;
    // A picture that claims to be sRGB in every other way is noted as sRGB.
    if (!srgb && image->rendering_intent != UndefinedIntent &&
        (!hasGamma || (image->gamma > .45 && image->gamma < .46)) &&
        (!(valid & PNG_INFO_cHRM) || isSrgbChromaticity(image->chromaticity)) && !iccp) {
        srgb = true;
        gamma = 1.0f / 2.2f;
    }
    if (srgb) {
        char text[MaxTextExtent];
        FormatLocaleString(text, sizeof text, "intent=%d (%s)", intent, pngIntentName(intent));
        SetImageProperty(image, "png:sRGB", text);
    }
    if (hasGamma) {
        char text[MaxTextExtent];
        FormatLocaleString(text, sizeof text, "gamma=%.8g (See Gamma, above)", gamma);
        SetImageProperty(image, "png:gAMA", text);
    }
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(d.png, d.info, &xRes, &yRes, &unit))
        SetImageProperty(image, "png:pHYs",
                         formatted("x_res=%.10g, y_res=%.10g, units=%d", xRes, yRes, unit).c_str());
    if (valid & PNG_INFO_oFFs) {
        char text[MaxTextExtent];
        FormatLocaleString(text, sizeof text, "x_off=%.20g, y_off=%.20g",
                           static_cast<double>(image->page.x), static_cast<double>(image->page.y));
        SetImageProperty(image, "png:oFFs", text);
    }
    png_timep time = nullptr;
    if (png_get_tIME(d.png, d.end, &time)) {
        char text[21];
        FormatLocaleString(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", time->year,
                           time->month, time->day, time->hour, time->minute, time->second);
        SetImageProperty(image, "png:tIME", text);
    }
    const RectangleInfo& page = image->page;
    if ((page.width != 0 && page.width != image->columns) ||
        (page.height != 0 && page.height != image->rows) || page.x != 0 || page.y != 0) {
        char text[MaxTextExtent];
        FormatLocaleString(text, sizeof text,
                           "width=%.20g, height=%.20g, x_offset=%.20g, y_offset=%.20g",
                           static_cast<double>(page.width), static_cast<double>(page.height),
                           static_cast<double>(page.x), static_cast<double>(page.y));
        SetImageProperty(image, "png:caNv", text);
    }
    return true;
}

constexpr png_uint_32 kBandRows = 32;

// Decodes the rows band by band into `bandRows` / the whole `buffer` (Adam7)
// and hands each finished band to `store`. False when libpng met anything, the
// deadline expired (`timedOut`) or `store` declined.
template <typename Store>
bool decodeRows(PngDecoder& d, std::vector<unsigned char>& buffer, PictureDeadline* deadline,
                bool& timedOut, Store store) {
    const bool whole = d.passes > 1;
    const png_uint_32 bandRows = whole ? d.height : std::min(kBandRows, d.height);
    std::vector<png_bytep> rows(bandRows);
    for (png_uint_32 i = 0; i < bandRows; ++i)
        rows[i] = buffer.data() + static_cast<std::size_t>(i) * d.rowBytes;
    auto expired = [&] {
        timedOut = deadline && deadline->expired();
        return timedOut;
    };
    if (whole) {
        for (int pass = 0; pass < d.passes; ++pass)
            if (expired() || !readPngRows(d, rows.data(), d.height))
                return false;
        for (png_uint_32 y = 0; y < d.height; y += kBandRows)
            if (!store(y, std::min(kBandRows, d.height - y),
                       buffer.data() + static_cast<std::size_t>(y) * d.rowBytes))
                return false;
        return true;
    }
    for (png_uint_32 y = 0; y < d.height; y += bandRows) {
        const png_uint_32 n = std::min(bandRows, d.height - y);
        if (expired() || !readPngRows(d, rows.data(), n) || !store(y, n, buffer.data()))
            return false;
    }
    return true;
}

}  // namespace

OwnPngRead readPngPicture(const std::string& path, const std::string& libraryName,
                          PictureDeadline* deadline) {
    OwnPngRead result;
    PngDecoder d;
    PngDecoderOwner owner(d);
    d.file = std::fopen(path.c_str(), "rbe");
    unsigned char signature[8];
    if (!d.file || std::fread(signature, 1, 8, d.file) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return result;

    // The library's own look at the header: everything it decides before the
    // pixels is decided by it.
    ImageInfoPtr info(AcquireImageInfo());
    ExceptionPtr exception(AcquireExceptionInfo());
    if (!info || !exception || libraryName.size() >= MaxTextExtent)
        return result;
    SetImageOption(info.get(), "png:exclude-chunk", "tIME");
    SetImageOption(info.get(), "png:chunk-malloc-max",
                   std::to_string(kMaxUnpackedPngChunkBytes).c_str());
    info->ping = MagickTrue;
    CopyMagickString(info->filename, libraryName.c_str(), MaxTextExtent);
    if (deadline)
        deadline->watch(info.get());
    ImagePtr image(ReadImage(info.get(), exception.get()));
    if (deadline && deadline->expired()) {
        result.timedOut = true;
        return result;
    }
    if (!image || exception->severity != UndefinedException ||
        GetNextImageInList(image.get()) != nullptr || std::strcmp(image->magick, "PNG") != 0)
        return result;

    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onPngError, onPngWarning);
    if (!d.png)
        return result;
    d.info = png_create_info_struct(d.png);
    d.end = png_create_info_struct(d.png);
    if (!d.info || !d.end || !startPng(d))
        return result;
    if (image->columns != d.width || image->rows != d.height ||
        image->depth != (d.fileDepth == 16 ? 16u : 8u))
        return result;

    const bool palette = d.colorType == PNG_COLOR_TYPE_PALETTE;
    const bool gray = d.colorType == PNG_COLOR_TYPE_GRAY;
    // Palettes and grey below 16 bits are colour-mapped pictures in the library.
    const bool mapped = palette || (gray && d.fileDepth < 16);
    if (mapped && (image->colormap == nullptr || image->colors == 0))
        return result;

    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColor = nullptr;
    const bool trns = png_get_tRNS(d.png, d.info, &transAlpha, &transCount, &transColor) != 0;
    PixelPacket transparent{};  // the colour that stands for transparency, 16-bit
    if (trns && !palette) {
        // A sample out of range makes the library drop the chunk; left to it.
        const unsigned maxSample = (1u << d.fileDepth) - 1;
        if (transColor->gray > maxSample || transColor->red > maxSample ||
            transColor->green > maxSample || transColor->blue > maxSample)
            return result;
        const unsigned scale = 65535u / maxSample;
        if (gray) {
            transparent.red = transparent.green = transparent.blue =
                static_cast<Quantum>(scale * transColor->gray);
        } else {
            transparent.red = static_cast<Quantum>(scale * transColor->red);
            transparent.green = static_cast<Quantum>(scale * transColor->green);
            transparent.blue = static_cast<Quantum>(scale * transColor->blue);
        }
    }

    std::vector<unsigned char> buffer;
    CountedMemory counted;
    const std::size_t bufferRows = d.passes > 1 ? d.height : std::min(kBandRows, d.height);
    if (!counted.acquire(static_cast<MagickSizeType>(bufferRows) * d.rowBytes))
        return result;
    buffer.resize(bufferRows * d.rowBytes);

    // The pinged picture may already hold a pixel cache without pixels (the
    // library syncs it when it sets a grey colour space or a colour map); a
    // clone at an explicit size gets a fresh one, with the index channel of a
    // colour-mapped picture.
    image->ping = MagickFalse;
    image->storage_class = mapped ? PseudoClass : DirectClass;
    const ImagePtr pinged = std::move(image);
    image.reset(CloneImage(pinged.get(), d.width, d.height, MagickTrue, exception.get()));
    if (!image || GetImagePixelCacheType(image.get()) == PingCache)
        return result;

    bool decoded = false;
    if (mapped) {
        if (trns) {
            if (palette) {
                for (int i = 0; i < transCount && i < static_cast<int>(image->colors); ++i)
                    image->colormap[i].opacity =
                        static_cast<Quantum>(257u * (255u - transAlpha[i]));
            } else {
                for (std::size_t i = 0; i < image->colors; ++i)
                    if (image->colormap[i].red == transparent.red)
                        image->colormap[i].opacity = TransparentOpacity;
            }
        }
        const PixelPacket* colormap = image->colormap;
        const std::size_t colors = image->colors;
        decoded =
            decodeRows(d, buffer, deadline, result.timedOut,
                       [&](png_uint_32 y, png_uint_32 n, const unsigned char* p) {
                           PixelPacket* q =
                               QueueAuthenticPixels(image.get(), 0, y, d.width, n, exception.get());
                           IndexPacket* indexes = GetAuthenticIndexQueue(image.get());
                           if (!q || !indexes)
                               return false;
                           const std::size_t count = static_cast<std::size_t>(n) * d.width;
                           for (std::size_t i = 0; i < count; ++i) {
                               const unsigned index = p[i];
                               // The library reports an index past the map as damage.
                               if (index >= colors)
                                   return false;
                               indexes[i] = static_cast<IndexPacket>(index);
                               q[i].red = colormap[index].red;
                               q[i].green = colormap[index].green;
                               q[i].blue = colormap[index].blue;
                               q[i].opacity = trns ? colormap[index].opacity : OpaqueOpacity;
                           }
                           return SyncAuthenticPixels(image.get(), exception.get()) != MagickFalse;
                       });
    } else {
        QuantumInfoPtr quantum(AcquireQuantumInfo(info.get(), image.get()));
        if (!quantum)
            return result;
        SetQuantumEndian(image.get(), quantum.get(), MSBEndian);
        const QuantumType type = d.colorType == PNG_COLOR_TYPE_GRAY         ? GrayQuantum
                                 : d.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? GrayAlphaQuantum
                                 : d.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? RGBAQuantum
                                                                            : RGBQuantum;
        decoded = decodeRows(
            d, buffer, deadline, result.timedOut,
            [&](png_uint_32 y, png_uint_32 n, const unsigned char* p) {
                PixelPacket* q =
                    QueueAuthenticPixels(image.get(), 0, y, d.width, n, exception.get());
                if (!q)
                    return false;
                ImportQuantumPixels(image.get(), nullptr, quantum.get(), type, p, exception.get());
                if (trns) {
                    const std::size_t count = static_cast<std::size_t>(n) * d.width;
                    for (std::size_t i = 0; i < count; ++i)
                        q[i].opacity = q[i].red == transparent.red &&
                                               q[i].green == transparent.green &&
                                               q[i].blue == transparent.blue
                                           ? TransparentOpacity
                                           : OpaqueOpacity;
                }
                return SyncAuthenticPixels(image.get(), exception.get()) != MagickFalse;
            });
    }
    if (!decoded || !finishPng(d) || exception->severity != UndefinedException)
        return result;
    // After the pixels only text and a time stamp are understood here.
    if ((png_get_valid(d.png, d.end, ~0u) & ~(PNG_INFO_tIME | PNG_INFO_IDAT)) != 0)
        return result;

    if (trns && mapped)
        image->storage_class = DirectClass;
    image->matte =
        d.colorType == PNG_COLOR_TYPE_RGB_ALPHA || d.colorType == PNG_COLOR_TYPE_GRAY_ALPHA || trns
            ? MagickTrue
            : MagickFalse;
    if (image->matte)
        SetImageStorageClass(image.get(), DirectClass);
    if (!setTextAndNotes(image.get(), d))
        return result;

    result.picture.reset(NewMagickWandFromImage(image.get()));
    if (!result.picture)
        return result;
    MagickSetOption(result.picture.get(), "png:exclude-chunk", "tIME");
    // The wand's copy starts a blob of its own; the file's size (which the
    // picture information shows) is the one the library's look noted. Setting
    // the pixels is no change to the picture as read.
    Image* read = GetImageFromMagickWand(result.picture.get());
    DuplicateBlob(read, pinged.get());
    read->taint = MagickFalse;
    return result;
}

}  // namespace rz
