#include "core/pipeline/jpeg_output.h"

#include <cstdint>
#include <string>

namespace rz {

int rebaseQuality(const RebaseInputs& in, int q) {
    if (in.textWatermark && (!in.compression || in.quality >= 90))
        return q >= 90 ? q : 90;
    if (in.pictureWatermark)
        return q <= 89 ? 90 : 0;
    if (in.border && q <= 89)
        return 90;
    return 0;
}

MagickWandPtr rebaseJpeg(MagickWandPtr picture, int quality) {
    // Compositing an opaque picture onto a fresh transparent canvas yields the same
    // pixels; what the canvas changes is what it does not carry: profiles,
    // comments and a resolution of its own. Taking those away in place spares a
    // full-size copy of every photo that gets a watermark or a border.
    MagickStripImage(picture.get());
    MagickSetImageUnits(picture.get(), UndefinedResolution);
    MagickSetImageResolution(picture.get(), 0, 0);
    MagickSetImageCompression(picture.get(), JPEGCompression);
    MagickSetImageCompressionQuality(picture.get(), static_cast<size_t>(quality));
    return picture;
}

std::string jpegExtentOption(const CompressionInputs& in) {
    if (!in.compression || in.qualityMode != 1)
        return {};
    if (in.maxFileSize < 1 || in.maxFileSize > 999998)
        return {};
    return std::to_string(in.maxFileSize) + "kb";
}

void setUpCompression(MagickWand* picture, const CompressionInputs& in, bool jpegSource) {
    // The encoder's smallest files come from a second pass over every
    // coefficient of the picture, which it keeps in memory: two bytes a sample,
    // over a gigabyte for a 192-megapixel picture. Past a photo's size the file
    // is made in one pass instead, a few percent larger and the same to the eye.
    const std::uint64_t samples =
        std::uint64_t(MagickGetImageWidth(picture)) * MagickGetImageHeight(picture) * 3;
    if (samples * 2 > kOnePassEncoderBytes)
        MagickSetOption(picture, "jpeg:optimize-coding", "false");
    if (in.compression && in.qualityMode == 0) {
        MagickSetImageCompression(picture, JPEGCompression);
        MagickSetImageCompressionQuality(picture, static_cast<size_t>(in.quality));
        return;
    }
    const std::string extent = jpegExtentOption(in);
    if (!extent.empty()) {
        MagickSetOption(picture, "jpeg:extent", extent.c_str());
        return;
    }
    if (jpegSource) {
        MagickSetImageCompression(picture, NoCompression);
    } else {
        MagickSetImageCompression(picture, JPEGCompression);
        MagickSetImageCompressionQuality(picture, kDefaultJpegQuality);
    }
}

}  // namespace rz
