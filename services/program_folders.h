#pragma once
// The program's two folders. `ProgramFolder` holds config.dat, sz/, temp/ and icc/;
// it is the executable's folder when that is writable (a portable copy, the build
// tree), otherwise the per-user data folder $XDG_DATA_HOME/VendaroRurero.

#include <string>
#include <string_view>

namespace rz {

struct ProgramFolderInputs {
    std::string executableFolder;  // empty when it could not be read
    bool executableFolderWritable = false;
    std::string xdgDataHome;  // $XDG_DATA_HOME, may be empty
    std::string home;         // $HOME, may be empty
    std::string currentDirectory;
};

// Pure rule, no file system access.
std::string chooseProgramFolder(const ProgramFolderInputs& in);

// "%stemp" when the folder ends with '/', "%s/temp" otherwise.
std::string tempFolderFor(std::string_view programFolder);

// Reads the environment, fixes both folders for the process, creates them when
// missing and makes `ProgramFolder` the current directory. Returns false when the
// program folder cannot be created or entered.
bool initProgramFolders();

// For tests and tools that run without start-up: fix the folders explicitly.
void setProgramFolderForTesting(const std::string& folder);

const std::string& ProgramFolder();
const std::string& TempFolder();

// Folder of the running executable, whatever `ProgramFolder` turned out to be.
const std::string& ExecutableFolder();

// Where the files that ship with the program live (policy.xml, web/, samples/):
// beside the executable in the build tree and in a portable copy, or
// `kDataFolderFromExecutable` below it once installed (bin/ -> share/rorazere),
// found relative to the executable so a moved prefix still works.
struct DataFolderChoice {
    std::string folder;
    bool installed = false;  // the executable sits in an installed bin/ folder
};
using HasShippedData = bool (*)(const std::string& folder);
DataFolderChoice chooseDataFolder(const std::string& executableFolder, HasShippedData hasData);

// The shipped data folder of this process (fixed by `initProgramFolders`, or
// looked up on first use).
const std::string& DataFolder();

}  // namespace rz
