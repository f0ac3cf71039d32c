/*
 * Works out the program's folders once at startup: the executable's folder, the folder of the
 * shipped data (beside the executable or in an installed share path), the writable program folder
 * and its temp subfolder. initProgramFolders gathers inputs from /proc/self/exe, the environment
 * and the working directory, and passes them to the pure chooser functions. It then creates the
 * folders and changes into the program folder. ExecutableFolder and DataFolder fill their values
 * lazily when initialisation has not run, while ProgramFolder and TempFolder just return what was
 * set.
 */
#include "services/program_folders.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rz {
namespace {

// Written by initProgramFolders or setProgramFolderForTesting and by the lazy accessors, without
// locking.
std::string gProgramFolder;
std::string gTempFolder;
std::string gExecutableFolder;
std::string gDataFolder;

#ifndef RORAZERE_DATA_FROM_BIN
#define RORAZERE_DATA_FROM_BIN "../share/rorazere"
#endif

// Shipped data is recognised by a readable policy.xml.
bool hasPolicyFile(const std::string& folder) {
    return access((folder + "/policy.xml").c_str(), R_OK) == 0;
}

std::string readExecutableFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the result is built from the returned length n.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // An executable at the root keeps "/" rather than an empty folder.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string currentDirectory() {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr)
        return ".";
    return buf;
}

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool makeFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

// Tried in order: a writable executable folder, an absolute XDG_DATA_HOME, then HOME/.local/share,
// then the executable folder even if not writable, and last the working directory. With
// XDG_DATA_HOME unset and HOME "/home/u", the result is "/home/u/.local/share/VendaroRurero".
std::string chooseProgramFolder(const ProgramFolderInputs& in) {
    if (!in.executableFolder.empty() && in.executableFolderWritable)
        return in.executableFolder;
    std::string data = in.xdgDataHome;
    if (data.empty() || data[0] != '/') {
        if (!in.home.empty()) {
            data = in.home + "/.local/share";
        } else if (!in.executableFolder.empty()) {
            return in.executableFolder;
        } else {
            return in.currentDirectory;
        }
    }
    return data + "/VendaroRurero";
}

std::string tempFolderFor(std::string_view programFolder) {
    std::string t(programFolder);
    // Adds a slash only when missing: "/a" and "/a/" both give "/a/temp".
    if (t.empty() || t.back() != '/')
        t += '/';
    return t + "temp";
}

DataFolderChoice chooseDataFolder(const std::string& executableFolder, HasShippedData hasData) {
    if (executableFolder.empty() || hasData(executableFolder))
        return {executableFolder, false};
    // For "/usr/bin" with the default relative path this normalises to "/usr/share/rorazere".
    std::string installed = (std::filesystem::path(executableFolder) / RORAZERE_DATA_FROM_BIN)
                                .lexically_normal()
                                .string();
    if (hasData(installed))
        return {installed, true};
    // installed is true only when the data was found through the relative path.
    return {executableFolder, false};
}

bool initProgramFolders() {
    ProgramFolderInputs in;
    in.executableFolder = readExecutableFolder();
    const DataFolderChoice data = chooseDataFolder(in.executableFolder, hasPolicyFile);
    gDataFolder = data.folder;
    // An installed program never keeps settings in bin/, even when it is writable
    // (root running it from /usr/bin): that folder belongs to the package manager.
    in.executableFolderWritable = !data.installed && !in.executableFolder.empty() &&
                                  access(in.executableFolder.c_str(), W_OK) == 0;
    in.xdgDataHome = envOrEmpty("XDG_DATA_HOME");
    in.home = envOrEmpty("HOME");
    in.currentDirectory = currentDirectory();
    // Falls back to the working directory when /proc/self/exe cannot be read.
    gExecutableFolder = in.executableFolder.empty() ? in.currentDirectory : in.executableFolder;
    if (gDataFolder.empty())
        gDataFolder = gExecutableFolder;
    gProgramFolder = chooseProgramFolder(in);
    gTempFolder = tempFolderFor(gProgramFolder);
    // Only a missing program folder is fatal; a failed temp folder is not. The chdir makes
    // relative paths resolve inside the program folder.
    if (!makeFolder(gProgramFolder))
        return false;
    makeFolder(gTempFolder);
    return chdir(gProgramFolder.c_str()) == 0;
}

void setProgramFolderForTesting(const std::string& folder) {
    gProgramFolder = folder;
    gTempFolder = tempFolderFor(folder);
    if (gExecutableFolder.empty())
        gExecutableFolder = readExecutableFolder();
    makeFolder(gTempFolder);
}

const std::string& ProgramFolder() {
    return gProgramFolder;
}
const std::string& TempFolder() {
    return gTempFolder;
}
const std::string& ExecutableFolder() {
    if (gExecutableFolder.empty())
        gExecutableFolder = readExecutableFolder();
    return gExecutableFolder;
}

const std::string& DataFolder() {
    if (gDataFolder.empty())
        gDataFolder = chooseDataFolder(ExecutableFolder(), hasPolicyFile).folder;
    return gDataFolder;
}

}  // namespace rz
