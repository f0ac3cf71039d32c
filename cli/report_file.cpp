/*
 * Turns each picture's result into one JSON object line and appends it to a report file that
 * several worker threads share. jsonString walks the text byte by byte, escaping ASCII quotes,
 * backslashes and controls. It checks each non-ASCII byte with utf8SequenceLength and copies whole
 * well-formed sequences. reportLine builds the four-field object from it, and ReportFile writes
 * and flushes each line under a mutex. Any write, flush or close failure is remembered until close
 * returns it.
 */
#include "cli/report_file.h"

namespace rz {
namespace {

// Length of the well-formed UTF-8 sequence at `text[i]`, 0 when there is none
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The second byte's range is narrowed by the lead: E0 needs A0..BF (shorter forms are
    // overlong), ED stops at 9F (excludes surrogates), F0 needs 90.. and F4 stops at 8F (keeps the
    // code point at or below U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Example: E2 82 AC has lead E2, so the length is 3; 82 lies in 80..BF and AC is a
    // continuation byte, so the result is 3.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The bounds check comes before any later byte is read, so a sequence cut off at the end of
    // the text yields 0 rather than reading past it.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

const char* statusName(ReportStatus status) {
    switch (status) {
        case ReportStatus::Written:
            return "written";
        case ReportStatus::Failed:
            return "failed";
        case ReportStatus::Skipped:
            return "skipped";
    }
    // Reached only for a value outside the three enumerators.
    return "failed";
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        static const char hex[] = "0123456789abcdef";
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text, i);
        // Only the one bad byte is replaced and the scan goes on at the next byte, so a valid
        // sequence right after it is kept.
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out + "\"";
}

std::string reportLine(std::string_view source, std::string_view output, ReportStatus status,
                       std::string_view message) {
    return "{\"source\":" + jsonString(source) + ",\"output\":" + jsonString(output) +
           ",\"status\":\"" + statusName(status) + "\",\"message\":" + jsonString(message) + "}\n";
}

ReportFile::~ReportFile() {
    close();
}

bool ReportFile::open(const std::string& path) {
    close();
    // Reset so a failure from an earlier file does not mark this one.
    failed_ = false;
    // Mode "w" creates the file or truncates it.
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void ReportFile::add(std::string_view source, std::string_view output, ReportStatus status,
                     std::string_view message) {
    // The line is built before the lock is taken, so formatting never holds up other threads.
    const std::string line = reportLine(source, output, status, message);
    std::lock_guard guard(lock_);
    // Adding to a report that was never opened, or is already closed, does nothing.
    if (file_ == nullptr)
        return;
    // Each line is flushed at once so a killed process leaves only complete lines behind.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        failed_ = true;
}

bool ReportFile::close() {
    std::lock_guard guard(lock_);
    if (file_ != nullptr) {
        if (std::fclose(file_) != 0)
            failed_ = true;
        file_ = nullptr;
    }
    // failed_ is cleared only by open, so a second close still reports a failure seen earlier.
    return !failed_;
}

}  // namespace rz
