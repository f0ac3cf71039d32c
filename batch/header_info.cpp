/*
 * Reads a picture's width, height and byte count from the first bytes of its file without
 * decoding, for JPEG, GIF, PNG, PSD, BMP, TIFF, WebP, HEIC and AVIF, and turns them into the
 * Chinese info line. readPictureHeader picks a parser from the signature. The simpler formats are
 * read from a fixed 32-byte head, while JPEG, TIFF and the ISO box formats seek through the
 * ByteReader with walks bounded by counts or by strictly forward steps. Every result passes one
 * final check for positive sizes before formatInfoLine, which readHeaderInfo fills, while
 * readLibraryInfo builds the same line from the image library instead.
 */
#include "batch/header_info.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "batch/picture_format.h"
#include "services/magick_handles.h"
#include "services/picture_reading.h"

namespace rz {
namespace {

// Byte-order helpers read through a pointer with no bounds check; callers first fill a fixed array
// through readExact or check `got`, so every index stays inside it.
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Dimensions above INT_MAX are as unusable as zero ones.
int dimension(std::int64_t v) {
    return (v > 0 && v <= INT_MAX) ? static_cast<int>(v) : 0;
}

// Both sides default to 0, which readPictureHeader rejects.
struct Size {
    int width = 0;
    int height = 0;
};

// Walks the JPEG segments from byte 2, skipping the two signature bytes, until a frame header.
// Each segment is 0xFF, a marker and a big-endian length that counts itself but not the marker, so
// the next one starts at pos + 2 + length.
std::optional<Size> jpegSize(ByteReader& source) {
    // Every step moves forward, so a file without a frame header ends the walk
    // at its last byte.
    std::uint64_t pos = 2;
    for (;;) {
        std::array<std::uint8_t, 4> segment{};
        if (!source.readExact(pos, segment) || segment[0] != 0xFF)
            return std::nullopt;
        std::uint8_t marker = segment[1];
        if (marker == 0xFF) {  // fill byte before a marker, allowed by the format
            pos += 1;
            continue;
        }
        std::uint16_t length = be16(&segment[2]);
        // Masking bit 1 lets both 0xC0 and 0xC2 through; other markers, including the other frame
        // types, are skipped as ordinary segments.
        if ((marker & ~2) == 0xC0) {  // baseline or progressive frame header
            std::array<std::uint8_t, 5> frame{};
            if (!source.readExact(pos + 4, frame))
                return std::nullopt;
            // After the length come one precision byte, then the height and the width as
            // big-endian 16-bit values, so frame[1] is the height and frame[3] the width.
            return Size{be16(&frame[3]), be16(&frame[1])};
        }
        // A length below 2 would let pos stand still or land inside the header; rejecting it keeps
        // every step at least 4 bytes.
        if (length < 2)
            return std::nullopt;
        pos += 2 + length;
    }
}

// Reads the size from the first image directory, in the byte order the signature gave. Header
// bytes 4 to 7 give the directory offset, the directory starts with a 16-bit entry count, and each
// 12-byte entry holds tag and type, with the value at byte 8.
std::optional<Size> tiffSize(ByteReader& source, bool bigEndian) {
    auto u16 = [bigEndian](const std::uint8_t* p) { return bigEndian ? be16(p) : le16(p); };
    auto u32 = [bigEndian](const std::uint8_t* p) { return bigEndian ? be32(p) : le32(p); };
    std::array<std::uint8_t, 8> header{};
    if (!source.readExact(0, header))
        return std::nullopt;
    std::uint64_t directory = u32(&header[4]);
    std::array<std::uint8_t, 2> countBytes{};
    if (!source.readExact(directory, countBytes))
        return std::nullopt;
    unsigned count = u16(countBytes.data());
    std::int64_t width = 0, height = 0;
    bool sawWidth = false, sawHeight = false;
    // Only the first directory is read, so a directory chain pointing at itself
    // is never followed; the entry count bounds the walk.
    for (unsigned i = 0; i < count && !(sawWidth && sawHeight); ++i) {
        std::array<std::uint8_t, 12> entry{};
        // An unreadable entry ends the walk with whatever was found; a side never seen stays 0,
        // dimension keeps it 0, and readPictureHeader then rejects the file.
        if (!source.readExact(directory + 2 + 12ull * i, entry))
            break;
        unsigned tag = u16(&entry[0]);
        unsigned type = u16(&entry[2]);
        // A LONG value read as its first 16-bit word would be the high half in
        // big-endian files (0 for any real picture), so the type is honoured.
        std::int64_t value = type == 4 ? u32(&entry[8]) : u16(&entry[8]);
        // Tag 256 is taken as the width and 257 as the height; the loop ends as soon as both are
        // seen.
        if (tag == 256) {
            width = value;
            sawWidth = true;
        } else if (tag == 257) {
            height = value;
            sawHeight = true;
        }
    }
    return Size{dimension(width), dimension(height)};
}

// Needs the first 30 bytes and picks the size layout by the chunk name at offset 12. Example for
// VP8X: a 24-bit field holding 0x27F gives 639 + 1 = 640.
std::optional<Size> webpSize(ByteReader& source) {
    std::array<std::uint8_t, 32> h{};
    if (source.readAt(0, h) < 30)
        return std::nullopt;
    auto chunk = [&](const char* name) { return std::equal(name, name + 4, h.begin() + 12); };
    if (chunk("VP8X"))  // canvas size, 24 bits each, minus one
        return Size{static_cast<int>((le32(&h[24]) & 0xFFFFFF) + 1),
                    static_cast<int>((le32(&h[27]) & 0xFFFFFF) + 1)};
    if (chunk("VP8L")) {  // 14 bits each, minus one, after the signature byte
        const std::uint32_t bits = le32(&h[21]);
        return Size{static_cast<int>((bits & 0x3FFF) + 1),
                    static_cast<int>(((bits >> 14) & 0x3FFF) + 1)};
    }
    // This layout adds no one; the top two bits of each 16-bit field are masked away.
    if (chunk("VP8 "))  // after the frame tag and the start code, 14 bits each
        return Size{le16(&h[26]) & 0x3FFF, le16(&h[28]) & 0x3FFF};
    return std::nullopt;
}

// An ISO media box: where its content starts and where it ends.
struct Box {
    std::uint64_t content = 0;
    std::uint64_t end = 0;
    std::array<std::uint8_t, 4> type{};
};

// Reads the box header at `at` and checks that the whole box lies before `limit`. The first four
// bytes are a big-endian size that counts the header itself. Example: size 24 at offset 100 gives
// content 108 and end 124.
std::optional<Box> boxAt(ByteReader& source, std::uint64_t at, std::uint64_t limit) {
    std::array<std::uint8_t, 16> h{};
    if (at + 8 > limit || !source.readExact(at, std::span(h).first(8)))
        return std::nullopt;
    Box box;
    std::copy(h.begin() + 4, h.begin() + 8, box.type.begin());
    std::uint64_t size = be32(h.data());
    box.content = at + 8;
    if (size == 1) {  // a 64-bit size follows the type
        if (!source.readExact(at + 8, std::span(h).subspan(8, 8)))
            return std::nullopt;
        size = static_cast<std::uint64_t>(be32(&h[8])) << 32 | be32(&h[12]);
        box.content = at + 16;
    } else if (size == 0) {  // up to the end of what holds it
        size = limit - at;
    }
    // A size smaller than its own header or reaching past the container is refused; every accepted
    // box is at least 8 bytes, so end always lies beyond at, which keeps findBox moving forward.
    if (size < box.content - at || size > limit - at)
        return std::nullopt;
    box.end = at + size;
    return box;
}

// The first box of `type` among those from `from` to `limit`; a bounded walk
// that always moves forward.
std::optional<Box> findBox(ByteReader& source, std::uint64_t from, std::uint64_t limit,
                           const char* type) {
    // At most 256 sibling boxes are examined before giving up.
    for (int i = 0; i < 256; ++i) {
        const std::optional<Box> box = boxAt(source, from, limit);
        if (!box)
            return std::nullopt;
        if (std::equal(type, type + 4, box->type.begin()))
            return box;
        from = box->end;
    }
    return std::nullopt;
}

// HEIF and AVIF keep the size of each item (the picture, its tiles, its
// thumbnail) in property boxes; the primary item's properties say the size
// shown: its "ispe", cut to its clean aperture, turned by its rotation.
std::optional<Size> heifSize(ByteReader& source) {
    const std::uint64_t length = source.length();
    const std::optional<Box> meta = findBox(source, 0, length, "meta");
    if (!meta)
        return std::nullopt;
    const std::uint64_t children = meta->content + 4;  // after version and flags
    const std::optional<Box> pitm = findBox(source, children, meta->end, "pitm");
    const std::optional<Box> iprp = findBox(source, children, meta->end, "iprp");
    if (!pitm || !iprp)
        return std::nullopt;
    std::array<std::uint8_t, 8> b{};
    if (!source.readExact(pitm->content, std::span(b).first(6)))
        return std::nullopt;
    // pitm is a full box too: byte 0 is its version, and version 0 stores the primary item id in
    // 16 bits after the 4-byte header, other versions in 32.
    const std::uint32_t primary = b[0] == 0 ? be16(&b[4]) : be32(&b[4]);
    const std::optional<Box> ipco = findBox(source, iprp->content, iprp->end, "ipco");
    const std::optional<Box> ipma = findBox(source, iprp->content, iprp->end, "ipma");
    // ipma starts with version and flags, then a 32-bit entry count; all eight bytes land in b.
    if (!ipco || !ipma || !source.readExact(ipma->content, b))
        return std::nullopt;

    // The property indexes (from 1) associated with the primary item.
    const bool version0 = b[0] == 0;
    // Flag bit 0 makes each association two bytes with a 15-bit property index instead of one byte
    // with a 7-bit index; the top bit is masked off in both.
    const bool wide = (b[3] & 1) != 0;
    const std::uint32_t entries = be32(&b[4]);
    std::vector<unsigned> indexes;
    std::uint64_t at = ipma->content + 8;
    // Entries are read in order until the primary item's associations are collected, capped at
    // 4096. Each entry is an item id (2 bytes in version 0, else 4), a count byte, then that many
    // associations.
    for (std::uint32_t e = 0; e < entries && e < 4096 && indexes.empty(); ++e) {
        std::array<std::uint8_t, 5> head{};
        const std::size_t idBytes = version0 ? 2 : 4;
        // The id and count byte must lie inside ipma before they are read.
        if (at + idBytes + 1 > ipma->end ||
            !source.readExact(at, std::span(head).first(idBytes + 1)))
            return std::nullopt;
        const std::uint32_t item = version0 ? be16(head.data()) : be32(head.data());
        const unsigned count = head[idBytes];
        at += idBytes + 1;
        for (unsigned a = 0; a < count; ++a) {
            std::array<std::uint8_t, 2> v{};
            if (!source.readExact(at, std::span(v).first(wide ? 2 : 1)))
                return std::nullopt;
            // Associations of other items are still stepped over so `at` stays on entry
            // boundaries.
            if (item == primary)
                indexes.push_back(wide ? (be16(v.data()) & 0x7FFF) : (v[0] & 0x7F));
            at += wide ? 2 : 1;
        }
    }

    std::optional<Size> stored;
    std::optional<Size> clean;
    bool quarterTurn = false;
    at = ipco->content;
    // Properties are numbered from 1 in storage order, so every box is walked to keep the count,
    // but only those the primary item lists are read. The walk stops at 1024 boxes or at the first
    // bad one.
    for (unsigned index = 1; index <= 1024; ++index) {
        const std::optional<Box> box = boxAt(source, at, ipco->end);
        if (!box)
            break;
        at = box->end;
        if (std::find(indexes.begin(), indexes.end(), index) == indexes.end())
            continue;
        std::array<std::uint8_t, 16> p{};
        auto is = [&](const char* type) { return std::equal(type, type + 4, box->type.begin()); };
        // ispe holds version and flags, then a 32-bit width and height.
        if (is("ispe") && source.readExact(box->content, std::span(p).first(12))) {
            stored = Size{dimension(be32(&p[4])), dimension(be32(&p[8]))};
        } else if (is("clap") && source.readExact(box->content, p)) {
            // clap stores width and height as fractions, numerator then denominator; a zero
            // denominator leaves the clean size unset. Example: 3840 over 2 gives a width of 1920.
            const std::uint32_t wd = be32(&p[4]), hd = be32(&p[12]);
            if (wd != 0 && hd != 0)
                clean = Size{dimension(be32(&p[0]) / wd), dimension(be32(&p[8]) / hd)};
        } else if (is("irot") && source.readExact(box->content, std::span(p).first(1))) {
            // Only the low bit of irot is used: an odd number of quarter turns swaps the sides.
            quarterTurn = (p[0] & 1) != 0;
        }
    }
    if (!stored)
        return std::nullopt;
    Size size = *stored;
    // The clean aperture replaces the stored size only when both its sides are positive and no
    // larger than the stored ones; the rotation is applied after this crop.
    if (clean && clean->width > 0 && clean->height > 0 && clean->width <= size.width &&
        clean->height <= size.height)
        size = *clean;
    if (quarterTurn)
        std::swap(size.width, size.height);
    return size;
}

// Prints one number with a printf pattern into a 32-byte buffer that snprintf never overruns.
std::string formatAmount(const char* pattern, double amount) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, amount);
    return buf;
}

}  // namespace

