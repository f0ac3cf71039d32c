#pragma once
// Start-up of the desktop program and its main loop.

#include <memory>

#include "core/pipeline/processing_services.h"
#include "core/settings/icc_profiles.h"
#include "core/settings/processing_settings.h"

namespace rz {

// What the desktop program processes with. The record is what the settings
// panel shows: read from config.dat at start and written back after each valid
// collection. The panel, the preview and each run collect their own setups from
// these; none of them shares a setup with another.
struct DesktopProcessing {
    ProcessingSettings record;
    IccProfiles profiles;
    std::unique_ptr<LibraryCollectServices> services;
};

// Runs the desktop program; returns the process exit code.
int runDesktopProgram(int argc, char** argv);

}  // namespace rz
