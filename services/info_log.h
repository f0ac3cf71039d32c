#pragma once
// The text rule of the information log window: entries are appended with a blank
// line after them, and when the field would reach its limit the older half of the
// text is dropped first. Counted in UTF-16 units, the units of the text field.

#include <cstddef>
#include <string>
#include <string_view>

namespace rz {

inline constexpr std::size_t kInfoLogFieldLimit = 64000;

// Appends `entry` and "\r\n\r\n" to `field` by the log's rule.
void appendInfoLogEntry(std::u16string& field, std::u16string_view entry,
                        std::size_t limit = kInfoLogFieldLimit - 1);

}  // namespace rz
