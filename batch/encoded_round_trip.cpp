/*
 * Encodes a wand's image in memory and decodes the bytes back into the same wand, replacing what
 * it held.
 */
#include "batch/encoded_round_trip.h"

#include "batch/png8.h"
#include "services/magick_handles.h"

namespace rz {

// Cleared first, so the wand is empty after any failure, including empty input.
bool decodeInto(MagickWand* wand, std::span<const std::uint8_t> encoded) {
    ClearMagickWand(wand);
    if (encoded.empty())
        return false;
    return MagickReadImageBlob(wand, encoded.data(), encoded.size()) == MagickTrue;
}

bool roundTripJpeg(MagickWand* wand, int quality) {
    MagickSetImageFormat(wand, "JPEG");
    MagickSetImageCompressionQuality(wand, static_cast<size_t>(quality));
    size_t length = 0;
    // The blob is freed when this returns, after decodeInto has read it.
    MagickBlobPtr blob(MagickGetImageBlob(wand, &length));
    if (!blob || length == 0)
        return false;
    return decodeInto(wand, {blob.get(), length});
}

bool roundTripPng8(MagickWand* wand, unsigned colours) {
    Png8Data png;
    if (!getPng8Data(wand, colours, png))
        return false;
    return decodeInto(wand, {png.data(), png.size});
}

}  // namespace rz
