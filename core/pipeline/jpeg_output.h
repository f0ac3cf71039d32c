#pragma once
// How the main processor's JPEG is encoded: the rebase of JPEG sources that get a
// watermark or border, the compression set-up, and the maximum-size option.

#include <cstdint>

#include <wand/MagickWand.h>

#include "services/magick_handles.h"

namespace rz {

struct RebaseInputs {
    bool textWatermark = false;     // bSYText
    bool compression = false;       // bQuanlity
    int quality = 0;                // quanlity
    bool pictureWatermark = false;  // bSYImage
    bool border = false;            // bBorder
};

// The quality a JPEG source of quality `sourceQuality` is rebased with, or 0 when
// it is not rebased.
int rebaseQuality(const RebaseInputs& in, int sourceQuality);

// The picture as it would be on a fresh canvas of the same size and colour
// space: no profiles, no comments, no resolution, set to JPEG at `quality`.
MagickWandPtr rebaseJpeg(MagickWandPtr picture, int quality);

struct CompressionInputs {
    bool compression = false;  // bQuanlity
    int qualityMode = 0;       // 0 fixed quality, 1 maximum file size
    int quality = 0;           // quanlity
    int maxFileSize = 0;       // KB
};

inline constexpr int kDefaultJpegQuality = 94;

// Coefficient bytes past which the encoder makes its file in one pass (a
// picture of about 45 megapixels), so that huge pictures stay within memory.
inline constexpr std::uint64_t kOnePassEncoderBytes = std::uint64_t{256} << 20;

// `jpegSource`: the picture was read from a JPEG (its own quality is kept when
// compression is off).
void setUpCompression(MagickWand* picture, const CompressionInputs& in, bool jpegSource);

// "%dkb", or "" when the maximum-size mode does not apply.
std::string jpegExtentOption(const CompressionInputs& in);

}  // namespace rz
