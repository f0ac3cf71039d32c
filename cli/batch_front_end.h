#pragma once
// rorazere-batch: the main processor without a window. The same checks, the same
// pipeline, the same names and texts as the desktop program.

#include "cli/command_line.h"
#include "core/prefs/app_preferences.h"

namespace rz {

class ConsoleChannel;

inline constexpr int kExitAllWritten = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitNothingStarted = 2;

// Runs a parsed command; the image library must be started.
int runBatchCommand(const BatchCommand& command, const StartupPreferences& startup,
                    PreferencesStore& store, ConsoleChannel& channel);

// The whole program: arguments, start-up, run. Returns the exit status.
int batchMain(int argc, char** argv);

}  // namespace rz
