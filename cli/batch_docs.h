#pragma once
// The man page and the bash completion of rorazere-batch, made from its option
// table at build time.

#include <string>

namespace rz {

// roff source of rorazere-batch(1).
std::string batchManPage(std::string_view version);

// A bash completion script for rorazere-batch.
std::string batchBashCompletion();

}  // namespace rz
