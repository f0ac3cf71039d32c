/*
 * Appends entries to a log text, dropping the older half of the text when the limit would be
 * reached.
 */
#include "services/info_log.h"

namespace rz {

void appendInfoLogEntry(std::u16string& field, std::u16string_view entry, std::size_t limit) {
    const std::size_t n = field.size();
    if (n + entry.size() >= limit)
        field.erase(0, n / 2);
    field.append(entry);
    field.append(u"\r\n\r\n");
}

}  // namespace rz
