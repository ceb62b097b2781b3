#pragma once
#include "app/CommandLine.h"

namespace ih {

// Runs the game as the command line asks; returns the process exit code.
int RunGame(const CommandLine& cl);

// Set by SIGINT/SIGTERM: the run loop ends cleanly at the next frame.
void RequestStop();

}  // namespace ih
