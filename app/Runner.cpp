#include "app/Runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "app/Autopilot.h"
#include "app/WindowLoop.h"
#include "arcade/base/ListExtensions.h"
#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "game/Loading.h"

namespace ih {

namespace {
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }
constexpr double kFrame = 1.0 / 60.0;
}  // namespace

void RequestStop() { gStop = true; }

int RunGame(const CommandLine& cl) {
  if (!cl.assetsDir.empty()) Resources::SetRoot(cl.assetsDir);
  if (!cl.dataDir.empty()) DataDir::Set(cl.dataDir);

  if (cl.validateAssets) {
    World world;
    auto problems = AssetStore::Current().ValidateAll();
    for (const std::string& p : problems) Log::Error(p);
    if (!problems.empty()) {
      Log::Error(Str(problems.size(), " broken asset file(s) under ", Resources::Root().generic_string()));
      return 3;
    }
    Log::Info(Str("assets OK: ", Resources::Root().generic_string()));
    return 0;
  }

  // A screenshot needs the window; say so before anything starts.
  if (!cl.screenshot.empty() && !WindowWanted(cl)) {
    Log::Error(cl.headless ? "--screenshot needs the window; leave out --headless"
                           : "--screenshot needs a display (run it under xvfb-run)");
    return cl.headless ? 2 : 1;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  uint64_t seed = cl.seed ? *cl.seed : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  Random::InitState(seed);
  // The shuffle keeps a generator of its own; seeding it too makes the logged seed replay the run.
  ListExtensions::SeedShuffle(seed ^ 0x5DEECE66Dull);
  Log::Info(Str("seed: ", seed));

  int exitCode = 0;
  {
    World world;
    // Bad data stops the run before anything starts, naming the file and the field.
    auto problems = AssetStore::Current().ValidateAll();
    if (!problems.empty()) {
      for (const std::string& p : problems) Log::Error(p);
      return 3;
    }
    world.AddSceneLoadedListener([](const std::string& name) { Log::Info(Str("scene: ", name)); });
    if (cl.autoplay) InstallAutopilot(world, cl.autoplayShop);
    if (!cl.scene.empty()) {
      if (!Resources::Exists("scenes/" + cl.scene)) {
        Log::Error(Str("no scene named '", cl.scene, "'"));
        return 2;
      }
      Loading::firstScene = cl.scene;
    }
    if (!world.LoadSceneNow("Boot")) {
      Log::Error("the boot scene could not be loaded");
      return 3;
    }

    uint64_t frames = 0;
    double clock = 0;
    WindowRunResult windowed;
    if (WindowWanted(cl)) {
      windowed = RunWindowLoop(world, cl, gStop);
      if (!windowed.opened && !cl.screenshot.empty()) return 1;
      exitCode = windowed.exitCode;
      frames = windowed.frames;
      clock = windowed.seconds;
    }
    if (!windowed.opened) {
      auto wallStart = std::chrono::steady_clock::now();
      while (!gStop && !Application::quitRequested()) {
        world.Tick(static_cast<float>(kFrame));
        ++frames;
        if (cl.seconds && frames * kFrame >= *cl.seconds - 1e-9) break;
        if (cl.speed > 0) {
          auto due = wallStart + std::chrono::duration<double>(frames / cl.speed);
          std::this_thread::sleep_until(due);
        }
      }
      clock = frames * kFrame;
    }
    world.SendApplicationQuit();
    Log::Info(Str("quit after ", frames, " frames (", clock, " s)"));
  }
  return exitCode;
}

}  // namespace ih
