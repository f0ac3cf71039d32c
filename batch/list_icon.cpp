#include "batch/list_icon.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "batch/header_info.h"
#include "batch/picture_format.h"
#include "batch/picture_loading.h"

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

// The size the picture has as stored in the file. With the decoder's size hint
// the decoded picture is a power-of-two reduction whose rounding could move the
// fitted size by a pixel, so the header's size decides the geometry.
void storedSize(const std::string& path, MagickWand* wand, bool hinted, int& width,
                int& height) {
    width = static_cast<int>(MagickGetImageWidth(wand));
    height = static_cast<int>(MagickGetImageHeight(wand));
    if (!hinted || !formatIs(wand, "JPEG")) return;
    auto header = readPictureHeader(path);
    if (!header || header->formatCode != kFormatJpeg) return;
    // Only a header that agrees with what was decoded (a reduction by at most 8)
    // is trusted; a file that changed in between keeps the decoded size.
    if (header->width < width || header->height < height || header->width > width * 8 ||
        header->height > height * 8)
        return;
    width = header->width;
    height = header->height;
}

}  // namespace

IconPlacement placeInListIcon(int width, int height) {
    constexpr int side = kListIconPictureSize;
    IconPlacement p{0, 0, width, height};
    if (width > side || height > side) {
        if (height > width) {
            p.height = side;
            p.width = std::max<int>(1, static_cast<int>(static_cast<long long>(width) * side / height));
            p.x = (side - p.width) / 2;
        } else {
            p.width = side;
            p.height = std::max<int>(1, static_cast<int>(static_cast<long long>(height) * side / width));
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
    if (!libraryPath) return 0;
    MagickWandPtr picture = newMagickWand();
    if (options.jpegSizeHint) {
        std::string hint = std::to_string(2 * kListIconSize) + "x" + std::to_string(2 * kListIconSize);
        MagickSetOption(picture.get(), "jpeg:size", hint.c_str());
    }
    if (MagickReadImage(picture.get(), libraryPath->c_str()) != MagickTrue) return 0;
    if (!isSingleFrame(picture.get())) return -1;

    if (formatIs(picture.get(), "PSD") || formatIs(picture.get(), "TIFF"))
        MagickResetIterator(picture.get());
    if (formatStartsWith(picture.get(), "BMP"))
        MagickSetImageAlphaChannel(picture.get(), DeactivateAlphaChannel);
    if (isCmyk(picture.get())) makeSrgb(picture.get());

    int width = 0, height = 0;
    storedSize(path, picture.get(), options.jpegSizeHint, width, height);
    // A camera that stores the picture sideways says so in EXIF; the thumbnail
    // shows it the way the user sees it everywhere else.
    OrientationType orientation = MagickGetImageOrientation(picture.get());
    if (orientation != UndefinedOrientation && orientation != TopLeftOrientation) {
        MagickAutoOrientImage(picture.get());
        if (swapsSides(orientation)) std::swap(width, height);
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
        if (mirror != 0) MagickFlipImage(canvas.get());
    }

    PixelWandPtr frame = newPixelWand();
    PixelSetColor(frame.get(), "#d4d0c8");
    MagickBorderImage(canvas.get(), frame.get(), 1, 1);

    const size_t w = MagickGetImageWidth(canvas.get());
    const size_t h = MagickGetImageHeight(canvas.get());
    // Only quarter turns keep the square; any other angle has no icon of this size.
    if (w != kListIconSize || h != kListIconSize) return 0;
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
