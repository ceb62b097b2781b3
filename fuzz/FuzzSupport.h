#pragma once
// What every fuzz target shares: a scratch folder per process (a mirror of the shipped assets that
// the target may add throwaway files to, and a data directory for the preferences store), one warm
// world with every shipped asset already loaded, and a way back to that state after each input.
//
// Inputs run one after another in one process, so each must leave nothing behind that changes how
// the next one runs: `Sandbox` drops the assets an input loaded and the objects it made live.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/assets/Resources.h"
#include "engine/core/World.h"

namespace ih::fuzz {

// Once, from LLVMFuzzerInitialize. Logs stay quiet unless IH_FUZZ_LOG=1 (handy when replaying one
// input). The scratch folder goes under $IH_FUZZ_TMP, else /dev/shm, else the system's temp folder.
void Start(std::string_view targetName);

World& TheWorld();
const std::filesystem::path& AssetsRoot();  // the mirror; Resources' root points here
const std::filesystem::path& DataDir();     // where the preferences store lives

// Writes `data` as <assets mirror>/<path>.json (never through a link into the shipped assets).
void WriteAsset(const std::string& path, const uint8_t* data, size_t size);

// Frames of 1/60 s on the warm world.
void Step(int frames);

// One input's stay: everything loaded or made live while it exists goes when it ends.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

 private:
  AssetStore::Mark mark_;
};

// A broken promise of the code under test that is no crash by itself (a saved value that does not
// read back, say): printed, then abort(), so the fuzzer keeps the input as a crash.
[[noreturn]] void Fail(std::string_view what);

}  // namespace ih::fuzz
