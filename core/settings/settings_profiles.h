#pragma once
// Named settings profiles: .sz files in the "sz" folder of the program folder,
// written and read with the settings text format, and the default profile
// default_photo_process.sz beside config.dat. The menus and file dialogs that use
// these live in the shell; validation before a save is `collectSettings`.

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/processing_settings.h"

namespace rz {

class UserChannel;

inline constexpr std::size_t kRecentProfileCount = 10;

// ProgramFolder()/sz
std::string profilesFolder();
// ProgramFolder()/default_photo_process.sz
std::string defaultProfilePath();

// Creates the "sz" folder when missing; tells the user when it cannot.
bool ensureProfilesFolder(UserChannel& channel);

// The name a typed profile name is saved under: ".sz" is appended unless the name
// already ends in it, in any case.
std::string profileFileName(std::string_view typed);

// Writes `s` to `chosenPath` (with ".sz" appended as above). Saving over an
// existing profile marks it as just used. Returns the path written, or an empty
// string after telling the user it could not be written.
std::string saveProfile(const ProcessingSettings& s, const std::string& chosenPath,
                        UserChannel& channel);

// The newest profiles of the "sz" folder by last use (access time), newest first,
// at most 10: file names only.
std::vector<std::string> recentProfiles();
// "加载 - %s"
std::string recentProfileLabel(std::string_view fileName);

// Reads a profile into `s`. A profile in the "sz" folder is marked as just used.
// When the file is missing or unreadable the user is told and `s` is left as it
// was, so the record keeps agreeing with the panel.
bool loadProfile(ProcessingSettings& s, const std::string& path, UserChannel& channel);

// Rewrites the default profile with the built-in defaults and loads it.
bool restoreDefaultProfile(ProcessingSettings& s, UserChannel& channel);

// Sets the access time of `path` to now (the mount's atime policy is not relied on).
bool markProfileUsed(const std::string& path);

}  // namespace rz
