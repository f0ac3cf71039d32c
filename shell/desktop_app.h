#pragma once
// Start-up of the desktop program and its main loop.

#include <memory>

#include "shell/desktop_state.h"

namespace rz {

// Runs the desktop program; returns the process exit code.
int runDesktopProgram(int argc, char** argv);

}  // namespace rz
