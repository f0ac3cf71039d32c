#pragma once
// The few file-system questions every layer asks, answered one way.

#include <string>
#include <string_view>

namespace rz {

bool pathExists(const std::string& path);    // anything by that name, a folder too
bool fileExists(const std::string& path);    // a readable file; a folder does not count
bool folderExists(const std::string& path);  // exists and is a directory

// folder + "/" + name, without doubling a slash the folder ends with.
std::string joinPath(std::string_view folder, std::string_view name);

// A file or folder of the program folder (config.dat, icc, sz, temp...).
std::string inProgramFolder(std::string_view name);

}  // namespace rz
