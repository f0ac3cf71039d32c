#include "services/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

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

void setError(std::string* error, int err) {
    if (error)
        *error = std::strerror(err);
}

// Makes the rename itself durable; a failure here is not worth failing the write.
void syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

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
    struct stat old {};
    if (stat(target.c_str(), &old) == 0) {
        // Keep the permissions the user gave the file.
        chmod(temporary.c_str(), old.st_mode & 07777);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        int err = errno;
        unlink(temporary.c_str());
        setError(error, err);
        errno = err;  // callers that report the step read it
        return false;
    }
    syncFolder(folderOf(target));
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
    std::string temp = temporaryPathBeside(path);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(AtomicWriteError::Stage::Open, errno);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            close(fd);
            unlink(temp.c_str());
            return fail(AtomicWriteError::Stage::Write, err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    int err = fsync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        return fail(AtomicWriteError::Stage::Write, err);
    }
    std::string commitError;
    if (!commitTemporaryFile(temp, path, &commitError)) {
        return fail(AtomicWriteError::Stage::Commit, errno);
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& out) {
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
