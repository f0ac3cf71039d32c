// The status-bar line reads the header of whatever file is selected.
#include <cstddef>
#include <cstdint>

#include "batch/header_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rz::MemoryByteReader reader({data, size});
    if (auto info = rz::readPictureHeader(reader)) {
        if (info->width <= 0 || info->height <= 0 || info->size <= 0)
            __builtin_trap();
        std::string line = rz::formatInfoLine(info->width, info->height, "X", info->size);
        if (line.empty())
            __builtin_trap();
    }
    return 0;
}
