#include "services/picture_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <magick/MagickCore.h>
#include <zlib.h>

namespace rz {
namespace {

using Kind = PictureHeaderFacts::Kind;

// Byte access to a file through a block cache: walking the segments of a JPEG
// costs one system call per block, not per segment.
class HeaderFile {
public:
    explicit HeaderFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        struct stat st {};
        // A pipe or a device is no picture; its read could block or never end.
        if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~HeaderFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeaderFile(const HeaderFile&) = delete;
    HeaderFile& operator=(const HeaderFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // All `n` bytes at `offset` into `out`, or false.
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t at = offset + i;
            if (at < start_ || at >= start_ + block_.size()) {
                start_ = at;
                block_.resize(kBlock);
                ssize_t got = pread(fd_, block_.data(), kBlock, static_cast<off_t>(at));
                block_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
                if (block_.empty())
                    return false;
            }
            out[i] = block_[at - start_];
        }
        return true;
    }

private:
    static constexpr std::size_t kBlock = 65536;
    int fd_;
    std::vector<std::uint8_t> block_;
    std::uint64_t start_ = 0;
};

std::uint32_t be16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] << 8 | p[1]);
}
std::uint32_t le16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | p[1] << 8);
}
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

std::uint64_t divideUp(std::uint64_t a, std::uint64_t b) {
    return b == 0 ? 0 : (a + b - 1) / b;
}

bool isFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments up to the first scan: the frame header (size, components,
// sampling) and the count of metadata segments.
void readJpeg(HeaderFile& file, PictureHeaderFacts& facts) {
    std::uint64_t pos = 2;
    for (;;) {
        std::array<std::uint8_t, 4> segment{};
        if (!file.read(pos, segment.data(), 2) || segment[0] != 0xFF)
            return;
        const std::uint8_t marker = segment[1];
        if (marker == 0xFF) {  // fill byte
            pos += 1;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;  // segments without a length
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || !file.read(pos + 2, segment.data() + 2, 2))
            return;
        const std::uint32_t length = be16(&segment[2]);
        if (length < 2)
            return;
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
            ++facts.metadataSegments;
        if (isFrameHeader(marker) && facts.width == 0) {
            std::array<std::uint8_t, 6> frame{};
            if (!file.read(pos + 4, frame.data(), frame.size()))
                return;
            facts.height = be16(&frame[1]);
            facts.width = be16(&frame[3]);
            const unsigned components = frame[5];
            facts.progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            std::vector<std::array<std::uint8_t, 3>> sampling(components);
            unsigned maxH = 1, maxV = 1;
            for (unsigned c = 0; c < components; ++c) {
                if (!file.read(pos + 10 + 3ull * c, sampling[c].data(), 3))
                    return;
                maxH = std::max(maxH, static_cast<unsigned>(sampling[c][1] >> 4));
                maxV = std::max(maxV, static_cast<unsigned>(sampling[c][1] & 15));
            }
            if (facts.progressive) {
                // Every coefficient of every block of every component is kept
                // until the last scan: 64 of 2 bytes a block.
                for (const auto& c : sampling) {
                    const unsigned h = std::max(1u, static_cast<unsigned>(c[1] >> 4));
                    const unsigned v = std::max(1u, static_cast<unsigned>(c[1] & 15));
                    facts.decoderBytes += divideUp(facts.width * h, 8ull * maxH) *
                                          divideUp(facts.height * v, 8ull * maxV) * 128;
                }
            }
        }
        pos += 2 + length;
    }
}

// How many bytes the zlib stream of `length` bytes at `offset` unpacks to,
// stopping once it passes `budget` (then budget + 1). A broken stream counts
// what came out before the break, as the decoder would.
std::uint64_t unpackedSize(HeaderFile& file, std::uint64_t offset, std::uint64_t length,
                           std::uint64_t budget) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return 0;
    std::vector<std::uint8_t> in(65536);
    std::vector<std::uint8_t> out(65536);
    std::uint64_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK && produced <= budget) {
        if (z.avail_in == 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(length, in.size()));
            if (n == 0 || !file.read(offset, in.data(), n))
                break;
            offset += n;
            length -= n;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        produced += out.size() - z.avail_out;
        if (status == Z_BUF_ERROR && z.avail_in != 0)
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;  // wants more input
    }
    inflateEnd(&z);
    return std::min(produced, budget + 1);
}