// Identifies the format from up to 32 leading bytes and dispatches to a size reader. `got` may be
// shorter than the head, so each fixed-offset case checks it first; unread head bytes stay zero.
// The byte count defaults to the source length.
std::optional<HeaderInfo> readPictureHeader(ByteReader& source) {
    std::array<std::uint8_t, 32> head{};
    std::size_t got = source.readAt(0, head);
    const std::uint8_t* h = head.data();
    HeaderInfo info;
    std::optional<Size> size;
    std::int64_t bytes = static_cast<std::int64_t>(source.length());
    switch (matchMagic(std::span(h, got))) {
        case Magic::Jpeg:
            info.formatCode = kFormatJpeg;
            size = jpegSize(source);
            break;
        case Magic::Gif:
            info.formatCode = kFormatGif;
            if (got >= 10)
                size = Size{le16(h + 6), le16(h + 8)};
            break;
        case Magic::Png:
            info.formatCode = kFormatPng;
            if (got >= 24)
                size = Size{dimension(be32(h + 16)), dimension(be32(h + 20))};
            break;
        case Magic::Psd:
            info.formatCode = kFormatPsd;
            if (got >= 22)
                size = Size{dimension(be32(h + 18)), dimension(be32(h + 14))};
            break;
        case Magic::Bmp: {
            info.formatCode = kFormatBmp;
            if (got < 26)
                break;
            // Width and height are read as signed 32-bit values and made positive, since a
            // negative height marks rows stored top to bottom.
            std::int64_t w = std::llabs(static_cast<std::int32_t>(le32(h + 18)));
            std::int64_t ht = std::llabs(static_cast<std::int32_t>(le32(h + 22)));
            // Sizes this large only come from the old OS/2 header, whose 16-bit
            // width and height sit where the newer header keeps its 32-bit width.
            if (w > 100000 || ht > 100000) {
                w = le16(h + 18);
                ht = le16(h + 20);
            }
            size = Size{dimension(w), dimension(ht)};
            // For BMP the byte count is the header's own file-size field at byte 2, not the source
            // length.
            bytes = le32(h + 2);
            break;
        }
        case Magic::TiffLittle:
        case Magic::TiffBig:
            info.formatCode = kFormatTiff;
            // The signature is matched again only to learn the byte order.
            size = tiffSize(source, matchMagic(std::span(h, got)) == Magic::TiffBig);
            break;
        case Magic::None:
            // Without a classic signature the modern formats are sniffed; anything else ends with
            // nullopt.
            info.formatCode = sniffModernFormat(source);
            if (info.formatCode == kFormatWebp)
                size = webpSize(source);
            else if (info.formatCode == kFormatHeic || info.formatCode == kFormatAvif)
                size = heifSize(source);
            else
                return std::nullopt;
            break;
    }
    // One check covers every format: no size, a zero side, or a non-positive byte count all give
    // nullopt.
    if (!size || size->width <= 0 || size->height <= 0 || bytes <= 0)
        return std::nullopt;
    info.width = size->width;
    info.height = size->height;
    info.size = bytes;
    return info;
}

