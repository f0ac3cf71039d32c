// Any file a user adds reaches the format sniffer, GIF block walk included.
#include <cstddef>
#include <cstdint>

#include "batch/picture_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rz::MemoryByteReader reader({data, size});
    int code = rz::sniffPictureFormat(reader);
    if (code != rz::kFormatAnimatedGif && code != rz::kFormatUnrecognised &&
        (code < rz::kFormatJpeg || code > rz::kFormatTiff))
        __builtin_trap();  // only real codes and the two content failures
    return 0;
}
