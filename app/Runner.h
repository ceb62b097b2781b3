#pragma once
#include "app/CommandLine.h"

namespace ih {

// Runs the game as the command line asks; returns the process exit code (one of ExitCode).
int RunGame(const CommandLine& cl);

// What SIGINT/SIGTERM do: the run ends at the next frame boundary with kExitInterrupted, or after a
// grace time if the frame under way does not end (InterruptWatch).
void RequestStop();

}  // namespace ih
