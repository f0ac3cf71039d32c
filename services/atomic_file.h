#pragma once
// The one way a user's file is written: the bytes go into a file of their own
// first (unnamed where the file system offers it, so a killed process leaves
// nothing behind), flushed to disk, and only then given their final name. A
// replaced file is either its old bytes or the complete new ones; a new file
// never takes a name that something else holds.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace rz {

// What tells one version of a file from another: a file put in its place (new
// inode), rewritten in place (size or modification time) or on another disk.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (links followed); nullopt when missing.
std::optional<FileIdentity> identityOf(const std::string& path);

// The file a write to `path` must change: the file a symbolic link points at
// (the link itself stays), else `path`. A dangling link gives nullopt.
std::optional<std::string> fileBehindLinks(const std::string& path);

// True when the file's own permission bits forbid this process to write it, as
// an editor reads them: the owner, group or other bits that apply to us, and
// for root any write bit at all (root's power to write anything is not the
// user's wish to have it written).
bool isWriteProtected(const std::string& path);

// A file being written, not yet in place. Destroying it without `replace` or
// `createAs` succeeding leaves nothing on disk.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Starts the file in the folder of `target` (which need not exist yet).
    // False with `err` set when the folder cannot take a new file.
    bool open(const std::string& target, int& err);

    // All the bytes, then flushed to disk. False with `err` on failure.
    bool write(std::string_view bytes, int& err);
    int fd() const { return fd_; }

    // Puts the file in place of `target` (the file behind a symbolic link),
    // keeping the old file's permissions and, where allowed, its owner. With
    // `expected`, the target must still be that file, else nothing is replaced
    // and `err` is ESTALE. A write-protected target (isWriteProtected) is not
    // replaced when `respectWriteProtection`: `err` is EACCES.
    bool replace(const std::string& target, int& err,
                 const std::optional<FileIdentity>& expected = std::nullopt,
                 bool respectWriteProtection = false);

    // Gives the file the name `path` only if nothing holds that name: `err` is
    // EEXIST when something does, and the pending file stays for another name.
    // `flushFolder` makes the new name itself survive a crash; a result that
    // replaces nothing can go without (after a crash it is simply made again).
    bool createAs(const std::string& path, int& err, bool flushFolder = true);

private:
    void discard();

    int fd_ = -1;
    std::string named_;  // the hidden name beside the target, when unnamed files are not offered
};

// Returns true on success. On failure, `error` (when given) receives the system's
// reason as text.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// Where a write failed, for messages that name the step.
struct AtomicWriteError {
    enum class Stage { Open, Write, Commit } stage = Stage::Open;
    int error = 0;  // errno
    std::string text;
};
bool writeFileAtomically(const std::string& path, std::string_view bytes, AtomicWriteError* error);

// For writers that produce the file themselves by name (a download): a
// temporary name beside `target`, and the final step that moves it over the
// target. `discard` removes a temporary that is not needed.
std::string temporaryPathBeside(const std::string& target);
bool commitTemporaryFile(const std::string& temporary, const std::string& target,
                         std::string* error = nullptr);
void discardTemporaryFile(const std::string& temporary);

// Whole file into memory; false when it cannot be read or is not a regular file.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace rz
