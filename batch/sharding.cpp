#include "batch/sharding.h"

#include <sys/stat.h>

#include <cstdint>
#include <set>

#include "batch/output_naming.h"
#include "services/ascii_text.h"

namespace rz {
namespace {

std::string withTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// FNV-1a: small, stable across machines, builds and library versions (unlike
// std::hash), which is what an agreed split needs.
std::uint64_t stableHash(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string runItemGroupKey(const RunItem& item, const RunOptions& options) {
    if (options.overwrite)
        return item.path;
    // Case is folded so that results on a case-insensitive disk (a camera card, a
    // shared folder) are kept apart as carefully as on a case-sensitive one.
    return lowerAscii(nameCollisionKey(withTrailingSlash(options.outputFolder), item.relativeFolder,
                                       options.keepStructure, baseNameOf(item.fileName)));
}

namespace {

// What decides a picture's part: its group key without the output folder, so
// machines that mount the shared storage at different places still agree. All
// pictures of one run share the output folder, so the groups stay the same.
std::string shardKey(const RunItem& item, const RunOptions& options) {
    if (options.overwrite)
        return item.relativeFolder + '/' + item.fileName;
    const std::string key = runItemGroupKey(item, options);
    const std::size_t folder = withTrailingSlash(options.outputFolder).size();
    return key.size() >= folder ? key.substr(folder) : key;
}

}  // namespace

std::vector<std::size_t> shardOfRun(const std::vector<RunItem>& items, const RunOptions& options,
                                    int part, int parts) {
    std::vector<std::size_t> chosen;
    if (parts < 1 || part < 1 || part > parts)
        return chosen;
    const auto wanted = static_cast<std::uint64_t>(part - 1);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (stableHash(shardKey(items[i], options)) % static_cast<std::uint64_t>(parts) == wanted)
            chosen.push_back(i);
    return chosen;
}

std::vector<std::string> freshRunOutputNames(const std::vector<RunItem>& items,
                                             const RunOptions& options) {
    const std::string folder = withTrailingSlash(options.outputFolder);
    // Only names of the same group can meet, so one set of taken names per run is
    // the same as one per group. Names compare as the disk does, exactly.
    std::set<std::string> taken;
    auto isTaken = [&](const std::string& name) { return taken.count(name) != 0; };
    std::vector<std::string> names;
    names.reserve(items.size());
    NameSearchStarts starts;
    for (const RunItem& item : items) {
        const std::string base = baseNameOf(item.fileName);
        const std::string first =
            outputCandidate(folder, item.relativeFolder, options.keepStructure, base, 1);
        int number = 1;
        names.push_back(chooseOutputName(folder, item.relativeFolder, options.keepStructure, base,
                                         isTaken, starts.startFor(first), &number));
        starts.taken(first, number);
        taken.insert(names.back());
    }
    return names;
}

bool resultIsCurrent(const std::string& result, const std::string& source) {
    struct stat out {};
    struct stat in {};
    if (stat(result.c_str(), &out) != 0 || !S_ISREG(out.st_mode) || stat(source.c_str(), &in) != 0)
        return false;
    // Not older rather than strictly newer: on disks that keep whole seconds a
    // result written in the same second as its source still counts.
    if (out.st_mtim.tv_sec != in.st_mtim.tv_sec)
        return out.st_mtim.tv_sec > in.st_mtim.tv_sec;
    return out.st_mtim.tv_nsec >= in.st_mtim.tv_nsec;
}

}  // namespace rz
