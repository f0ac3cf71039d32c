#pragma once
// Splitting one batch run over several machines or processes, and resuming an
// interrupted one.
//
// Pictures whose result names could interact form a group (the same groups the
// workers of one run keep in order). A part never splits a group, so the parts
// together write exactly the files, names and bytes of one run. A group goes to
// the part its key hashes to: machines that list the same folder agree on the
// split without talking to each other, and a file added between listings moves
// no other group.

#include <cstddef>
#include <string>
#include <vector>

#include "batch/batch_run.h"

namespace rz {

// The group of a picture: in folder mode the folder its result lands in and the
// base name with trailing "(n)" removed, case folded; in overwrite mode the
// source itself (results never meet).
std::string runItemGroupKey(const RunItem& item, const RunOptions& options);

// Indices of the pictures of part `part` (from 1) of `parts`, in list order.
std::vector<std::size_t> shardOfRun(const std::vector<RunItem>& items, const RunOptions& options,
                                    int part, int parts);

// Folder mode: the name each picture would get in a run into an output folder
// that held none of the names of its group, in list order.
std::vector<std::string> freshRunOutputNames(const std::vector<RunItem>& items,
                                             const RunOptions& options);

// True when `result` exists and is not older than `source`: the result of an
// earlier run of the same picture.
bool resultIsCurrent(const std::string& result, const std::string& source);

}  // namespace rz
