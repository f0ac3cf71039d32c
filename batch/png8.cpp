#include "batch/png8.h"

#include <fcntl.h>
#include <libimagequant.h>
#include <lodepng.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "services/atomic_file.h"
#include "services/product_site.h"
#include "services/user_channel.h"

namespace rz {
namespace {

struct LiqAttrDeleter {
    void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct LiqImageDeleter {
    void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct LiqResultDeleter {
    void operator()(liq_result* r) const { liq_result_destroy(r); }
};

class LodepngState {
public:
    LodepngState() { lodepng_state_init(&state_); }
    ~LodepngState() { lodepng_state_cleanup(&state_); }
    LodepngState(const LodepngState&) = delete;
    LodepngState& operator=(const LodepngState&) = delete;
    LodePNGState* get() { return &state_; }

private:
    LodePNGState state_;
};

// Every failure names what failed, then where to get help.
void report(const std::string& firstLine) {
    logInfo(firstLine + "---请进入官方网站 " + productSiteForMessages() + " 联系我们的客服。\r\n");
}

std::string fileError(const char* call, const std::string& path, int err) {
    return std::string(call) + "('" + path + "') error: " + std::to_string(err) + "(" +
           std::strerror(err) + ")\r\n";
}

// Writes all bytes to a fresh descriptor; the error number on failure, 0 on success.
int writeAll(int fd, const unsigned char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

int getPng8Data(MagickWand* wand, unsigned colours, Png8Data& out) {
    MagickSetImageFormat(wand, "PNG");
    const size_t width = MagickGetImageWidth(wand);
    const size_t height = MagickGetImageHeight(wand);

    // A picture too large for memory is a failed export, not an exception.
    std::vector<unsigned char> rgba;
    std::vector<unsigned char> indices;
    try {
        rgba.resize(width * height * 4);
        indices.resize(width * height);
    } catch (const std::bad_alloc&) {
        report("MagickExportImagePixels() error.\r\n");
        return 0;
    }
    if (width == 0 || height == 0 ||
        MagickExportImagePixels(wand, 0, 0, width, height, "RGBA", CharPixel, rgba.data()) !=
            MagickTrue) {
        report("MagickExportImagePixels() error.\r\n");
        return 0;
    }
    // A picture whose alpha channel is off is opaque, whatever the switched-off
    // channel still holds (the library leaves it as it was, or unset after a
    // decode or a resize); exported as it is, stale values would turn opaque
    // pixels transparent and make the palette depend on memory left over from
    // earlier pictures.
    if (MagickGetImageAlphaChannel(wand) != MagickTrue)
        for (std::size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 0xFF;

    std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
    if (!attr) {
        report("liq_image_quantize() error.\r\n");
        return 0;
    }
    std::unique_ptr<liq_image, LiqImageDeleter> image(liq_image_create_rgba(
        attr.get(), rgba.data(), static_cast<int>(width), static_cast<int>(height), 0));
    if (colours >= 2 && colours <= 256)
        liq_set_max_colors(attr.get(), static_cast<int>(colours));

    liq_result* quantised = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK || !quantised) {
        report("liq_image_quantize() error.\r\n");
        return 0;
    }
    std::unique_ptr<liq_result, LiqResultDeleter> result(quantised);

    liq_set_dithering_level(result.get(), 1.0f);
    if (liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) !=
        LIQ_OK) {
        report("liq_write_remapped_image() error.\r\n");
        return 0;
    }

    const liq_palette* palette = liq_get_palette(result.get());
    LodepngState state;
    LodePNGState* s = state.get();
    s->info_raw.colortype = LCT_PALETTE;
    s->info_raw.bitdepth = 8;
    s->info_png.color.colortype = LCT_PALETTE;
    s->info_png.color.bitdepth = 8;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& c = palette->entries[i];
        lodepng_palette_add(&s->info_raw, c.r, c.g, c.b, c.a);
        lodepng_palette_add(&s->info_png.color, c.r, c.g, c.b, c.a);
    }
    // encoder.auto_convert stays on: lodepng may store fewer bits per index, or
    // drop the transparency chunk, when the pixels allow it.

    unsigned char* png = nullptr;
    size_t pngSize = 0;
    unsigned error = lodepng_encode(&png, &pngSize, indices.data(), static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), s);
    std::unique_ptr<unsigned char, FreeDeleter> encoded(png);
    if (error != 0) {
        report(std::string("lodepng_encode() error: ") + lodepng_error_text(error) + "\r\n");
        return 0;
    }
    out.bytes = std::move(encoded);
    out.size = pngSize;
    return 1;
}

int writePng8File(MagickWand* wand, unsigned colours, const std::string& path) {
    Png8Data data;
    if (!getPng8Data(wand, colours, data))
        return 0;

    // Written beside the target and renamed over it, so a failure never leaves a
    // truncated picture where the old one was.
    std::string temporary = temporaryPathBeside(path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        report(fileError("fopen", path, errno));
        return 0;
    }
    int err = writeAll(fd, data.data(), data.size);
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        discardTemporaryFile(temporary);
        report(fileError("fwrite", path, err));
        return 0;
    }
    errno = 0;
    if (!commitTemporaryFile(temporary, path)) {
        // The failed rename is the last call that sets errno on that path (the
        // clean-up after it succeeds), so errno still names its reason.
        report(fileError("fwrite", path, errno != 0 ? errno : EIO));
        return 0;
    }
    return 1;
}

}  // namespace rz
