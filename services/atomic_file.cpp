#include "services/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace rz {
namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Makes a new name durable; a failure here is not worth failing the write.
void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// An unnamed file is given a name through its /proc entry, which needs no
// privilege (the AT_EMPTY_PATH form does). Without /proc the hidden named file
// is the only way.
bool canNameUnnamedFiles() {
    static const bool usable = access("/proc/self/fd", X_OK) == 0;
    return usable;
}

bool linkDescriptor(int fd, const std::string& path, int& err) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    err = errno;
    return false;
}

bool inOurGroups(gid_t gid) {
    if (gid == getegid())
        return true;
    int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    n = getgroups(n, groups.data());
    for (int i = 0; i < n; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

bool writeProtected(const struct stat& st) {
    const uid_t me = geteuid();
    if (me == 0)
        return (st.st_mode & 0222) == 0;
    if (st.st_uid == me)
        return (st.st_mode & S_IWUSR) == 0;
    if (inOurGroups(st.st_gid))
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

FileIdentity identityFrom(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec),
            st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return identityFrom(st);
}

std::optional<std::string> fileBehindLinks(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

bool isWriteProtected(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && writeProtected(st);
}

PendingFile::~PendingFile() {
    discard();
}

void PendingFile::discard() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!named_.empty())
        unlink(named_.c_str());
    named_.clear();
}

bool PendingFile::open(const std::string& target, int& err) {
    discard();
    if (canNameUnnamedFiles()) {
        // Beside the file a link points at: the file must end up on its disk.
        const std::string folder = folderOf(fileBehindLinks(target).value_or(target));
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            return true;
        // File systems without unnamed files (and folders we cannot write, which
        // the named attempt reports the same way) fall through.
    }
    named_ = temporaryPathBeside(fileBehindLinks(target).value_or(target));
    fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        err = errno;
        named_.clear();
        return false;
    }
    return true;
}

bool PendingFile::write(std::string_view bytes, int& err) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (fsync(fd_) != 0) {
        err = errno;
        return false;
    }
    return true;
}

bool PendingFile::replace(const std::string& target, int& err,
                          const std::optional<FileIdentity>& expected,
                          bool respectWriteProtection) {
    if (fd_ < 0) {
        err = EBADF;
        return false;
    }
    const std::optional<std::string> behind = fileBehindLinks(target);
    if (!behind) {
        err = ENOENT;
        return false;
    }
    const std::string& real = *behind;
    struct stat old {};
    const bool exists = stat(real.c_str(), &old) == 0;
    if (expected && (!exists || identityFrom(old) != *expected)) {
        err = ESTALE;
        return false;
    }
    if (exists) {
        if (respectWriteProtection && writeProtected(old)) {
            err = EACCES;
            return false;
        }
        // The replacement is the same file to the user: same permissions, and the
        // same owner when we may give it (root working on someone's pictures).
        fchmod(fd_, old.st_mode & 07777);
        if (geteuid() == 0)
            (void)!fchown(fd_, old.st_uid, old.st_gid);
    }
    std::string staged = named_;
    if (staged.empty()) {
        // An unnamed file cannot be renamed; it gets a hidden name for the
        // moment between link and rename.
        for (int attempt = 0;; ++attempt) {
            staged = temporaryPathBeside(real);
            if (linkDescriptor(fd_, staged, err))
                break;
            if (err != EEXIST || attempt > 100)
                return false;
        }
    }
    if (std::rename(staged.c_str(), real.c_str()) != 0) {
        err = errno;
        unlink(staged.c_str());
        named_.clear();
        return false;
    }
    named_.clear();
    close(fd_);
    fd_ = -1;
    syncFolder(folderOf(real));
    return true;
}

bool PendingFile::createAs(const std::string& path, int& err, bool flushFolder) {
    if (fd_ < 0) {
        err = EBADF;
        return false;
    }
    if (named_.empty()) {
        if (!linkDescriptor(fd_, path, err))
            return false;
    } else if (link(named_.c_str(), path.c_str()) == 0) {
        unlink(named_.c_str());
    } else if (errno == EEXIST) {
        err = EEXIST;
        return false;
    } else if (renameat2(AT_FDCWD, named_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            err = errno;
            return false;
        }
        // Neither hard links nor an exclusive rename (some network disks):
        // claim the name with an exclusive create, then move the bytes onto it.
        int claim = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (claim < 0) {
            err = errno;
            return false;
        }
        close(claim);
        if (std::rename(named_.c_str(), path.c_str()) != 0) {
            err = errno;
            unlink(path.c_str());
            return false;
        }
    }
    named_.clear();
    close(fd_);
    fd_ = -1;
    if (flushFolder)
        syncFolder(folderOf(path));
    return true;
}

std::string temporaryPathBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    auto slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // Hidden, and unique per process and call, so two workers never collide.
    return folder + "." + name + ".part-" + std::to_string(getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

bool commitTemporaryFile(const std::string& temporary, const std::string& target,
                         std::string* error) {
    const std::string real = fileBehindLinks(target).value_or(target);
    struct stat old {};
    if (stat(real.c_str(), &old) == 0) {
        // Keep the permissions the user gave the file.
        chmod(temporary.c_str(), old.st_mode & 07777);
    }
    if (std::rename(temporary.c_str(), real.c_str()) != 0) {
        int err = errno;
        unlink(temporary.c_str());
        if (error)
            *error = std::strerror(err);
        errno = err;  // callers that report the step read it
        return false;
    }
    syncFolder(folderOf(real));
    return true;
}

void discardTemporaryFile(const std::string& temporary) {
    unlink(temporary.c_str());
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    AtomicWriteError detail;
    if (writeFileAtomically(path, bytes, &detail))
        return true;
    if (error)
        *error = detail.text;
    return false;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, AtomicWriteError* error) {
    auto fail = [&](AtomicWriteError::Stage stage, int err) {
        if (error)
            *error = {stage, err, std::strerror(err)};
        return false;
    };
    PendingFile file;
    int err = 0;
    if (!file.open(path, err))
        return fail(AtomicWriteError::Stage::Open, err);
    if (!file.write(bytes, err))
        return fail(AtomicWriteError::Stage::Write, err);
    if (!file.replace(path, err))
        return fail(AtomicWriteError::Stage::Commit, err);
    return true;
}

bool readWholeFile(const std::string& path, std::string& out) {
    // Only a regular file has an end: a device (/dev/zero) or a pipe would be
    // read until memory runs out, or forever.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        return false;
    out = std::move(ss).str();
    return true;
}

}  // namespace rz
