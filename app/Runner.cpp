#include "app/Runner.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Autopilot.h"
#include "app/FrameTimeReport.h"
#include "app/InterruptWatch.h"
#include "app/WindowLoop.h"
#include "arcade/base/ListExtensions.h"
#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "game/CurrentGame.h"
#include "game/Loading.h"

namespace fs = std::filesystem;

namespace ih {

namespace {
constexpr double kFrame = 1.0 / 60.0;
// How long an interrupted run waits for the frame (or load) under way to end.
constexpr std::chrono::milliseconds kInterruptGrace{2000};
// What the game cannot start without: the boot scene, the two it goes on to, the catalogue.
const std::vector<std::string> kRequiredAssets = {"scenes/Boot", "scenes/MainMenu", "scenes/Level", "GameLibrary"};

InterruptWatch* gWatch = nullptr;

[[noreturn]] void QuitNow(int code) {
  Log::Error(Str("interrupted, and the frame under way did not end within ", kInterruptGrace.count(),
                 " ms: quitting without it (progress is saved as of the last whole frame)"));
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}

// Every problem of the assets folder, logged; true when there is none.
bool AssetsAreGood(const std::atomic<bool>& stop) {
  auto problems = AssetStore::Current().ValidateAll(kRequiredAssets, &stop);
  for (const std::string& p : problems) Log::Error(p);
  if (!problems.empty())
    Log::Error(Str(problems.size(), " problem(s) in the assets under ", Resources::Root().generic_string()));
  return problems.empty();
}

// The screenshot must be writable before a whole run is played for it.
bool ScreenshotPathUsable(const std::string& file, std::string& error) {
  std::error_code ec;
  fs::path p(file);
  fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (fs::is_directory(p, ec)) {
    error = "--screenshot needs a file name; '" + file + "' is a folder";
  } else if (!fs::is_directory(dir, ec)) {
    error = "--screenshot: the folder '" + dir.generic_string() + "' does not exist";
  } else if (access(dir.c_str(), W_OK) != 0) {
    error = "--screenshot: cannot write in the folder '" + dir.generic_string() + "': " + std::strerror(errno);
  } else if (fs::exists(p, ec) && access(p.c_str(), W_OK) != 0) {
    error = "--screenshot: cannot write '" + file + "': " + std::strerror(errno);
  } else {
    return true;
  }
  return false;
}

int Interrupted(uint64_t frames) {
  Log::Info(Str("interrupted after ", frames, " frames"));
  return kExitInterrupted;
}

int Run(const CommandLine& cl, InterruptWatch& watch) {
  const std::atomic<bool>& stop = watch.stopFlag();
  if (!cl.assetsDir.empty()) Resources::SetRoot(cl.assetsDir);
  if (!cl.dataDir.empty()) DataDir::Set(cl.dataDir);

  if (cl.validateAssets) {
    World world;
    bool good = AssetsAreGood(stop);
    if (stop) return Interrupted(0);
    if (!good) return kExitBadData;
    Log::Info(Str("assets OK: ", Resources::Root().generic_string()));
    return kExitClean;
  }

  if (!cl.screenshot.empty()) {
    std::string error;
    if (cl.headless) {
      Log::Error("--screenshot needs the window; leave out --headless");
      return kExitBadArguments;
    }
    if (!ScreenshotPathUsable(cl.screenshot, error)) {
      Log::Error(error);
      return kExitBadArguments;
    }
    if (!WindowWanted(cl)) {
      Log::Error("--screenshot needs a display (run it under xvfb-run)");
      return kExitNoPicture;
    }
  }

  // The save is opened before anything runs: a second game on one data directory stops here, and a
  // save that cannot be written is said before the first frame.
  Prefs::Open(DataDir::Path());
  if (Prefs::heldByAnotherProcess()) {
    Log::Error(Str("another game is running with the data directory '", DataDir::Resolve(),
                   "'; quit it first, or give this one another --data-dir"));
    Prefs::Close();
    return kExitDataDirBusy;
  }

  uint64_t seed = cl.seed ? *cl.seed : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  Random::InitState(seed);
  // The shuffle keeps a generator of its own; seeding it too makes the logged seed replay the run.
  ListExtensions::SeedShuffle(seed ^ 0x5DEECE66Dull);
  Log::Info(Str("seed: ", seed));

  int exitCode = kExitClean;
  World::SetDefaultStepThreads(cl.stepThreads);
  {
    std::unique_ptr<FrameTimeReport> report;  // outlives the world, whose listener points at it
    World world;
    // Bad data stops the run before anything starts, naming the file and the field.
    bool good = AssetsAreGood(stop);
    if (stop) return Interrupted(0);
    if (!good) return kExitBadData;
    world.AddSceneLoadedListener([](const std::string& name) { Log::Info(Str("scene: ", name)); });
    if (cl.frameTimes || FrameTimesWanted()) {
      report = std::make_unique<FrameTimeReport>([](const std::string& line) { Log::Info(line); });
      world.AddSceneLoadedListener([r = report.get()](const std::string& name) {
        // Every level plays in the one level scene: the line says which.
        r->SceneLoaded(name == "Level" ? Str(name, " (level ", CurrentGame::selectedLevel() + 1, ")") : name);
      });
    }
    if (cl.autoplay) InstallAutopilot(world, cl.autoplayShop);
    if (!cl.scene.empty()) {
      if (!AssetStore::Current().IsScene("scenes/" + cl.scene)) {
        Log::Error(Str("no scene named '", cl.scene, "' in ", (Resources::Root() / "scenes").generic_string()));
        return kExitBadArguments;
      }
      Loading::firstScene = cl.scene;
    }
    if (!world.LoadSceneNow("Boot")) {
      Log::Error("the boot scene could not be loaded");
      return kExitBadData;
    }

    uint64_t frames = 0;
    double clock = 0;
    WindowRunResult windowed;
    if (WindowWanted(cl)) {
      windowed = RunWindowLoop(world, cl, stop, report.get());
      if (!windowed.opened && !cl.screenshot.empty()) return kExitNoPicture;
      exitCode = windowed.exitCode;
      frames = windowed.frames;
      clock = windowed.seconds;
    }
    if (!windowed.opened) {
      auto wallStart = std::chrono::steady_clock::now();
      while (!stop && !Application::quitRequested()) {
        const auto tickStart = std::chrono::steady_clock::now();
        world.Tick(static_cast<float>(kFrame));
        if (report) report->Frame(std::chrono::duration<double>(std::chrono::steady_clock::now() - tickStart).count());
        ++frames;
        if (cl.seconds && frames * kFrame >= *cl.seconds - 1e-9) break;
        if (cl.speed > 0) {
          auto due = wallStart + std::chrono::duration<double>(frames / cl.speed);
          std::this_thread::sleep_until(due);
        }
      }
      clock = frames * kFrame;
    }
    // A phone's app loses focus before it closes; what is kept on that (the town's player position) is
    // kept on a desktop quit too.
    world.SendApplicationFocus(false);
    world.SendApplicationQuit();
    if (report) report->Finish();
    Log::Info(Str("quit after ", frames, " frames (", clock, " s)"));
    if (!Prefs::savingProblem().empty()) Log::Error(Prefs::savingProblem());
    if (stop && exitCode == kExitClean) exitCode = Interrupted(frames);
  }
  return exitCode;
}
}  // namespace

void RequestStop() {
  if (gWatch) gWatch->Interrupt();
}

int RunGame(const CommandLine& cl) {
  InterruptWatch watch(kInterruptGrace, QuitNow);
  gWatch = &watch;
  watch.InstallSignalHandlers();
  int code = Run(cl, watch);
  gWatch = nullptr;
  return code;
}

}  // namespace ih
