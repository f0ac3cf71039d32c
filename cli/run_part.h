#pragma once
// Which of the listed pictures this invocation of rorazere-batch processes:
// its part of a split run (--shard K/N), without the pictures whose results an
// earlier run already wrote (--skip-existing).

#include <functional>
#include <string>
#include <vector>

#include "batch/batch_run.h"

namespace rz {

struct RunPart {
    int part = 1;  // from 1
    int parts = 1;
    bool skipExisting = false;
};

// `onSkipped` hears of each picture left alone, with its earlier result.
std::vector<RunItem> selectRunPart(
    const std::vector<RunItem>& items, const RunOptions& options, const RunPart& part,
    const std::function<void(const RunItem&, const std::string& result)>& onSkipped);

}  // namespace rz
