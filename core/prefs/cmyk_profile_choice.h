#pragma once
// Which CMYK profile the program assumes for CMYK pictures that carry none: the
// one named in the preference store, else the first of a fixed list that loads.
// The bytes go back to the caller, who hands them to its processing setups.

#include <memory>
#include <string>
#include <vector>

#include "core/prefs/app_preferences.h"
#include "core/settings/icc_profiles.h"

namespace rz {

class PreferencesStore;
class UserChannel;

// The profiles tried, in order, when the chosen CMYK profile cannot be loaded.
extern const std::vector<std::string> kCmykFallbackProfiles;

// Loads the profile named by `cmyk_default_icc` (default
// "JapanColor2001Coated.icc"). When it fails the user is told once, then the
// fallback list is tried silently; the first that loads is returned and its name
// written back to the store and to `prefs`. Null when none loads.
std::shared_ptr<const std::string> loadCmykDefaultProfile(
    PreferencesStore& store, AppPreferences& prefs, UserChannel& channel,
    const std::vector<std::string>& systemFolders = systemIccFolders());

}  // namespace rz
