// The ironhold executable: boots the game in a window when a display exists, headless otherwise.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/CommandLine.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = ih::ParseCommandLine(args, error);
  if (!cl) {
    std::cerr << "ironhold: " << error << "\n" << ih::CommandLine::Usage();
    return 2;
  }
  if (cl->help) {
    std::cout << ih::CommandLine::Usage();
    return 0;
  }
  return ih::RunGame(*cl);
}
