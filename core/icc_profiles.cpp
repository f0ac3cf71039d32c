/*
 * Finds colour profile files by name without regard to ASCII case, first directly in the program's
 * icc folder and then anywhere below each system folder, and holds the loaded bytes in two
 * process-wide shared strings. One mutex guards both strings and the list of system folders.
 * Readers get a shared_ptr copy under the lock, so a later load swaps the pointer without
 * disturbing a copy a worker is still using. The CMYK loader tries the stored or default name,
 * then the fallback list, and writes the first fallback that loads back to the store.
 */
#include "core/icc_profiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/app_preferences.h"
#include "services/ascii_text.h"
#include "services/preferences_store.h"
#include "services/program_folders.h"
#include "services/user_channel.h"

namespace rz {

// Tried front to back; the first that loads becomes the held profile and the stored choice.
const std::vector<std::string> kCmykFallbackProfiles = {
    "JapanColor2001Coated.icc",    "USWebCoatedSWOP.icc",        "CoatedFOGRA39.icc",
    "USWebUncoated.icc",           "JapanColor2001Uncoated.icc", "JapanColor2002Newspaper.icc",
    "JapanColor2003WebCoated.icc",
};

namespace {

namespace fs = std::filesystem;

// Guards gSrgb, gCmyk and gSystemFolders; every read and write of them takes it.
std::mutex gLock;
// Null until a load succeeds; replaced as a whole pointer, never changed in place.
std::shared_ptr<const std::string> gSrgb;
std::shared_ptr<const std::string> gCmyk;
std::vector<std::string> gSystemFolders = {"/usr/share/color/icc"};

std::vector<std::string> systemFolders() {
    std::lock_guard guard(gLock);
    return gSystemFolders;
}

std::string programIccFolder() {
    return ProgramFolder() + "/icc";
}

// Exact name first, then any spelling of it, in a stable order.
std::optional<std::string> findIn(const std::string& folder, std::string_view name,
                                  bool recursive) {
    // Errors go into ec, so a missing or unreadable folder yields nullopt instead of throwing.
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
    // Permission-denied subfolders are skipped; any other error ends the walk and keeps the
    // matches found so far.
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
    // Sorting makes the pick independent of directory order: of "/x/sRGB.ICC" and "/x/srgb.icc",
    // "/x/sRGB.ICC" wins because 'R' sorts before 'r'.
    std::sort(matches.begin(), matches.end());
    return matches.front().string();
}

enum class ReadResult { Loaded, CannotOpen, CannotRead };

// A profile is whole bytes with the ICC signature; anything else would only fail
// later, silently, inside the pipeline.
ReadResult readProfile(const std::string& path, std::string& out) {
    // O_CLOEXEC keeps the descriptor out of any child process.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ReadResult::CannotOpen;
    std::string bytes;
    char buf[65536];
    bool ok = true;
    // Reads in 64 KiB chunks until end of file; a read interrupted by a signal is retried, and any
    // other error marks the file unreadable.
    while (true) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    // The ICC header is 128 bytes with the signature "acsp" at bytes 36 to 39; checking the size
    // first keeps compare within the string.
    if (!ok || bytes.size() < 128 || bytes.compare(36, 4, "acsp") != 0) {
        return ReadResult::CannotRead;
    }
    out = std::move(bytes);
    return ReadResult::Loaded;
}

// A name from the store names a file in a profile folder, never a path elsewhere.
bool isPlainName(std::string_view name) {
    // Rejecting '/', "." and ".." keeps a stored name inside the folder it is joined to.
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

std::string pathToTry(std::string_view name) {
    if (auto found = findIccProfile(name))
        return *found;
    // When nothing is found, a path in the program's folder is still returned, so an error message
    // has a concrete path to name.
    return programIccFolder() + "/" + std::string(name);
}

// Always fills `path` so the caller can name it in a message; gCmyk changes only on success.
bool tryCmyk(std::string_view name, std::string& path) {
    if (!isPlainName(name)) {
        path = programIccFolder() + "/" + std::string(name);
        return false;
    }
    path = pathToTry(name);
    std::string bytes;
    if (readProfile(path, bytes) != ReadResult::Loaded)
        return false;
    // The bytes go into the shared string before the lock is taken, so the lock covers only the
    // pointer swap.
    auto held = std::make_shared<const std::string>(std::move(bytes));
    std::lock_guard guard(gLock);
    gCmyk = std::move(held);
    return true;
}

}  // namespace

std::optional<std::string> findIccProfile(std::string_view fileName) {
    if (!isPlainName(fileName))
        return std::nullopt;
    // The program's own folder is searched flat and first, so its copy wins over any system copy.
    if (auto own = findIn(programIccFolder(), fileName, false))
        return own;
    // systemFolders() returns a copy, so the slow directory walks run without holding gLock.
    for (const std::string& folder : systemFolders()) {
        if (auto found = findIn(folder, fileName, true))
            return found;
    }
    return std::nullopt;
}

void setSystemIccFoldersForTesting(std::vector<std::string> folders) {
    std::lock_guard guard(gLock);
    gSystemFolders = std::move(folders);
}

bool loadSrgbProfile(UserChannel& channel) {
    auto path = findIccProfile("sRGB.icc");
    std::string bytes;
    // A profile that is not found at all is reported like one that cannot be opened.
    ReadResult result = path ? readProfile(*path, bytes) : ReadResult::CannotOpen;
    if (result == ReadResult::CannotOpen) {
        channel.showMessage("无法启用 sRGB.icc\n\nsRGB.icc 文件无法访问。", "错误",
                            MessageIcon::Error);
        return false;
    }
    if (result == ReadResult::CannotRead) {
        channel.showMessage("无法启用 sRGB.icc\n\n加载 sRGB.icc 文件出错。", "错误",
                            MessageIcon::Error);
        return false;
    }
    auto held = std::make_shared<const std::string>(std::move(bytes));
    std::lock_guard guard(gLock);
    gSrgb = std::move(held);
    return true;
}

bool loadCmykDefaultProfile(PreferencesStore& store, UserChannel& channel) {
    std::string name;
    const bool chosen = store.readText(StoreKey::Main, kCmykDefaultIcc, kFolderValueBytes, name);
    // When nothing is read from the store, the built-in default name is used and `chosen` stays
    // false.
    if (!chosen)
        name = std::string(kDefaultCmykProfile);
    std::string path;
    if (tryCmyk(name, path))
        return true;

    // Linux distributions ship no CMYK profiles, so the built-in default is often
    // missing; that is not worth an error box at every start. A profile the user
    // picked and that went missing is.
    if (chosen)
        channel.showMessage("加载ICC色彩特性文件 '" + path + "' 出错。", "错误",
                            MessageIcon::Error);
    // The first fallback that loads is saved both in the store and in the live preferences, so the
    // next start asks for it directly.
    for (const std::string& fallback : kCmykFallbackProfiles) {
        if (fallback == name)
            continue;  // just failed
        if (tryCmyk(fallback, path)) {
            store.writeText(StoreKey::Main, kCmykDefaultIcc, fallback);
            appPreferences().cmyk_default_icc = fallback;
            return true;
        }
    }
    // With nothing loaded, the held profile is dropped, so cmykDefaultProfile() returns null
    // instead of an older profile.
    std::lock_guard guard(gLock);
    gCmyk.reset();
    return false;
}

std::shared_ptr<const std::string> srgbProfile() {
    std::lock_guard guard(gLock);
    return gSrgb;
}

std::shared_ptr<const std::string> cmykDefaultProfile() {
    std::lock_guard guard(gLock);
    return gCmyk;
}

void clearIccProfilesForTesting() {
    std::lock_guard guard(gLock);
    gSrgb.reset();
    gCmyk.reset();
}

}  // namespace rz
