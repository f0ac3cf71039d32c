#pragma once
// The one way a user's file is replaced: a temporary file beside the target,
// flushed to disk, then renamed over it. A failure at any point leaves the old
// file whole and removes the temporary.

#include <string>
#include <string_view>

namespace rz {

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

// For writers that produce the file themselves (the image library writing a
// JPEG, a download): a temporary name beside `target`, and the final step that
// moves it over the target. `discard` removes a temporary that is not needed.
std::string temporaryPathBeside(const std::string& target);
bool commitTemporaryFile(const std::string& temporary, const std::string& target,
                         std::string* error = nullptr);
void discardTemporaryFile(const std::string& temporary);

// Whole file into memory; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& out);

}  // namespace rz
