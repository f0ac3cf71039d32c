#include "core/pipeline/quarter_turn.h"

#include <cstddef>
#include <utility>

#include "services/magick_handles.h"

namespace rz {
namespace {

// Result rows made at once by a quarter turn: the stretch of each source row
// read in one piece (2 KB of pixels).
constexpr std::size_t kBand = 256;

}  // namespace

bool quarterTurn(MagickWand* picture, int quarters) {
    Image* image = GetImageFromMagickWand(picture);
    if (!image || quarters < 1 || quarters > 3)
        return false;
    // Index channels (a colour map, CMYK's black) are left to the library.
    if (image->storage_class != DirectClass || image->colorspace == CMYKColorspace)
        return false;
    const std::size_t W = image->columns;
    const std::size_t H = image->rows;
    if (W == 0 || H == 0 || GetImagePixelCacheType(image) != MemoryCache)
        return false;
    ExceptionInfo* exception = &image->exception;
    // The whole picture at once: held in memory, it is the cache itself.
    const PixelPacket* source = GetVirtualPixels(image, 0, 0, W, H, exception);
    if (!source)
        return false;
    const bool sideways = quarters != 2;
    const ImagePtr owned(
        CloneImage(image, sideways ? H : W, sideways ? W : H, MagickTrue, exception));
    Image* turned = owned.get();
    if (!turned)
        return false;
    bool done = SetImageStorageClass(turned, DirectClass) == MagickTrue;
    const std::size_t width = turned->columns;
    const std::size_t height = turned->rows;
    if (quarters == 2) {
        for (std::size_t y = 0; done && y < height; ++y) {
            PixelPacket* row =
                QueueAuthenticPixels(turned, 0, static_cast<ssize_t>(y), width, 1, exception);
            if (!row) {
                done = false;
                break;
            }
            const PixelPacket* from = source + (H - 1 - y) * W + (W - 1);
            for (std::size_t x = 0; x < width; ++x)
                row[x] = *(from - x);
            done = SyncAuthenticPixels(turned, exception) == MagickTrue;
        }
    } else {
        // Result rows in bands: result row y is source column y (turned
        // clockwise, the result's columns running up the source) or source
        // column W - 1 - y (anticlockwise). Each source row is read forwards
        // in one piece per band, which the processor fetches ahead; the writes
        // scatter down the band's columns, which it does not wait for.
        for (std::size_t band = 0; done && band < height; band += kBand) {
            const std::size_t rows = band + kBand <= height ? kBand : height - band;
            PixelPacket* out =
                QueueAuthenticPixels(turned, 0, static_cast<ssize_t>(band), width, rows, exception);
            if (!out) {
                done = false;
                break;
            }
            for (std::size_t y = 0; y < H; ++y) {
                const PixelPacket* from = source + y * W;
                if (quarters == 1) {
                    PixelPacket* to = out + (H - 1 - y);
                    for (std::size_t r = 0; r < rows; ++r)
                        to[r * width] = from[band + r];
                } else {
                    PixelPacket* to = out + y;
                    for (std::size_t r = 0; r < rows; ++r)
                        to[r * width] = from[W - 1 - (band + r)];
                }
            }
            done = SyncAuthenticPixels(turned, exception) == MagickTrue;
        }
    }
    if (!done)
        return false;
    // The page (a JPEG's is its own size at 0,0) turns with the picture, by the
    // library's rules.
    RectangleInfo page = image->page;
    if (sideways) {
        std::swap(page.width, page.height);
        std::swap(page.x, page.y);
    }
    const auto side = [](std::size_t n) { return static_cast<ssize_t>(n); };
    if (quarters != 3 && page.width != 0)
        page.x = side(page.width) - side(width) - page.x;
    if (quarters != 1 && page.height != 0)
        page.y = side(page.height) - side(height) - page.y;
    turned->page = page;
    turned->type = image->type;
    MagickWandPtr holder(NewMagickWandFromImage(turned));
    return holder && MagickSetImage(picture, holder.get()) == MagickTrue;
}

}  // namespace rz
