/*
 * Stores named settings profiles as .sz files, reading and writing them through loadSettings and
 * saveSettings and telling the user through the UserChannel when a step fails. A profile's last
 * use is its access time, which markProfileUsed sets explicitly, and recentProfiles lists the
 * folder by that time. Loading reads into a fresh record first, so a failed read leaves the
 * caller's settings untouched. The default profile is rewritten from the built-in text, and that
 * text is parsed directly when the file cannot be written.
 */
#include "core/settings/settings_profiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "services/ascii_text.h"
#include "services/file_system.h"
#include "services/program_folders.h"
#include "services/user_channel.h"

namespace rz {
namespace {

namespace fs = std::filesystem;

// Matches ".sz" in any letter case, so "a.SZ" passes, while names shorter than three bytes never
// do.
bool endsWithSz(std::string_view name) {
    if (name.size() < 3)
        return false;
    std::string_view tail = name.substr(name.size() - 3);
    return tail[0] == '.' && lowerAscii(tail[1]) == 's' && lowerAscii(tail[2]) == 'z';
}

bool isInProfilesFolder(const std::string& path) {
    std::error_code ec;
    // A bare file name has an empty parent, which means the current directory; any error, such as
    // a missing profiles folder, sets ec and makes the answer false.
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty())
        parent = ".";
    return fs::equivalent(parent, profilesFolder(), ec) && !ec;
}

}  // namespace

std::string profilesFolder() {
    return inProgramFolder("sz");
}

std::string defaultProfilePath() {
    return inProgramFolder("default_photo_process.sz");
}

bool ensureProfilesFolder(UserChannel& channel) {
    std::error_code ec;
    const std::string folder = profilesFolder();
    if (fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder, ec))
        return true;
    channel.showMessage("无法创建[设置]文件夹", "错误", MessageIcon::Error);
    return false;
}

std::string profileFileName(std::string_view typed) {
    std::string name(typed);
    if (!endsWithSz(name))
        name += ".sz";
    return name;
}

std::string saveProfile(const ProcessingSettings& s, const std::string& chosenPath,
                        UserChannel& channel) {
    const std::string path = profileFileName(chosenPath);
    std::error_code ec;
    // Checked before writing, because after a successful write the file always exists; only
    // overwriting an existing profile marks it as used.
    const bool existed = fs::exists(path, ec);
    if (!saveSettings(s, path)) {
        // Nothing names this case; the user has to know the profile was not saved.
        channel.showMessage("保存图片处理设置文件出错：\n\n" + path, "错误", MessageIcon::Error);
        return {};
    }
    if (existed)
        markProfileUsed(path);
    return path;
}

std::vector<std::string> recentProfiles() {
    struct Entry {
        std::string name;
        struct timespec used;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    // An iteration error ends the loop and keeps the entries already gathered, so a missing folder
    // yields an empty list.
    for (fs::directory_iterator it(profilesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!endsWithSz(name))
            continue;
        struct stat st {};
        if (stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        entries.push_back({std::move(name), st.st_atim});
    }
    // Newest access time first, with nanoseconds breaking ties in seconds, then names ascending so
    // that equal times still get a fixed order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.used.tv_sec != b.used.tv_sec)
            return a.used.tv_sec > b.used.tv_sec;
        if (a.used.tv_nsec != b.used.tv_nsec)
            return a.used.tv_nsec > b.used.tv_nsec;
        return a.name < b.name;
    });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < entries.size() && i < kRecentProfileCount; ++i) {
        names.push_back(std::move(entries[i].name));
    }
    return names;
}

std::string recentProfileLabel(std::string_view fileName) {
    return "加载 - " + std::string(fileName);
}

bool loadProfile(ProcessingSettings& s, const std::string& path, UserChannel& channel) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        channel.showMessage("图片处理设置文件:[" + path + "]不存在", "错误", MessageIcon::Error);
        return false;
    }
    // Read into a separate record so that a failed read leaves `s` as it was.
    ProcessingSettings loaded;
    if (!loadSettings(loaded, path)) {
        channel.showMessage("无法读取图片处理设置文件:[" + path + "]", "错误", MessageIcon::Error);
        return false;
    }
    s = std::move(loaded);
    if (isInProfilesFolder(path))
        markProfileUsed(path);
    return true;
}

bool restoreDefaultProfile(ProcessingSettings& s, UserChannel& channel) {
    // If the file was written but cannot then be loaded, the false from loadProfile is what the
    // caller gets.
    if (writeDefaultSettings(defaultProfilePath()))
        return loadProfile(s, defaultProfilePath(), channel);
    // The defaults are built in: a program folder that refuses the file does not
    // keep the user from getting them.
    s = parseSettingsText(defaultSettingsText());
    return true;
}

bool markProfileUsed(const std::string& path) {
    // The access time becomes now and the modification time is left as it is; tv_sec is ignored
    // when tv_nsec holds UTIME_NOW or UTIME_OMIT.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace rz