// nullopt when the file cannot be opened; otherwise the same as reading the opened source.
std::optional<HeaderInfo> readPictureHeader(const std::string& path) {
    auto file = FileByteReader::open(path);
    if (!file)
        return std::nullopt;
    return readPictureHeader(*file);
}

// Example: 1536 bytes gives "1.5 KB", 1048575 bytes still stays in KB as "1024.0 KB", and 2097152
// gives "2.0 MB".
std::string formatInfoLine(int width, int height, const std::string& typeName, std::int64_t size) {
    std::string line = "尺寸: " + std::to_string(width) + " x " + std::to_string(height) +
                       ", 类型: " + typeName + " 图片, 大小: ";
    if (size < 1024) {
        line += std::to_string(size) + " 字节";
    } else if (size <= 0xFFFFF) {
        line += formatAmount("%0.1f KB", static_cast<double>(size) / 1024);
    } else {
        line += formatAmount("%0.1f MB", static_cast<double>(size) / 1024 / 1024);
    }
    return line;
}

// On failure `line` keeps its previous content.
bool readHeaderInfo(const std::string& path, std::string& line) {
    auto info = readPictureHeader(path);
    if (!info)
        return false;
    line = formatInfoLine(info->width, info->height, std::string(formatName(info->formatCode)),
                          info->size);
    return true;
}

// Builds the line from the library's own format name, width, height and length rather than from
// the header.
std::string readLibraryInfo(const std::string& path) {
    MagickWandPtr wand = openPicture(path);
    if (!wand)
        return "注意: 这不是一个有效的图片";
    MagickTextPtr format(MagickGetImageFormat(wand.get()));
    std::string type = format ? format.get() : "";
    // PSD and TIFF can hold several images; resetting the iterator points the wand back at the
    // first before its size is read.
    if (type == "PSD" || type == "TIFF")
        MagickResetIterator(wand.get());
    MagickSizeType length = 0;
    MagickGetImageLength(wand.get(), &length);
    return formatInfoLine(static_cast<int>(MagickGetImageWidth(wand.get())),
                          static_cast<int>(MagickGetImageHeight(wand.get())), type,
                          static_cast<std::int64_t>(length));
}

}  // namespace rz
