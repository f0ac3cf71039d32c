#include "batch/list_icon.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "batch/header_info.h"
#include "batch/picture_format.h"
#include "services/colour_space.h"
#include "services/picture_guard.h"
#include "services/picture_reading.h"

namespace rz {
namespace {

bool formatIs(MagickWand* wand, const char* name) {
    MagickTextPtr format(MagickGetImageFormat(wand));
    return format && std::strcmp(format.get(), name) == 0;
}

bool formatStartsWith(MagickWand* wand, const char* prefix) {
    MagickTextPtr format(MagickGetImageFormat(wand));
    return format && std::strncmp(format.get(), prefix, std::strlen(prefix)) == 0;
}

bool swapsSides(OrientationType orientation) {
    return orientation == LeftTopOrientation || orientation == RightTopOrientation ||
           orientation == RightBottomOrientation || orientation == LeftBottomOrientation;
}

// The decoder's size hint for a JPEG whose longer side allows a reduction: the
// hint keeps the picture's proportions with the longer side at twice the icon,
// so the decoder picks the strongest power-of-two reduction that still leaves
// the longer side at least that long. Smaller pictures get no hint, which would
// make the decoder enlarge them.
std::optional<std::string> jpegSizeHint(const std::optional<HeaderInfo>& header) {
    constexpr long long target = 2 * kListIconSize;
    if (!header || header->formatCode != kFormatJpeg)
        return std::nullopt;
    long long longer = std::max(header->width, header->height);
    if (longer < 2 * target)
        return std::nullopt;
    long long w = std::max(1LL, header->width * target / longer);
    long long h = std::max(1LL, header->height * target / longer);
    return std::to_string(w) + "x" + std::to_string(h);
}

}  // namespace

IconPlacement placeInListIcon(int width, int height) {
    constexpr int side = kListIconPictureSize;
    IconPlacement p{0, 0, width, height};
    if (width > side || height > side) {
        if (height > width) {
            p.height = side;
            p.width =
                std::max<int>(1, static_cast<int>(static_cast<long long>(width) * side / height));
            p.x = (side - p.width) / 2;
        } else {
            p.width = side;
            p.height =
                std::max<int>(1, static_cast<int>(static_cast<long long>(height) * side / width));
            p.y = (side - p.height) / 2;
        }
    } else {
        p.x = (side - width) >> 1;
        p.y = (side - height) >> 1;
    }
    return p;
}

int makeListIcon(const std::string& path, int mirror, int angle, ListIconImage& icon,
                 const ListIconOptions& options) {
    auto libraryPath = toLibraryPath(path);
    if (!libraryPath)
        return 0;
    MagickWandPtr picture = newMagickWand();
    std::optional<HeaderInfo> header;
    std::optional<std::string> hint;
    if (options.jpegSizeHint) {
        header = readPictureHeader(path);
        hint = jpegSizeHint(header);
        if (hint)
            MagickSetOption(picture.get(), "jpeg:size", hint->c_str());
    }
    const PictureReadPlan plan = planPictureRead(path, *libraryPath);
    if (!plan.refusal.empty())
        return 0;
    applyReadPlan(picture.get(), plan);
    if (MagickReadImage(picture.get(), plan.libraryName.c_str()) != MagickTrue)
        return 0;
    if (!isSingleFrame(picture.get()))
        return -1;

    if (formatIs(picture.get(), "PSD") || formatIs(picture.get(), "TIFF"))
        MagickResetIterator(picture.get());
    if (formatStartsWith(picture.get(), "BMP"))
        MagickSetImageAlphaChannel(picture.get(), DeactivateAlphaChannel);
    if (isCmyk(picture.get()))
        makeSrgb(picture.get());

    int width = static_cast<int>(MagickGetImageWidth(picture.get()));
    int height = static_cast<int>(MagickGetImageHeight(picture.get()));
    // The reduced picture's sides are rounded up, which could move the fitted
    // size by a pixel; the geometry follows the size stored in the file.
    if (hint && formatIs(picture.get(), "JPEG") && header->width >= width &&
        header->height >= height) {
        width = header->width;
        height = header->height;
    }
    // A camera that stores the picture sideways says so in EXIF; the thumbnail
    // shows it the way the user sees it everywhere else.
    OrientationType orientation = MagickGetImageOrientation(picture.get());
    if (orientation != UndefinedOrientation && orientation != TopLeftOrientation) {
        MagickAutoOrientImage(picture.get());
        if (swapsSides(orientation))
            std::swap(width, height);
    }

    IconPlacement place = placeInListIcon(width, height);
    if (place.width != static_cast<int>(MagickGetImageWidth(picture.get())) ||
        place.height != static_cast<int>(MagickGetImageHeight(picture.get()))) {
        if (MagickResizeImage(picture.get(), place.width, place.height, TriangleFilter, 1.0) !=
            MagickTrue)
            MagickThumbnailImage(picture.get(), place.width, place.height);
    }

    MagickWandPtr canvas = newMagickWand();
    PixelWandPtr white = newPixelWand();
    PixelSetColor(white.get(), "#FFFFFF");
    if (MagickNewImage(canvas.get(), kListIconPictureSize, kListIconPictureSize, white.get()) !=
        MagickTrue)
        return 0;
    MagickCompositeImage(canvas.get(), picture.get(), OverCompositeOp, place.x, place.y);
    picture.reset();

    if (angle > 0 || mirror != 0) {
        PixelWandPtr background = newPixelWand();
        MagickRotateImage(canvas.get(), background.get(), angle);
        if (mirror != 0)
            MagickFlipImage(canvas.get());
    }

    PixelWandPtr frame = newPixelWand();
    PixelSetColor(frame.get(), "#d4d0c8");
    MagickBorderImage(canvas.get(), frame.get(), 1, 1);

    const size_t w = MagickGetImageWidth(canvas.get());
    const size_t h = MagickGetImageHeight(canvas.get());
    // Only quarter turns keep the square; any other angle has no icon of this size.
    if (w != kListIconSize || h != kListIconSize)
        return 0;
    std::vector<std::uint8_t> pixels(w * h * 4);
    if (MagickExportImagePixels(canvas.get(), 0, 0, w, h, "RGBA", CharPixel, pixels.data()) !=
        MagickTrue)
        return 0;
    icon.width = static_cast<int>(w);
    icon.height = static_cast<int>(h);
    icon.rgba = std::move(pixels);
    return 1;
}

}  // namespace rz
