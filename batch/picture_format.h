#pragma once
// What a picture file really is. The format codes double as the ids of the
// format icons of the picture list.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "batch/byte_reader.h"

namespace rz {

inline constexpr int kFormatJpeg = 113;
inline constexpr int kFormatPng = 114;
inline constexpr int kFormatGif = 115;  // a single-frame GIF
inline constexpr int kFormatBmp = 116;
inline constexpr int kFormatPsd = 117;
inline constexpr int kFormatTiff = 118;
// What phones and web pages give today; the image library reads them through
// libheif and libwebp.
inline constexpr int kFormatWebp = 119;
inline constexpr int kFormatHeic = 120;  // HEIC and HEIF
inline constexpr int kFormatAvif = 121;

// Failure codes of the sniffer and of `classifyPictureFile`.
inline constexpr int kFormatCannotOpen = 0;
inline constexpr int kFormatAnimatedGif = -1;
inline constexpr int kFormatUnrecognised = -2;
// An animated WebP, an AVIF or HEIF picture sequence.
inline constexpr int kFormatAnimation = -3;

// "JPEG", "PNG", "GIF", "BMP", "PSD", "TIFF", "WEBP", "HEIC", "AVIF"; "" for
// anything else.
std::string_view formatName(int formatCode);

// The signature table, in the order it is tested against the first two bytes.
enum class Magic { Bmp, Jpeg, Gif, Png, TiffLittle, TiffBig, Psd, None };
Magic matchMagic(std::span<const std::uint8_t> firstBytes);

// WebP, HEIC/HEIF and AVIF by their signatures (a RIFF "WEBP" file, an ISO
// media file whose brands say so): the format code, kFormatAnimation for an
// animation, or 0 when the bytes are none of these.
int sniffModernFormat(ByteReader& source);

// The name of a well-known picture format that the program does not take (ICO,
// TGA, JPEG 2000, SVG...), recognised by its content; "" when the bytes are no
// format known here. `path`'s extension only backs up formats that have no
// signature of their own (TGA).
std::string_view unsupportedFormatName(ByteReader& source, std::string_view path);

// Decides the format from the content alone. A GIF is walked block by block to
// tell a single picture from an animation. Never reads outside the source, and
// every step of the walk moves forward, so a hostile file ends at its last byte.
int sniffPictureFormat(const std::string& path);
int sniffPictureFormat(ByteReader& source);

// The format named by the file name's extension (the text after the last ".",
// any case); 0 when the extension is not a known one or there is none.
int formatFromExtension(std::string_view path);

// Why a file is classified; decides which refusals reach the information log.
enum class ClassifyPurpose {
    AddToList,       // every failure is logged
    RedrawIcons,     // extension first whatever the preference; unrecognised is silent
    AfterOverwrite,  // preference as when adding; unrecognised is silent
};

// Format code of a picture file, or a failure code. `parseFileFormat` is the
// preference is_read_file_parse_file_format (1 = always look at the content).
// Failures are logged through rz::logInfo as the purpose asks.
int classifyPictureFile(const std::string& path, bool parseFileFormat,
                        ClassifyPurpose purpose = ClassifyPurpose::AddToList);

}  // namespace rz
