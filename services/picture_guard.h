#pragma once
// What is decided about a picture file before the image library decodes it, from
// the file's own header (a few reads, no decoding), and what is trimmed right
// after. A hostile file must cost bounded memory and time: its claimed size is
// held against the library's limits (a progressive JPEG's decoder buffers are
// outside them and are estimated here), only the frames that are used are
// decoded, metadata that comes in absurd numbers of pieces is skipped, and
// oversized text is not carried along.

#include <cstdint>
#include <string>

#include <wand/MagickWand.h>

namespace rz {

// The largest text or comment carried from a source into a result: what one
// JPEG comment holds.
inline constexpr std::size_t kMaxCarriedTextBytes = 65533;

// More metadata pieces than this in one JPEG (EXIF, XMP and ICC pieces, comments)
// is not a photo from any camera or editor; the library would join them piece by
// piece at a cost that grows with the square of their number.
inline constexpr unsigned kMaxMetadataSegments = 64;

// What the compressed text and profile chunks of one PNG may unpack to, all
// together. The decoder unpacks each whole (its own bound does not hold here);
// a megabyte of such a chunk can hold a gigabyte of text.
inline constexpr std::uint64_t kMaxUnpackedPngChunkBytes = 16u << 20;

struct PictureHeaderFacts {
    enum class Kind { Unknown, Jpeg, Png, Gif, Bmp, Psd, Tiff, Webp } kind = Kind::Unknown;
    std::uint64_t width = 0;  // 0 when the header does not say
    std::uint64_t height = 0;
    bool progressive = false;  // JPEG: a frame whose decoder keeps every coefficient
    // JPEG: bytes the decoder keeps for the whole picture (progressive frames).
    std::uint64_t decoderBytes = 0;
    unsigned metadataSegments = 0;  // JPEG: APPn and COM segments before the scan
    // PNG: bytes the zTXt, iTXt and iCCP chunks unpack to, counted up to just
    // past kMaxUnpackedPngChunkBytes.
    std::uint64_t unpackedChunkBytes = 0;
};

// Reads the header of the file at `path`; Kind::Unknown when it is none of the
// formats above or cannot be read.
PictureHeaderFacts readHeaderFacts(const std::string& path);

// Why a picture of `width` x `height` pixels is beyond the library's limits
// (its width and height, and a pixel area whose pixels fit where it may keep
// them), or "" when it is within them. Read when called.
std::string pictureSizeRefusal(std::uint64_t width, std::uint64_t height);

// How a picture file is to be handed to the library.
struct PictureReadPlan {
    // Not empty: the file is not decoded at all; the reason, for the user.
    std::string refusal;
    // The name to give the library: the path with the frames to decode ("[0]";
    // "[0-1]" for a GIF or a WebP, so that an animation can still be told).
    std::string libraryName;
    bool skipMetadata = false;
};

// `libraryPath`: the path as toLibraryPath gave it. Limits are the library's
// own (width, height, memory, and the largest place its pixel cache may take),
// read when called.
PictureReadPlan planPictureRead(const std::string& path, const std::string& libraryPath);

// Sets the reader options of the plan on `wand` (before MagickReadImage): the
// bound on a PNG chunk the decoder may unpack, and the metadata skip.
void applyReadPlan(MagickWand* wand, const PictureReadPlan& plan);

// Drops every text property (PNG text chunks, comments) longer than
// kMaxCarriedTextBytes from the pictures of `wand`.
void dropOversizedText(MagickWand* wand);

}  // namespace rz