// The chunks of a PNG, by their headers only: what the compressed text and
// profile chunks unpack to.
void readPng(HeaderFile& file, PictureHeaderFacts& facts) {
    std::uint64_t pos = 8;
    // A file of millions of empty chunks ends the walk, not the program.
    for (int chunk = 0; chunk < (1 << 20); ++chunk) {
        std::array<std::uint8_t, 8> head{};
        if (!file.read(pos, head.data(), head.size()))
            return;
        const std::uint32_t length = be32(head.data());
        const std::string_view type(reinterpret_cast<const char*>(&head[4]), 4);
        if (length > 0x7FFFFFFFu || type == "IEND")
            return;
        const std::uint64_t data = pos + 8;
        if (type == "zTXt" || type == "iCCP" || type == "iTXt") {
            // Keyword, then (zTXt, iCCP) a method byte, or (iTXt) a compression
            // flag, a method byte, a language tag and a translated keyword.
            std::vector<std::uint8_t> prefix(std::min<std::uint32_t>(length, 4096));
            if (!file.read(data, prefix.data(), prefix.size()))
                return;
            std::size_t at = 0;
            auto skipText = [&] {
                while (at < prefix.size() && prefix[at] != 0)
                    ++at;
                return at++ < prefix.size();
            };
            bool compressed = skipText();
            if (type == "iTXt") {
                compressed = compressed && at + 2 <= prefix.size() && prefix[at] != 0;
                at += 2;
                compressed = compressed && skipText() && skipText();
            } else {
                at += 1;
            }
            if (compressed && at < length) {
                const std::uint64_t left = kMaxUnpackedPngChunkBytes - facts.unpackedChunkBytes;
                facts.unpackedChunkBytes += unpackedSize(file, data + at, length - at, left);
                if (facts.unpackedChunkBytes > kMaxUnpackedPngChunkBytes)
                    return;
            }
        }
        pos = data + length + 4;  // and the check sum
    }
}

void readTiff(HeaderFile& file, bool bigEndian, PictureHeaderFacts& facts) {
    auto u16 = [bigEndian](const std::uint8_t* p) { return bigEndian ? be16(p) : le16(p); };
    auto u32 = [bigEndian](const std::uint8_t* p) { return bigEndian ? be32(p) : le32(p); };
    std::array<std::uint8_t, 8> header{};
    std::array<std::uint8_t, 2> count{};
    if (!file.read(0, header.data(), header.size()))
        return;
    const std::uint64_t directory = u32(&header[4]);
    if (!file.read(directory, count.data(), count.size()))
        return;
    // The first directory only: the first page is the one that is decoded.
    for (unsigned i = 0, n = u16(count.data()); i < n; ++i) {
        std::array<std::uint8_t, 12> entry{};
        if (!file.read(directory + 2 + 12ull * i, entry.data(), entry.size()))
            return;
        const unsigned tag = u16(&entry[0]);
        const std::uint64_t value = u16(&entry[2]) == 4 ? u32(&entry[8]) : u16(&entry[8]);
        if (tag == 256)
            facts.width = value;
        else if (tag == 257)
            facts.height = value;
    }
}

std::string sizeText(const PictureHeaderFacts& f) {
    return std::to_string(f.width) + " x " + std::to_string(f.height) + " 像素";
}

std::uint64_t megabytes(std::uint64_t bytes) {
    return bytes / (1024 * 1024);
}

