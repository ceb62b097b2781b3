// Scenes and templates: the input is written as scenes/Fuzz.json beside the shipped assets and goes
// the whole way the game takes a file: load and validate (references to other assets, to itself,
// copies of other templates), then build it live (a scene replaces the running one, a template is
// instantiated) and run a few frames so that Awake, Start and Update see what the file set.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "fuzz/FuzzSupport.h"

namespace {
constexpr const char* kPath = "scenes/Fuzz";
constexpr int kFrames = 3;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ih::fuzz::Start("scenes");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ih;
  fuzz::WriteAsset(kPath, data, size);
  fuzz::Sandbox sandbox;
  Prefs::DeleteAll();  // every input starts from a fresh install
  Object* loaded = Resources::LoadObject(kPath);
  if (auto* tree = dynamic_cast<GameObject*>(loaded)) {
    Instantiate(*tree);
  } else if (!loaded && std::string_view(reinterpret_cast<const char*>(data), size).find("\"roots\"") !=
                            std::string_view::npos) {
    // A scene caches as no object; building it is the scene load the game does.
    fuzz::TheWorld().LoadSceneNow("Fuzz");
  } else {
    return 0;
  }
  fuzz::Step(kFrames);
  return 0;
}
