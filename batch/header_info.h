#pragma once
// The one-line description of a picture shown in the status bar and the preview:
// size, type and file size, read from the header alone without decoding, with
// the image library as the fallback.

#include <cstdint>
#include <optional>
#include <string>

#include "batch/byte_reader.h"

namespace rz {

struct HeaderInfo {
    int formatCode = 0;  // kFormatJpeg ... kFormatTiff
    int width = 0;
    int height = 0;
    std::int64_t size = 0;  // bytes: the file length; for BMP its header's file-size field
};

// nullopt when the signature is unknown, the header is cut short or damaged, or
// a dimension or the size is not positive. Reads only what it needs; a hostile
// header cannot make it loop or read outside the source.
std::optional<HeaderInfo> readPictureHeader(ByteReader& source);
std::optional<HeaderInfo> readPictureHeader(const std::string& path);

// "尺寸: %d x %d, 类型: %s 图片, 大小: ..." in 字节 below 1024 bytes, in KB up to
// 1048575, in MB above.
std::string formatInfoLine(int width, int height, const std::string& typeName, std::int64_t size);

// The info line from the header; false (line untouched) when the header cannot
// be read.
bool readHeaderInfo(const std::string& path, std::string& line);

// The fallback: the info line as the image library sees the picture, or
// "注意: 这不是一个有效的图片" when it cannot read it.
std::string readLibraryInfo(const std::string& path);

}  // namespace rz
