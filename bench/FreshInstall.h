#pragma once
// A benchmark that plays the game's own content starts like a fresh install: an empty data folder of its
// own under the temp folder with its preferences store open, the shipped assets, quiet logs, a fixed seed.
#include <filesystem>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"

namespace ih::bench {

inline void FreshInstall(const std::string& name, int seed) {
  Log::SetConsole(false);
  const auto dir = std::filesystem::temp_directory_path() / ("ironhold-" + name + "-bench");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  DataDir::Set(dir.string());
  Prefs::Open(dir.string());
  Resources::SetRoot(Resources::FindDefaultRoot());
  Random::InitState(seed);
}

}  // namespace ih::bench
