/*
 * Returns a nonempty path unchanged only when its GBK length is known and at most kMaxPathBytes.
 */
#include "services/library_path.h"

#include "services/gbk.h"

namespace rz {

std::optional<std::string> toLibraryPath(std::string_view path) {
    if (path.empty())
        return std::nullopt;
    auto bytes = gbkByteLength(path);
    if (!bytes || *bytes > kMaxPathBytes)
        return std::nullopt;
    return std::string(path);
}

}  // namespace rz
