// The store file may be damaged by a crash, a full disk or a hand edit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/preferences_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto values = rz::parseStoreText(bytes);
    // Whatever was read is written so that it reads back the same.
    std::string text = rz::storeText(values);
    auto again = rz::parseStoreText(text);
    if (again.size() != values.size())
        __builtin_trap();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (again[i].kind != values[i].kind || again[i].name != values[i].name ||
            again[i].text != values[i].text || again[i].number != values[i].number) {
            __builtin_trap();
        }
    }
    if (rz::storeText(again) != text)
        __builtin_trap();
    return 0;
}
