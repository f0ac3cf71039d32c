/*
 * Maps each source-format box to a fixed bit and up to two file-name endings, tests a path against
 * a ticked bit set, and reads a bit set written either as a decimal number or as comma-separated
 * box names.
 */
#include "tools/source_formats.h"

#include <charconv>

#include "services/ascii_text.h"

namespace rz {
namespace {

// The bits are what stored bit sets mean, so changing a box's bit changes what existing stored
// sets select.
constexpr std::array<SourceFormatBox, 11> kBoxes{{
    {0, "jpg", {".jpg", ".jpeg"}},
    {1, "png", {".png", ""}},
    {2, "gif", {".gif", ""}},
    {3, "bmp", {".bmp", ""}},
    {4, "psd", {".psd", ""}},
    {5, "tif", {".tif", ".tiff"}},
    {6, "svg", {".svg", ""}},
    // Kept so stored bit sets keep their meaning; no file is selected by it.
    {7, "heic", {"", ""}, false},
    {8, "webp", {".webp", ""}},
    {9, "dng", {".dng", ""}},
    {10, "jfif", {".jfif", ""}},
}};

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() &&
           equalsIgnoringAsciiCase(text.substr(text.size() - ending.size()), ending);
}

}  // namespace

std::span<const SourceFormatBox> sourceFormatBoxes() {
    return kBoxes;
}

bool matchesSourceFormats(std::string_view path, int bits) {
    for (const SourceFormatBox& box : kBoxes) {
        // Example: bits 3 ticks jpg and png, so "A.JPEG" matches through jpg's second ending.
        if ((bits & (1 << box.bit)) == 0)
            continue;
        for (std::string_view ending : box.endings)
            if (!ending.empty() && endsWithIgnoringCase(path, ending))
                return true;
    }
    return false;
}

int parseSourceFormats(std::string_view text) {
    int number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // A whole decimal text is the bit set itself, 0 included; above 0x7FF it is refused.
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size())
        return number >= 0 && number <= kAllSourceFormats ? number : -1;
    int bits = 0;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view name = trimBlanks(text.substr(0, comma));
        bool known = false;
        for (const SourceFormatBox& box : kBoxes) {
            // Names are compared without case after trimming blanks; the hidden "heic" is still
            // accepted.
            if (equalsIgnoringAsciiCase(name, box.box)) {
                bits |= 1 << box.bit;
                known = true;
            }
        }
        if (!known)
            return -1;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    // An empty name matches no box, so "jpg,,png" gives -1, while "jpg," ends the loop after jpg
    // and gives 1.
    return bits == 0 ? -1 : bits;
}

}  // namespace rz
