// Text from settings files made elsewhere reaches the GBK boundary unchecked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto utf8 = rz::gbkToUtf8(bytes)) {
        auto back = rz::utf8ToGbk(*utf8);
        if (!back || *back != bytes)
            __builtin_trap();  // GBK round trip must be exact
    }
    std::string cut = rz::cutToGbkBytes(bytes, size / 2);
    auto length = rz::gbkByteLength(cut);
    if (!length || *length > size / 2)
        __builtin_trap();
    return 0;
}
