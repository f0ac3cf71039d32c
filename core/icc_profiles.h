#pragma once
// The two colour profiles the pipeline applies with MagickProfileImage "ICC": the
// sRGB profile and the profile assumed for CMYK pictures that carry none. Both are
// held as bytes for the whole process and replaced only by their loaders, which
// run on the main thread; workers take a shared copy.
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

class PreferencesStore;
class UserChannel;

// The profiles tried, in order, when the chosen CMYK profile cannot be loaded.
extern const std::vector<std::string> kCmykFallbackProfiles;

// Where a profile of that name is, or nullopt.
std::optional<std::string> findIccProfile(std::string_view fileName);

// For tests: the system folders searched after the program's own (default:
// /usr/share/color/icc).
void setSystemIccFoldersForTesting(std::vector<std::string> folders);

// Loads sRGB.icc. False (after telling the user) when it cannot be opened or is
// not a readable profile; the caller then unticks the sRGB.icc box.
bool loadSrgbProfile(UserChannel& channel);

// Loads the profile named by `cmyk_default_icc` (default
// "JapanColor2001Coated.icc"). When it fails the user is told once, then the
// fallback list is tried silently; the first that loads is held and its name
// written back. False when none loads: then no CMYK profile is held.
bool loadCmykDefaultProfile(PreferencesStore& store, UserChannel& channel);

// The held profiles; null when none is loaded.
std::shared_ptr<const std::string> srgbProfile();
std::shared_ptr<const std::string> cmykDefaultProfile();

// For tests: forget both profiles.
void clearIccProfilesForTesting();

}  // namespace rz
