/*
 * Works out what a picture file is from its bytes, or from its extension when allowed, and turns
 * refusals into log lines. classifyPictureFile is the entry point: it may try formatFromExtension
 * and then sniffPictureFormat. That function matches a two-byte signature with matchMagic, walks a
 * GIF with walkGif to tell one frame from several, and otherwise falls back to sniffModernFormat
 * for RIFF and ISO media files. Positive results are format codes, and zero and negative ones are
 * failures. For an unrecognised file added to the list, unsupportedFormatName looks for a format
 * the program does not take, so the log can name it.
 */
#include "batch/picture_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "services/ascii_text.h"
#include "services/user_channel.h"

namespace rz {
namespace {

// Block introducers of the GIF stream that walkGif tells apart.
constexpr std::uint8_t kExtensionIntroducer = '!';
constexpr std::uint8_t kImageSeparator = ',';
constexpr std::uint8_t kTrailer = ';';

// Size of a GIF colour table announced by a packed field, 0 when there is none.
std::uint64_t colourTableBytes(std::uint8_t packed) {
    // Bit 7 flags a table, and the low three bits N give 2^(N+1) entries of 3 bytes each, so a
    // packed value of 0xF7 gives 3 × 256 = 768 bytes.
    if ((packed & 0x80) == 0)
        return 0;
    return 3u * (1u << ((packed & 7) + 1));
}

// Skips data sub-blocks (length byte, data) up to the zero-length terminator.
// False when the source ends first.
bool skipSubBlocks(ByteReader& source, std::uint64_t& pos) {
    for (;;) {
        // Every byte is read through byteAt, so a position past the end ends the walk with false
        // instead of reading outside the source.
        auto length = source.byteAt(pos++);
        if (!length)
            return false;
        if (*length == 0)
            return true;
        pos += *length;
    }
}

int walkGif(ByteReader& source) {
    // The logical screen's packed field is at offset 10. The 6-byte signature and the 7-byte
    // screen descriptor put the first block at 13, after any global colour table.
    auto screenPacked = source.byteAt(10);
    if (!screenPacked)
        return kFormatUnrecognised;
    std::uint64_t pos = 13 + colourTableBytes(*screenPacked);
    bool sawImage = false;
    for (;;) {
        auto introducer = source.byteAt(pos++);
        if (!introducer)
            return kFormatUnrecognised;
        if (*introducer == kExtensionIntroducer) {
            auto label = source.byteAt(pos++);
            if (!label)
                return kFormatUnrecognised;
            switch (*label) {
                case 0x01:  // plain text: 12-byte header with its size byte
                    pos += 13;
                    break;
                case 0xF9:  // graphic control: size, 4 bytes, terminator
                    pos += 6;
                    // continue skips the sub-block walk below, because the six bytes already
                    // include this block's terminator.
                    continue;
                case 0xFF:  // application: 11-byte identifier with its size byte
                    pos += 12;
                    break;
                default:
                    // Comments and extensions we do not know are plain sub-blocks;
                    // decoders skip unknown ones, so must we.
                    break;
            }
            // Plain text, application and unknown extensions all end in sub-blocks, which are
            // skipped here.
            if (!skipSubBlocks(source, pos))
                return kFormatUnrecognised;
        } else if (*introducer == kImageSeparator) {
            // A second image descriptor is enough to call the file animated, and the rest of the
            // file is never read.
            if (sawImage)
                return kFormatAnimatedGif;
            pos += 8;  // left, top, width, height
            auto packed = source.byteAt(pos++);
            if (!packed)
                return kFormatUnrecognised;
            pos += colourTableBytes(*packed) + 1;  // + LZW minimum code size
            if (!skipSubBlocks(source, pos))
                return kFormatUnrecognised;
            sawImage = true;
        } else if (*introducer == kTrailer) {
            return kFormatGif;
        } else {
            return kFormatUnrecognised;
        }
    }
}

std::string_view fileNameOf(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() &&
           std::equal(text.begin(), text.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool textAt(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
    return at <= bytes.size() && startsWith(bytes.subspan(at), text);
}

// Only the first "%s" is replaced, and the path is inserted as it is, so a '%' in a path is never
// taken as a format field.
std::string fill(const char* format, const std::string& path) {
    std::string text = format;
    text.replace(text.find("%s"), 2, path);
    return text;
}

}  // namespace

std::string_view formatName(int formatCode) {
    switch (formatCode) {
        case kFormatJpeg:
            return "JPEG";
        case kFormatPng:
            return "PNG";
        case kFormatGif:
            return "GIF";
        case kFormatBmp:
            return "BMP";
        case kFormatPsd:
            return "PSD";
        case kFormatTiff:
            return "TIFF";
        case kFormatWebp:
            return "WEBP";
        case kFormatHeic:
            return "HEIC";
        case kFormatAvif:
            return "AVIF";
        default:
            return "";
    }
}

// Only the first two bytes are compared, in table order, and fewer than two bytes gives None.
Magic matchMagic(std::span<const std::uint8_t> firstBytes) {
    if (firstBytes.size() < 2)
        return Magic::None;
    struct Entry {
        std::uint8_t first, second;
        Magic magic;
    };
    static constexpr std::array<Entry, 7> kTable{{
        {'B', 'M', Magic::Bmp},
        {0xFF, 0xD8, Magic::Jpeg},
        {'G', 'I', Magic::Gif},
        {0x89, 0x50, Magic::Png},
        {'I', 'I', Magic::TiffLittle},
        {'M', 'M', Magic::TiffBig},
        {'8', 'B', Magic::Psd},
    }};
    for (const auto& e : kTable)
        if (firstBytes[0] == e.first && firstBytes[1] == e.second)
            return e.magic;
    return Magic::None;
}

int sniffModernFormat(ByteReader& source) {
    std::array<std::uint8_t, 64> head{};
    // readAt returns how many bytes it got. A file shorter than 64 bytes therefore gives a shorter
    // span, and every later test checks against that length.
    const std::span<const std::uint8_t> h(head.data(), source.readAt(0, head));
    // A RIFF file has its form type at offset 8 and the first chunk's tag at 12. The VP8X flag
    // byte follows that chunk's 8-byte header, at 20.
    if (startsWith(h, "RIFF") && textAt(h, 8, "WEBP")) {
        // The extended header's flags tell an animation (bit 1).
        if (textAt(h, 12, "VP8X"))
            return h.size() > 20 && (h[20] & 0x02) != 0 ? kFormatAnimation : kFormatWebp;
        // A RIFF WEBP whose first chunk is none of the three known tags returns 0 at once, without
        // any ISO brand test.
        return textAt(h, 12, "VP8 ") || textAt(h, 12, "VP8L") ? kFormatWebp : 0;
    }
    // An ISO media file starts with a box whose size is at 0 and whose type is at 4. Sixteen bytes
    // reach past the major brand and the minor version.
    if (h.size() < 16 || !textAt(h, 4, "ftyp"))
        return 0;
    // The file-type box: a major brand, a version, then compatible brands.
    const std::size_t boxEnd = std::min<std::size_t>(be32(h.data()), h.size());
    auto major = [&](std::string_view brand) { return textAt(h, 8, brand); };
    // Compatible brands are scanned only up to the box size, clamped to the bytes read: a 32-byte
    // box has brands at 16, 20, 24 and 28.
    auto any = [&](std::string_view brand) {
        if (major(brand))
            return true;
        for (std::size_t at = 16; at + 4 <= boxEnd; at += 4)
            if (textAt(h, at, brand))
                return true;
        return false;
    };
    // Sequence brands count only as the major brand, and they win over the still-picture brands
    // tested after them.
    if (major("avis") || major("msf1") || major("hevc") || major("hevx"))
        return kFormatAnimation;
    // AVIF is tested before the HEIF brands, so a file listing both avif and mif1 is taken as
    // AVIF.
    if (any("avif"))
        return kFormatAvif;
    for (std::string_view brand : {"heic", "heix", "heim", "heis", "mif1", "mif2"})
        if (any(brand))
            return kFormatHeic;
    return 0;
}

std::string_view unsupportedFormatName(ByteReader& source, std::string_view path) {
    std::array<std::uint8_t, 64> head{};
    // These first 64 bytes feed every test below except the TGA footer and the longer SVG search.
    const std::span<const std::uint8_t> h(head.data(), source.readAt(0, head));
    struct Signature {
        std::size_t at;
        std::string_view bytes;
        std::string_view name;
    };
    using namespace std::string_view_literals;
    static constexpr std::array<Signature, 14> kSignatures{{
        {0, "\0\0\1\0"sv, "ICO"},
        {0, "\0\0\2\0"sv, "CUR"},
        {0, "\0\0\0\x0CjP  "sv, "JPEG 2000"},
        {0, "\xFF\x4F\xFF\x51"sv, "JPEG 2000"},
        {0, "\0\0\0\x0CJXL "sv, "JPEG XL"},
        {0, "\xFF\x0A"sv, "JPEG XL"},
        {0, "%PDF"sv, "PDF"},
        {0, "%!PS"sv, "PostScript"},
        {0, "DDS "sv, "DDS"},
        {0, "\x76\x2F\x31\x01"sv, "OpenEXR"},
        {0, "gimp xcf"sv, "XCF"},
        {0, "#?RADIANCE"sv, "HDR"},
        {0, "qoif"sv, "QOI"},
        {0, "FORM"sv, "IFF"},
    }};
    // TGA has no signature at its start: its newer files end in one, the older
    // ones are known by their name and a header that makes sense. Tested first:
    // its header can begin like an icon's.
    const std::uint64_t length = source.length();
    std::array<std::uint8_t, 18> footer{};
    // The footer is read only from files of at least 44 bytes, and readExact must fill all 18
    // bytes.
    if (length >= 44 && source.readExact(length - footer.size(), footer) &&
        startsWith(footer, "TRUEVISION-XFILE."))
        return "TGA";
    const auto dot = path.rfind('.');
    // An old TGA needs both a .tga extension (any case) and an 18-byte header whose byte 1 is at
    // most 1, byte 2 is one of six values and byte 16 is one of five values.
    if (dot != std::string_view::npos && equalsIgnoringAsciiCase(path.substr(dot + 1), "tga") &&
        h.size() >= 18 && h[1] <= 1 &&
        (h[2] == 1 || h[2] == 2 || h[2] == 3 || h[2] == 9 || h[2] == 10 || h[2] == 11) &&
        (h[16] == 8 || h[16] == 15 || h[16] == 16 || h[16] == 24 || h[16] == 32))
        return "TGA";
    // Fixed signatures are tested in table order, and the first match names the format.
    for (const Signature& sig : kSignatures)
        if (textAt(h, sig.at, sig.bytes))
            return sig.name;
    // Vector pictures are text: an SVG root element near the start.
    const std::string_view text(reinterpret_cast<const char*>(h.data()), h.size());
    // An XML declaration alone is not enough: the first 1024 bytes are read again from the start
    // and must contain "<svg".
    if (text.starts_with("<svg") || (text.starts_with("<?xml") && source.length() > 0 && [&] {
            std::array<std::uint8_t, 1024> more{};
            const std::size_t got = source.readAt(0, more);
            return std::string_view(reinterpret_cast<const char*>(more.data()), got).find("<svg") !=
                   std::string_view::npos;
        }()))
        return "SVG";
    // PCX: manufacturer 10, a known version, run-length encoding, a bit depth.
    if (h.size() >= 4 && h[0] == 0x0A && h[1] <= 5 && h[2] == 1 &&
        (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8))
        return "PCX";
    // Netpbm: "P1" to "P7" and a blank.
    if (h.size() >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '7' &&
        (h[2] == ' ' || h[2] == '\n' || h[2] == '\r' || h[2] == '\t'))
        return "PNM";
    // Empty when nothing matched, which classifyPictureFile logs as an unrecognised picture.
    return {};
}

int sniffPictureFormat(ByteReader& source) {
    std::array<std::uint8_t, 15> head{};
    std::size_t got = source.readAt(0, head);
    // matchMagic looks at two of the bytes read. A short or empty file gives Magic::None and goes
    // on to the modern-format test.
    switch (matchMagic(std::span(head.data(), got))) {
        case Magic::Jpeg:
            return kFormatJpeg;
        case Magic::Png:
            return kFormatPng;
        case Magic::Bmp:
            return kFormatBmp;
        case Magic::Psd:
            return kFormatPsd;
        case Magic::TiffLittle:
        case Magic::TiffBig:
            return kFormatTiff;
        case Magic::Gif:
            // GIF87a has no animation extension, but two pictures in one file
            // still play as one for most viewers: it is walked too.
            return walkGif(source);
        case Magic::None:
            break;
    }
    // A zero from sniffModernFormat means none of its formats, so only a format code or
    // kFormatAnimation is returned here.
    if (const int code = sniffModernFormat(source))
        return code;
    return kFormatUnrecognised;
}

int sniffPictureFormat(const std::string& path) {
    auto file = FileByteReader::open(path);
    // An open failure gives kFormatCannotOpen, which is the same value 0 that formatFromExtension
    // uses for an unknown extension.
    if (!file)
        return kFormatCannotOpen;
    return sniffPictureFormat(*file);
}

int formatFromExtension(std::string_view path) {
    // Only the name part is searched, so a dot in a folder is ignored. "a.b/c" gives 0, "x.JPG"
    // gives kFormatJpeg, and "x." has an empty extension that matches nothing.
    std::string_view name = fileNameOf(path);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return 0;
    std::string_view ext = name.substr(dot + 1);
    struct Entry {
        std::string_view ext;
        int code;
    };
    static constexpr std::array<Entry, 13> kTable{{
        {"jpg", kFormatJpeg},
        {"jpeg", kFormatJpeg},
        {"jfif", kFormatJpeg},
        {"png", kFormatPng},
        {"gif", kFormatGif},
        {"bmp", kFormatBmp},
        {"psd", kFormatPsd},
        {"tif", kFormatTiff},
        {"tiff", kFormatTiff},
        {"webp", kFormatWebp},
        {"heic", kFormatHeic},
        {"heif", kFormatHeic},
        {"avif", kFormatAvif},
    }};
    for (const auto& e : kTable)
        if (equalsIgnoringAsciiCase(ext, e.ext))
            return e.code;
    return 0;
}

int classifyPictureFile(const std::string& path, bool parseFileFormat, ClassifyPurpose purpose) {
    // The extension is tried only when the user switched content parsing off; the
    // icon redraw of the whole list always tries it first, to stay quick.
    bool extensionFirst = purpose == ClassifyPurpose::RedrawIcons || !parseFileFormat;
    // A known extension is trusted without opening the file, so a misnamed animation passes. An
    // unknown or missing extension still falls through to the content test.
    if (extensionFirst) {
        if (int code = formatFromExtension(path); code > 0)
            return code;
    }
    int code = sniffPictureFormat(path);
    if (code > 0)
        return code;
    // Open failures and animations are logged for every purpose. An unrecognised file is logged
    // only while adding to the list, and then with a format name when one is found.
    if (code == kFormatCannotOpen) {
        logInfo(fill("图片读取失败:\r\n%s", path));
    } else if (code == kFormatAnimatedGif) {
        logInfo(fill("不支持gif动画图片:\r\n%s", path));
    } else if (code == kFormatAnimation) {
        logInfo(fill("不支持动画图片:\r\n%s", path));
    } else if (purpose == ClassifyPurpose::AddToList) {
        // The file is opened again for the unsupported-format search. If that open fails, the
        // plain unrecognised text is logged.
        auto file = FileByteReader::open(path);
        const std::string_view name = file ? unsupportedFormatName(*file, path) : "";
        if (name.empty()) {
            logInfo(fill("无法识别的图片:\r\n%s", path));
        } else {
            logInfo("不支持" + std::string(name) + "格式的图片:\r\n" + path);
        }
    }
    // The failure code itself is returned, so callers can tell an animation from an unreadable
    // file.
    return code;
}

}  // namespace rz
