#pragma once
// The "快捷方式" command: a launcher for this program in the user's desktop folder.

#include <string>
#include <string_view>

namespace rz {

inline constexpr const char* kShortcutCreatedText = "在桌面上成功创建了一个快捷方式";

// The installed launcher's text made to start `programPath` in `workingFolder`:
// its Exec line points at this very program file (quoted by the launcher
// rules), and a Path line names the working folder.
std::string shortcutLauncherText(std::string_view installedText, const std::string& programPath,
                                 const std::string& workingFolder);

// The user's desktop folder: `xdg-user-dir DESKTOP`, else ~/Desktop.
std::string userDesktopFolder();

// Writes `<desktopFolder>/rorazere.desktop`, executable, and asks the desktop to
// trust it where it can. Returns the file written, or "" on failure.
std::string createDesktopShortcut(const std::string& desktopFolder, const std::string& programPath,
                                  const std::string& workingFolder);

}  // namespace rz
