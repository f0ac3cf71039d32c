#pragma once
// Each running process keeps its scratch files (the image library's pixel
// caches, which reach gigabytes on a large picture) in a folder of its own below
// the program's temp folder, locked for as long as the process lives. A process
// killed outright cannot clean up after itself; the next one to start removes
// every such folder whose lock nobody holds any more.

#include <string>

namespace rz {

// Creates and locks this process's folder below `tempFolder` (once per process;
// later calls return the same folder). Empty when it cannot be made.
std::string claimProcessTemporaryFolder(const std::string& tempFolder);

// Removes the folders below `tempFolder` of processes that have ended. Returns
// how many were removed. Folders of running processes are left alone.
int removeStaleTemporaryFolders(const std::string& tempFolder);

}  // namespace rz
