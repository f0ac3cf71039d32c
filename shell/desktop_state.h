#pragma once
// What the desktop program's windows share for the whole process: the
// preference store with the values read at start-up, and what the program
// processes with. Lives on the GUI thread; a run copies what it needs.

#include <memory>

#include "core/pipeline/processing_services.h"
#include "core/prefs/app_preferences.h"
#include "core/settings/icc_profiles.h"
#include "core/settings/processing_settings.h"

namespace rz {

class PreferencesStore;

// The record is what the settings panel shows: read from config.dat at start and
// written back after each valid collection. The panel, the preview and each run
// collect their own setups from these; none of them shares a setup with another.
struct DesktopProcessing {
    ProcessingSettings record;
    IccProfiles profiles;
    std::unique_ptr<LibraryCollectServices> services;
};

struct DesktopState {
    explicit DesktopState(PreferencesStore& s) : store(s) {}
    PreferencesStore& store;
    AppPreferences prefs;
    DesktopProcessing processing;
};

}  // namespace rz
