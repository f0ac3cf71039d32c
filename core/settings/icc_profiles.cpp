/*
 * Finds ICC profile files by name and loads their bytes. findIccProfile looks for a plain file
 * name in the program's own icc folder without descending into subfolders, then in each given
 * system folder and its subfolders, and the first folder holding a match wins. findIn does the
 * search inside one folder. Both loaders use that lookup, then readProfile, which accepts only
 * whole files carrying the ICC signature. loadSrgbProfile tells the user about a failure;
 * loadIccProfileNamed stays silent and returns the path it tried.
 */
#include "core/settings/icc_profiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "services/ascii_text.h"
#include "services/atomic_file.h"
#include "services/file_system.h"
#include "services/user_channel.h"

namespace rz {

namespace {

namespace fs = std::filesystem;

std::string programIccFolder() {
    return inProgramFolder("icc");
}

// Exact name first, then any spelling of it, in a stable order.
std::optional<std::string> findIn(const std::string& folder, std::string_view name,
                                  bool recursive) {
    // Errors are absorbed rather than thrown. A missing or unreadable folder yields no match, and
    // a walk that fails midway keeps the matches it already found.
    std::error_code ec;
    fs::path exact = fs::path(folder) / std::string(name);
    if (fs::is_regular_file(exact, ec))
        return exact.string();
    if (!fs::is_directory(folder, ec))
        return std::nullopt;

    std::vector<fs::path> matches;
    auto consider = [&](const fs::directory_entry& e) {
        std::error_code ignored;
        if (e.is_regular_file(ignored) &&
            equalsIgnoringAsciiCase(e.path().filename().string(), name)) {
            matches.push_back(e.path());
        }
    };
    if (recursive) {
        for (fs::recursive_directory_iterator
                 it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            consider(*it);
        }
    } else {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            consider(*it);
        }
    }
    if (matches.empty())
        return std::nullopt;
    // Sorting makes the pick independent of directory order. With a/SRGB.ICC and b/srgb.icc in one
    // tree, a/SRGB.ICC is chosen on every run.
    std::sort(matches.begin(), matches.end());
    return matches.front().string();
}

enum class ReadResult { Loaded, CannotOpen, CannotRead };

// A profile is whole bytes with the ICC signature; anything else would only fail
// later, silently, inside the pipeline.
ReadResult readProfile(const std::string& path, std::string& out) {
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return fileExists(path) ? ReadResult::CannotRead : ReadResult::CannotOpen;
    // The ICC header is 128 bytes, with its signature field at byte 36. The size test comes first
    // so that compare never starts past the end of a short file.
    if (bytes.size() < 128 || bytes.compare(36, 4, "acsp") != 0)
        return ReadResult::CannotRead;
    out = std::move(bytes);
    return ReadResult::Loaded;
}

// A name from the store names a file in a profile folder, never a path elsewhere.
bool isPlainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

}  // namespace

const std::vector<std::string>& systemIccFolders() {
    static const std::vector<std::string> folders = {"/usr/share/color/icc"};
    return folders;
}

std::optional<std::string> findIccProfile(std::string_view fileName,
                                          const std::vector<std::string>& systemFolders) {
    if (!isPlainName(fileName))
        return std::nullopt;
    if (auto own = findIn(programIccFolder(), fileName, false))
        return own;
    for (const std::string& folder : systemFolders) {
        if (auto found = findIn(folder, fileName, true))
            return found;
    }
    return std::nullopt;
}

std::shared_ptr<const std::string> loadSrgbProfile(UserChannel& channel,
                                                   const std::vector<std::string>& systemFolders) {
    auto path = findIccProfile("sRGB.icc", systemFolders);
    std::string bytes;
    // Finding no file counts the same as a file that cannot be opened, so both cases get the same
    // message.
    ReadResult result = path ? readProfile(*path, bytes) : ReadResult::CannotOpen;
    if (result == ReadResult::CannotOpen) {
        channel.showMessage("无法启用 sRGB.icc\n\nsRGB.icc 文件无法访问。", "错误",
                            MessageIcon::Error);
        return nullptr;
    }
    if (result == ReadResult::CannotRead) {
        channel.showMessage("无法启用 sRGB.icc\n\n加载 sRGB.icc 文件出错。", "错误",
                            MessageIcon::Error);
        return nullptr;
    }
    return std::make_shared<const std::string>(std::move(bytes));
}

std::shared_ptr<const std::string> loadIccProfileNamed(
    std::string_view name, std::string& path, const std::vector<std::string>& systemFolders) {
    // An empty name, a name with a slash, or a dot entry is never looked up. path still gets a
    // value inside the program folder, so the caller's message names a file.
    if (!isPlainName(name)) {
        path = programIccFolder() + "/" + std::string(name);
        return nullptr;
    }
    if (auto found = findIccProfile(name, systemFolders)) {
        path = *found;
    } else {
        // The name was not found in any folder. The read below then fails, and path names the
        // program folder as the place that was tried.
        path = programIccFolder() + "/" + std::string(name);
    }
    std::string bytes;
    if (readProfile(path, bytes) != ReadResult::Loaded)
        return nullptr;
    return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace rz
