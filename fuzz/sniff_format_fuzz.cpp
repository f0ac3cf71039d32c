// Any file a user adds reaches the format sniffer, GIF block walk and ISO
// media brands included.
#include <cstddef>
#include <cstdint>

#include "batch/picture_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rz::MemoryByteReader reader({data, size});
    int code = rz::sniffPictureFormat(reader);
    if (code != rz::kFormatAnimatedGif && code != rz::kFormatUnrecognised &&
        code != rz::kFormatAnimation && (code < rz::kFormatJpeg || code > rz::kFormatAvif))
        __builtin_trap();  // only real codes and the content failures
    // Naming a format nobody takes reads the same untrusted bytes.
    (void)rz::unsupportedFormatName(reader, "x.tga");
    return 0;
}
