#pragma once
// The two colour profiles the pipeline applies with MagickProfileImage "ICC": the
// sRGB profile and the profile assumed for CMYK pictures that carry none. Loaded
// as bytes by the front end and handed to each processing setup; nothing here
// holds them.
//
// A profile file is looked up in the "icc" folder of the program folder first,
// then in the system colour folders (/usr/share/color/icc and below), by name
// without regard to ASCII case.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz {

class UserChannel;

// Whole ICC files; null where none is loaded.
struct IccProfiles {
    std::shared_ptr<const std::string> srgb;
    std::shared_ptr<const std::string> cmykDefault;
};

// The system folders searched after the program's own.
const std::vector<std::string>& systemIccFolders();

// Where a profile of that name is, or nullopt.
std::optional<std::string> findIccProfile(
    std::string_view fileName, const std::vector<std::string>& systemFolders = systemIccFolders());

// Loads sRGB.icc. Null (after telling the user) when it cannot be opened or is
// not a readable profile; the caller then unticks the sRGB.icc box.
std::shared_ptr<const std::string> loadSrgbProfile(
    UserChannel& channel, const std::vector<std::string>& systemFolders = systemIccFolders());

// The profile of that file name, silently; null when it is missing or not a
// profile. `path` is the file that was tried, for the caller's message.
std::shared_ptr<const std::string> loadIccProfileNamed(
    std::string_view name, std::string& path,
    const std::vector<std::string>& systemFolders = systemIccFolders());

}  // namespace rz