std::string refusalFor(const PictureHeaderFacts& f) {
    if (f.metadataSegments > 16 * kMaxMetadataSegments)
        return "图片中的元数据段过多（" + std::to_string(f.metadataSegments) +
               " 段），这不是一个正常的图片。";
    if (f.unpackedChunkBytes > kMaxUnpackedPngChunkBytes)
        return "图片中的压缩文本块解压后超过 " +
               std::to_string(megabytes(kMaxUnpackedPngChunkBytes)) + " MB，这不是一个正常的图片。";
    if (std::string refusal = pictureSizeRefusal(f.width, f.height); !refusal.empty())
        return refusal;
    const std::uint64_t memoryLimit = GetMagickResourceLimit(MemoryResource);
    if (f.decoderBytes > memoryLimit)
        return "图片尺寸过大（" + sizeText(f) + "），解码这张渐进式 JPEG 图片需要约 " +
               std::to_string(megabytes(f.decoderBytes)) + " MB 内存，超过了 " +
               std::to_string(megabytes(memoryLimit)) + " MB 的上限。";
    return {};
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string pictureSizeRefusal(std::uint64_t width, std::uint64_t height) {
    PictureHeaderFacts f;
    f.width = width;
    f.height = height;
    const std::uint64_t widthLimit = GetMagickResourceLimit(WidthResource);
    const std::uint64_t heightLimit = GetMagickResourceLimit(HeightResource);
    // The pixels of a picture (4 channels of 16 bits) must fit somewhere the
    // library may keep them: memory, a mapping or its disk cache.
    const std::uint64_t cacheLimit =
        std::max({GetMagickResourceLimit(MemoryResource), GetMagickResourceLimit(MapResource),
                  GetMagickResourceLimit(DiskResource)});
    const std::uint64_t areaLimit = cacheLimit / 8;
    if (f.width > widthLimit || f.height > heightLimit)
        return "图片尺寸过大（" + sizeText(f) + "），每边最多 " +
               std::to_string(std::min(widthLimit, heightLimit)) + " 像素。";
    // Divided, not multiplied: two sides of 2^32 would overflow the product.
    if (f.width != 0 && f.height != 0 && f.width > areaLimit / f.height)
        return "图片尺寸过大（" + sizeText(f) + "），最多 " + std::to_string(areaLimit / 1000000) +
               " 百万像素。";
    return {};
}

PictureHeaderFacts readHeaderFacts(const std::string& path) {
    PictureHeaderFacts facts;
    HeaderFile file(path);
    std::array<std::uint8_t, 26> h{};
    if (!file.isOpen() || !file.read(0, h.data(), 4))
        return facts;
    const bool whole = file.read(0, h.data(), h.size());
    if (h[0] == 0xFF && h[1] == 0xD8) {
        facts.kind = Kind::Jpeg;
        readJpeg(file, facts);
    } else if (h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
        facts.kind = Kind::Png;
        if (whole) {
            facts.width = be32(&h[16]);
            facts.height = be32(&h[20]);
        }
        readPng(file, facts);
    } else if (h[0] == 'G' && h[1] == 'I' && h[2] == 'F') {
        facts.kind = Kind::Gif;
        if (whole) {
            facts.width = le16(&h[6]);
            facts.height = le16(&h[8]);
        }
    } else if (h[0] == 'B' && h[1] == 'M') {
        facts.kind = Kind::Bmp;
        if (whole) {
            const bool os2 = le32(&h[14]) == 12;  // the old header with 16-bit sides
            facts.width = os2 ? le16(&h[18])
                              : static_cast<std::uint64_t>(
                                    std::llabs(static_cast<std::int32_t>(le32(&h[18]))));
            facts.height = os2 ? le16(&h[20])
                               : static_cast<std::uint64_t>(
                                     std::llabs(static_cast<std::int32_t>(le32(&h[22]))));
        }
    } else if (h[0] == '8' && h[1] == 'B' && h[2] == 'P' && h[3] == 'S') {
        facts.kind = Kind::Psd;
        if (whole) {
            facts.height = be32(&h[14]);
            facts.width = be32(&h[18]);
        }
    } else if (whole && std::memcmp(h.data(), "RIFF", 4) == 0 &&
               std::memcmp(&h[8], "WEBP", 4) == 0) {
        facts.kind = Kind::Webp;
        if (std::memcmp(&h[12], "VP8X", 4) == 0 && file.read(24, h.data(), 6)) {
            facts.width = (le32(&h[0]) & 0xFFFFFF) + 1;
            facts.height = (le32(&h[3]) & 0xFFFFFF) + 1;
        }
    } else if ((h[0] == 'I' && h[1] == 'I' && h[2] == 42) ||
               (h[0] == 'M' && h[1] == 'M' && h[3] == 42)) {
        facts.kind = Kind::Tiff;
        readTiff(file, h[0] == 'M', facts);
    }
    return facts;
}

PictureReadPlan planPictureRead(const std::string& path, const std::string& libraryPath) {
    PictureReadPlan plan;
    // A pipe or a device named like a picture would block the reader or never end.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        plan.refusal = "这不是一个普通文件。";
        return plan;
    }
    const PictureHeaderFacts facts = readHeaderFacts(path);
    plan.refusal = refusalFor(facts);
    plan.skipMetadata = facts.metadataSegments > kMaxMetadataSegments;
    // Only the first frame is ever used (the first page of a TIFF, the merged
    // picture of a PSD); a GIF's second frame only tells an animation. A file
    // whose real name ends in such a selection is read as it is named.
    const std::string frames =
        facts.kind == Kind::Gif || facts.kind == Kind::Webp ? "[0-1]" : "[0]";
    plan.libraryName = exists(libraryPath + frames) ? libraryPath : libraryPath + frames;
    return plan;
}

void applyReadPlan(MagickWand* wand, const PictureReadPlan& plan) {
    // The PNG decoder unpacks a compressed text chunk whole; a megabyte of it can
    // hold a gigabyte of text. ICC profiles stay far below this.
    MagickSetOption(wand, "png:chunk-malloc-max", "16777216");
    if (plan.skipMetadata)
        MagickSetOption(wand, "profile:skip", "APP,ICC,IPTC");
}

void dropOversizedText(MagickWand* wand) {
    for (Image* image = GetFirstImageInList(GetImageFromMagickWand(wand)); image != nullptr;
         image = GetNextImageInList(image)) {
        std::vector<std::string> oversized;
        ResetImagePropertyIterator(image);
        while (const char* name = GetNextImageProperty(image)) {
            const char* value = GetImageProperty(image, name);
            if (value != nullptr && std::strlen(value) > kMaxCarriedTextBytes)
                oversized.emplace_back(name);
        }
        for (const std::string& name : oversized)
            DeleteImageProperty(image, name.c_str());
    }
}

}  // namespace rz
