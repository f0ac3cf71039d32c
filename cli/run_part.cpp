#include "cli/run_part.h"

#include "batch/sharding.h"

namespace rz {

std::vector<RunItem> selectRunPart(
    const std::vector<RunItem>& items, const RunOptions& options, const RunPart& part,
    const std::function<void(const RunItem&, const std::string& result)>& onSkipped) {
    std::vector<RunItem> chosen;
    for (std::size_t index : shardOfRun(items, options, part.part, part.parts))
        chosen.push_back(items[index]);
    if (!part.skipExisting || options.overwrite)
        return chosen;
    // A picture's earlier result is the name a fresh run would give it: for the
    // first of a group that is its first candidate, for "a.gif" after "a.png" it
    // is "a(2).jpg". Groups are whole within a part, so the part alone decides.
    // A run writes each group in list order, so what an interrupted run left is
    // a leading run of every group, and the rest get their names as before.
    const std::vector<std::string> names = freshRunOutputNames(chosen, options);
    std::vector<RunItem> left;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (resultIsCurrent(names[i], chosen[i].path))
            onSkipped(chosen[i], names[i]);
        else
            left.push_back(chosen[i]);
    }
    return left;
}

}  // namespace rz
