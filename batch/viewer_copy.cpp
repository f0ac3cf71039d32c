#include "batch/viewer_copy.h"

#include <cstring>
#include <string_view>

#include "services/atomic_file.h"
#include "services/colour_space.h"
#include "services/picture_reading.h"
#include "services/program_folders.h"

namespace rz {
namespace {

std::string libraryFormat(MagickWand* wand) {
    MagickTextPtr format(MagickGetImageFormat(wand));
    return format ? format.get() : "";
}

}  // namespace

bool makeViewerCopy(std::string& path) {
    MagickWandPtr wand = openPicture(path);
    if (!wand)
        return false;
    MagickWand* w = wand.get();
    std::string format = libraryFormat(w);
    if (format == "JPEG") {
        if (!isCmyk(w))
            return true;
        MagickTransformImageColorspace(w, RGBColorspace);
    } else {
        if (format == "PSD" || format == "TIFF")
            MagickResetIterator(w);
        if (format.starts_with("BMP"))
            MagickSetImageAlphaChannel(w, DeactivateAlphaChannel);
        if (MagickGetImageAlphaChannel(w) == MagickTrue) {
            PixelWandPtr white = newPixelWand();
            PixelSetColor(white.get(), "#FFFFFF");
            MagickSetImageBackgroundColor(w, white.get());
            // Extending a picture to its own size lays it over the background.
            MagickExtentImage(w, MagickGetImageWidth(w), MagickGetImageHeight(w), 0, 0);
        }
        if (isCmyk(w))
            MagickTransformImageColorspace(w, RGBColorspace);
    }
    MagickSetImageFormat(w, "JPEG");
    MagickSetImageCompression(w, JPEGCompression);
    MagickSetImageCompressionQuality(w, 90);
    size_t length = 0;
    MagickBlobPtr blob(MagickGetImageBlob(w, &length));
    if (!blob || length == 0)
        return false;

    if (TempFolder().empty())
        return false;
    std::string copy = TempFolder() + "/" + kViewerCopyName;
    // Written whole or not at all: the viewer never shows half a picture.
    if (!writeFileAtomically(copy, std::string_view(reinterpret_cast<char*>(blob.get()), length)))
        return false;
    path = copy;
    return true;
}

}  // namespace rz
