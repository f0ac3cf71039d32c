// config.dat and .sz profiles come from other machines and hand edits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings/processing_settings.h"
#include "services/gbk.h"

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool fits(const std::string& text, std::size_t capacity) {
    auto length = rz::gbkByteLength(text);
    return length && *length < capacity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rz::ProcessingSettings s = rz::parseSettingsText(bytes);

    check(fits(s.sy_text, rz::kSyTextCapacity));
    check(fits(s.sy_text_fontName, rz::kFontNameCapacity));
    check(fits(s.sy_text_htmlColor, rz::kHtmlColorCapacity));
    check(fits(s.sy_image, rz::kSyImageCapacity));
    check(s.zoomUnit == 0 || s.zoomUnit == 1);
    check(s.qualityMode == 0 || s.qualityMode == 1);
    check(s.maxFileSize == 0 || (s.maxFileSize >= 1 && s.maxFileSize <= 99999));

    // What the writer makes of it reads back to the same text.
    std::string first;
    if (!rz::settingsText(s, first))
        return 0;
    rz::ProcessingSettings again = rz::parseSettingsText(first);
    std::string second;
    check(rz::settingsText(again, second));
    check(first == second);
    again.fSizeValue = s.fSizeValue;  // the only field the writer rounds
    check(again == s);
    return 0;
}
