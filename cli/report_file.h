#pragma once
// The per-picture report of rorazere-batch (--report FILE): one JSON object per
// line with the source, the result, the status and the message, written as each
// picture ends, so a job engine can collect it even from a part that was killed.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace rz {

// A JSON string literal (quotes included). Control characters are escaped; bytes
// that are not UTF-8 become U+FFFD so every line stays valid JSON.
std::string jsonString(std::string_view text);

// "written", "failed", "skipped".
enum class ReportStatus { Written, Failed, Skipped };

std::string reportLine(std::string_view source, std::string_view output, ReportStatus status,
                       std::string_view message);

class ReportFile {
public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates or empties the file; false when it cannot be opened.
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }

    // One line, flushed at once. Safe to call from several threads.
    void add(std::string_view source, std::string_view output, ReportStatus status,
             std::string_view message);

    // False when a write failed since open.
    bool close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::mutex lock_;
};

}  // namespace rz
