#include "batch/picture_format.h"

#include <array>
#include <cstdio>
#include <optional>

#include "services/ascii_text.h"
#include "services/user_channel.h"

namespace rz {
namespace {

constexpr std::uint8_t kExtensionIntroducer = '!';
constexpr std::uint8_t kImageSeparator = ',';
constexpr std::uint8_t kTrailer = ';';

// Size of a GIF colour table announced by a packed field, 0 when there is none.
std::uint64_t colourTableBytes(std::uint8_t packed) {
    if ((packed & 0x80) == 0)
        return 0;
    return 3u * (1u << ((packed & 7) + 1));
}

// Skips data sub-blocks (length byte, data) up to the zero-length terminator.
// False when the source ends first.
bool skipSubBlocks(ByteReader& source, std::uint64_t& pos) {
    for (;;) {
        auto length = source.byteAt(pos++);
        if (!length)
            return false;
        if (*length == 0)
            return true;
        pos += *length;
    }
}

int walkGif(ByteReader& source) {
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
                    continue;
                case 0xFF:  // application: 11-byte identifier with its size byte
                    pos += 12;
                    break;
                default:
                    // Comments and extensions we do not know are plain sub-blocks;
                    // decoders skip unknown ones, so must we.
                    break;
            }
            if (!skipSubBlocks(source, pos))
                return kFormatUnrecognised;
        } else if (*introducer == kImageSeparator) {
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
        default:
            return "";
    }
}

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

int sniffPictureFormat(ByteReader& source) {
    std::array<std::uint8_t, 15> head{};
    std::size_t got = source.readAt(0, head);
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
            if (got >= 6 && head[3] == '8' && head[4] == '7' && head[5] == 'a')
                return kFormatGif;
            return walkGif(source);
        case Magic::None:
            break;
    }
    return kFormatUnrecognised;
}

int sniffPictureFormat(const std::string& path) {
    auto file = FileByteReader::open(path);
    if (!file)
        return kFormatCannotOpen;
    return sniffPictureFormat(*file);
}

int formatFromExtension(std::string_view path) {
    std::string_view name = fileNameOf(path);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return 0;
    std::string_view ext = name.substr(dot + 1);
    struct Entry {
        std::string_view ext;
        int code;
    };
    static constexpr std::array<Entry, 9> kTable{{
        {"jpg", kFormatJpeg},
        {"jpeg", kFormatJpeg},
        {"jfif", kFormatJpeg},
        {"png", kFormatPng},
        {"gif", kFormatGif},
        {"bmp", kFormatBmp},
        {"psd", kFormatPsd},
        {"tif", kFormatTiff},
        {"tiff", kFormatTiff},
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
    if (extensionFirst) {
        if (int code = formatFromExtension(path); code > 0)
            return code;
    }
    int code = sniffPictureFormat(path);
    if (code > 0)
        return code;
    if (code == kFormatCannotOpen) {
        logInfo(fill("图片读取失败:\r\n%s", path));
    } else if (code == kFormatAnimatedGif) {
        logInfo(fill("不支持gif动画图片:\r\n%s", path));
    } else if (purpose == ClassifyPurpose::AddToList) {
        logInfo(fill("无法识别的图片:\r\n%s", path));
    }
    return code;
}

}  // namespace rz
