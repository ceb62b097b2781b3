// The ironhold executable: boots the game in a window when a display exists, headless otherwise.
#include <exception>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = ih::ParseCommandLine(args, error);
  if (!cl) {
    std::cerr << "ironhold: " << error << "\n" << ih::CommandLine::Usage();
    return ih::kExitBadArguments;
  }
  if (cl->help) {
    std::cout << ih::CommandLine::Usage();
    return ih::kExitClean;
  }
  try {
    return ih::RunGame(*cl);
  } catch (const std::exception& e) {
    // Nothing is meant to reach here; if something does, it is reported and has its own code.
    std::cerr << "ironhold: stopped on an unexpected error: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "ironhold: stopped on an unexpected error\n";
  }
  return ih::kExitUnexpected;
}
