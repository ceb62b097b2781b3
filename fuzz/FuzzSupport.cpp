#include "fuzz/FuzzSupport.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/GameLibrary.h"
#include "game/Tutorial.h"

namespace ih::fuzz {

namespace fs = std::filesystem;

namespace {

struct State {
  fs::path scratch;
  fs::path assets;
  fs::path data;
  std::unique_ptr<World> world;
  std::vector<Ref<GameObject>> keptRoots;  // live before any input ran
};
State& S() {
  static State s;
  return s;
}

fs::path ScratchBase() {
  if (const char* t = std::getenv("IH_FUZZ_TMP"); t && *t) return t;
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

// Real folders, links to the real files: an input written next to them shadows nothing.
void Mirror(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(from)) {
    fs::path target = to / e.path().filename();
    if (e.is_directory())
      Mirror(e.path(), target);
    else
      fs::create_symlink(fs::absolute(e.path()), target);
  }
}

// A crash or a sanitizer report ends a run without exit handlers; what such runs left is cleared here.
void RemoveStaleScratch(const fs::path& base, const std::string& prefix) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(base, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    std::string pid = name.substr(prefix.size());
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;  // still running
    fs::remove_all(e.path(), ec);
  }
}

void RemoveScratch() {
  State& s = S();
  // The store's file goes with the folder; close it first so nothing writes after.
  s.world.reset();
  Prefs::Close();
  std::error_code ec;
  if (!s.scratch.empty()) fs::remove_all(s.scratch, ec);
}

}  // namespace

void Start(std::string_view targetName) {
  State& s = S();
  const char* log = std::getenv("IH_FUZZ_LOG");
  Log::SetConsole(log && std::string_view(log) == "1");

  const std::string prefix = "ironhold-fuzz-" + std::string(targetName) + "-";
  RemoveStaleScratch(ScratchBase(), prefix);
  s.scratch = ScratchBase() / (prefix + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(s.scratch, ec);
  s.assets = s.scratch / "assets";
  s.data = s.scratch / "data";
  fs::path shipped = Resources::Root();
  Mirror(shipped, s.assets);
  fs::create_directories(s.data);
  Resources::SetRoot(s.assets);
  ih::DataDir::Set(s.data.string());
  if (!Prefs::Open(s.data.string())) Fail("the preferences store does not open in " + s.data.string());

  s.world = std::make_unique<World>();
  std::vector<std::string> problems = AssetStore::Current().ValidateAll();
  if (!problems.empty()) Fail("the shipped assets do not load: " + problems.front());
  // The catalogue is made live on first use; made now, it is part of the warm state every input sees.
  GameLibrary::Instance();
  for (GameObject* g : s.world->RootObjects()) s.keptRoots.emplace_back(g);
  // After the world: exit handlers run newest first, so the world goes before the statics it uses.
  std::atexit(RemoveScratch);
}

World& TheWorld() { return *S().world; }
const fs::path& AssetsRoot() { return S().assets; }
const fs::path& DataDir() { return S().data; }

void WriteAsset(const std::string& path, const uint8_t* data, size_t size) {
  fs::path file = S().assets / (path + ".json");
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::remove(file, ec);  // a link would lead into the shipped assets
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fail("cannot write " + file.string());
}

void Step(int frames) {
  for (int i = 0; i < frames; ++i) S().world->Tick(1.f / 60.f);
}

Sandbox::Sandbox() : mark_(AssetStore::Current().MarkNow()) {}

Sandbox::~Sandbox() {
  State& s = S();
  World& w = *s.world;
  for (GameObject* g : w.RootObjects()) {
    bool kept = false;
    for (const Ref<GameObject>& k : s.keptRoots) kept = kept || k.get() == g;
    if (!kept) w.DestroyImmediate(g);
  }
  AssetStore::Current().ForgetSince(mark_);
  // What game code may have switched for the rest of the run.
  Time::set_timeScale(1.f);
  Application::ClearQuit();
  Tutorial::IsActive = false;
}

void Fail(std::string_view what) {
  std::fprintf(stderr, "ironhold fuzz: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace ih::fuzz
