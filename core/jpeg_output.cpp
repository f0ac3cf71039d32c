/*
 * Settles how JPEG results are encoded. rebaseQuality picks the quality for re-encoding a
 * decorated JPEG, or 0 for none. rebaseJpeg then flattens the picture onto a fresh canvas of the
 * same size and colourspace at that quality. setUpCompression chooses between a fixed quality, a
 * "jpeg:extent" size cap, no compression for JPEG sources, and the default quality for others.
 */
#include "core/jpeg_output.h"

#include <string>

namespace rz {

// A text watermark raises q to at least 90 (75 gives 90, 95 stays 95) unless compression is on
// below 90. A picture watermark gives 90 when q is 89 or less, else 0. A border gives 90 only for
// q of 89 or less.
int rebaseQuality(const RebaseInputs& in, int q) {
    if (in.textWatermark && (!in.compression || in.quality >= 90)) return q >= 90 ? q : 90;
    if (in.pictureWatermark) return q <= 89 ? 90 : 0;
    if (in.border && q <= 89) return 90;
    return 0;
}

MagickWandPtr rebaseJpeg(MagickWandPtr picture, int quality) {
    const ColorspaceType colourspace = MagickGetImageColorspace(picture.get());
    const size_t width = MagickGetImageWidth(picture.get());
    const size_t height = MagickGetImageHeight(picture.get());
    MagickWandPtr canvas = newMagickWand();
    PixelWandPtr none = newPixelWand();
    PixelSetColor(none.get(), "none");
    // When the canvas cannot be made, the picture is returned untouched, without the new quality.
    if (MagickNewImage(canvas.get(), width, height, none.get()) != MagickTrue) return picture;
    MagickSetImageColorspace(canvas.get(), colourspace);
    MagickCompositeImage(canvas.get(), picture.get(), OverCompositeOp, 0, 0);
    MagickSetImageCompression(canvas.get(), JPEGCompression);
    MagickSetImageCompressionQuality(canvas.get(), static_cast<size_t>(quality));
    return canvas;
}

std::string jpegExtentOption(const CompressionInputs& in) {
    if (!in.compression || in.qualityMode != 1) return {};
    // For example, 500 gives "500kb"; a size outside 1 to 999998 sets no cap.
    if (in.maxFileSize < 1 || in.maxFileSize > 999998) return {};
    return std::to_string(in.maxFileSize) + "kb";
}

void setUpCompression(MagickWand* picture, const CompressionInputs& in, bool jpegSource) {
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
    // Reached when neither a fixed quality nor a size cap applies.
    if (jpegSource) {
        MagickSetImageCompression(picture, NoCompression);
    } else {
        MagickSetImageCompression(picture, JPEGCompression);
        MagickSetImageCompressionQuality(picture, kDefaultJpegQuality);
    }
}

}  // namespace rz
