/*
 * Answers existence questions about paths and builds paths inside the program folder.
 */
#include "services/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/program_folders.h"

namespace rz {

bool pathExists(const std::string& path) {
    // An empty path never counts as existing.
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

bool fileExists(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO from hanging; a file this process cannot read counts as
    // absent.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return ok;
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string inProgramFolder(std::string_view name) {
    return joinPath(ProgramFolder(), name);
}

}  // namespace rz
