#pragma once
// Palette PNG ("PNG-8") output with a chosen number of colours: the picture is
// exported as 8-bit RGBA, quantised with dithering by libimagequant and encoded
// by lodepng. The library's own PNG writer is not used for this.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include <wand/MagickWand.h>

namespace rz {

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

// A complete PNG file in memory.
struct Png8Data {
    std::unique_ptr<unsigned char, FreeDeleter> bytes;
    std::size_t size = 0;

    const unsigned char* data() const { return bytes.get(); }
};

// 1 with the PNG bytes of the wand's current image in `out`; 0 after one message
// to the information log. `colours` between 2 and 256 caps the palette; any other
// value leaves the quantiser's own maximum of 256. Sets the wand's format to
// "PNG"; the wand stays the caller's.
int getPng8Data(MagickWand* wand, unsigned colours, Png8Data& out);

// 1 when the whole file was written (atomically: the old file stays whole on any
// failure); 0 after one message to the information log.
int writePng8File(MagickWand* wand, unsigned colours, const std::string& path);

}  // namespace rz
