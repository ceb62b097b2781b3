#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ih {

struct CommandLine {
  bool help = false;
  std::string scene;          // replaces the main menu as the scene after boot
  bool headless = false;      // forced; a run without a display is headless anyway
  bool autoplay = false;
  bool autoplayShop = true;   // the autopilot spends its gold in the shop between levels
  std::optional<double> seconds;  // run clock (frames × 1/60 s), then quit
  double speed = 0;           // frames per wall second; 0 = as fast as possible
  bool speedGiven = false;
  std::optional<uint64_t> seed;
  int stepThreads = 0;        // 1 or 2; 0 = the world's default
  std::string dataDir;
  std::string assetsDir;
  std::string screenshot;
  int windowWidth = 0, windowHeight = 0;  // 0: the window's default size
  bool validateAssets = false;
  bool frameTimes = false;    // one line of frame-time percentiles per scene (also $IRONHOLD_FRAME_TIMES)

  static const char* Usage();
};

// The ranges --help states.
constexpr double kMaxSeconds = 1e6;
constexpr double kMinSpeed = 0.1, kMaxSpeed = 1e5;

// What the program returns; --help lists them and nothing else is returned.
enum ExitCode : int {
  kExitClean = 0,
  kExitUnexpected = 1,
  kExitBadArguments = 2,
  kExitBadData = 3,
  kExitNoPicture = 4,
  kExitInterrupted = 5,
  kExitDataDirBusy = 6,
};

// Parses argv; on a bad argument returns nothing and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

}  // namespace ih
