/*
 * Makes what the picture viewer shows for a listed picture. viewerCopyBytes decodes the picture
 * and returns quality-90 JPEG bytes, with alpha laid over white and CMYK turned into RGB. When
 * asked, it instead flags an RGB JPEG to be shown unchanged. makeViewerCopy writes those bytes to
 * a fixed name in the temp folder and points the caller's path at that copy.
 */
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
    // A missing format becomes an empty string, so such a picture takes the non-JPEG branch.
    return format ? format.get() : "";
}

}  // namespace

std::optional<std::string> viewerCopyBytes(const std::string& path, bool* asIs) {
    if (asIs)
        *asIs = false;
    MagickWandPtr wand = openPicture(path);
    if (!wand)
        return std::nullopt;
    MagickWand* w = wand.get();
    std::string format = libraryFormat(w);
    if (format == "JPEG") {
        // Only a caller that passes asIs skips the re-encode. Without asIs, an RGB JPEG is
        // re-encoded like any other picture.
        if (!isCmyk(w) && asIs) {
            *asIs = true;
            return std::string();
        }
        if (isCmyk(w))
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
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(blob.get()), length);
}

bool makeViewerCopy(std::string& path) {
    bool asIs = false;
    const std::optional<std::string> bytes = viewerCopyBytes(path, &asIs);
    if (!bytes)
        return false;
    // The file itself is shown, so path stays as the caller gave it and nothing is written.
    if (asIs)
        return true;
    // Without a temp folder there is nowhere to write the copy, so this fails and path is left
    // unchanged.
    if (TempFolder().empty())
        return false;
    std::string copy = TempFolder() + "/" + kViewerCopyName;
    // Written whole or not at all: the viewer never shows half a picture.
    if (!writeFileAtomically(copy, *bytes))
        return false;
    path = copy;
    return true;
}

}  // namespace rz
