#pragma once
// The source-format boxes of the tools that read several formats. The ticked
// boxes are kept together as one bit set; each box selects the files whose names
// end in one of its endings, compared without regard to case.

#include <array>
#include <span>
#include <string_view>

namespace rz {

struct SourceFormatBox {
    int bit;                                  // the box's value is 1 << bit
    std::string_view box;                     // the box's text, also its name for --set
    std::array<std::string_view, 2> endings;  // empty strings are unused
    bool shown = true;                        // "heic" is kept but never offered
};

std::span<const SourceFormatBox> sourceFormatBoxes();

// Every box, the shown and the hidden one: what the headless front end reads
// when no bit set is given.
inline constexpr int kAllSourceFormats = 0x7FF;

// True when `path` ends in an ending of a box ticked in `bits`.
bool matchesSourceFormats(std::string_view path, int bits);

// "jpg,png" or a decimal number as a bit set; -1 when the text is neither or
// names a box that does not exist.
int parseSourceFormats(std::string_view text);

}  // namespace rz
