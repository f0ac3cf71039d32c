#include "services/temporary_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace rz {
namespace {

constexpr const char* kOwnedPrefix = "run-";
constexpr const char* kStagingPrefix = ".new-";
constexpr const char* kLockName = "lock";
// A folder still being set up carries no lock yet; one left that way for this
// long belongs to a process that died while setting it up.
constexpr std::time_t kStagingGraceSeconds = 3600;

std::string joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::vector<std::string> entriesStartingWith(const std::string& folder, std::string_view prefix) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return names;
    while (dirent* d = readdir(dir.get())) {
        std::string_view name = d->d_name;
        if (name.starts_with(prefix))
            names.emplace_back(name);
    }
    return names;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

}  // namespace

std::string claimProcessTemporaryFolder(const std::string& tempFolder) {
    static std::mutex lock;
    static std::string claimed;
    std::lock_guard guard(lock);
    if (!claimed.empty() || tempFolder.empty())
        return claimed;
    // Set up under a name the sweep of another process does not take, locked,
    // and only then given the name the sweep looks at: a sweep never sees the
    // folder of a living process unlocked.
    std::string staging = joined(tempFolder, std::string(kStagingPrefix) + "XXXXXX");
    if (mkdtemp(staging.data()) == nullptr)
        return {};
    int fd = open(joined(staging, kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            close(fd);
        removeTree(staging);
        return {};
    }
    const std::string suffix = staging.substr(staging.size() - 6);
    const std::string owned =
        joined(tempFolder, kOwnedPrefix + std::to_string(getpid()) + "-" + suffix);
    if (std::rename(staging.c_str(), owned.c_str()) != 0) {
        close(fd);
        removeTree(staging);
        return {};
    }
    // The descriptor stays open, and the lock held, until the process ends.
    claimed = owned;
    return claimed;
}

int removeStaleTemporaryFolders(const std::string& tempFolder) {
    int removed = 0;
    for (const std::string& name : entriesStartingWith(tempFolder, kOwnedPrefix)) {
        const std::string folder = joined(tempFolder, name);
        int fd = open(joined(folder, kLockName).c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;  // not one of ours, or being removed by another sweep
        // The lock is ours only when its owner is gone; we keep it while removing
        // so that a second sweep leaves the folder to us.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeTree(folder);
            ++removed;
        }
        close(fd);
    }
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : entriesStartingWith(tempFolder, kStagingPrefix)) {
        const std::string folder = joined(tempFolder, name);
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0 && now - st.st_mtime > kStagingGraceSeconds) {
            removeTree(folder);
            ++removed;
        }
    }
    return removed;
}

}  // namespace rz
