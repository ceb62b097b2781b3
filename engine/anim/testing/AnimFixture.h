#pragma once
// A world with quiet logs, the anim test data as the assets folder, and controllers from JSON text.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih::animtest {

// Counts the animation events it receives; a second class with a method of the same name shows that
// every behaviour on the object gets the call.
class AnimTestReceiver : public Behaviour {
 public:
  int fires = 0;
  std::vector<float> floats;
  std::vector<int> ints;
  std::vector<std::string> strings;
  void Fire() { ++fires; }
  void Hit(float v) { floats.push_back(v); }
  void Count(int v) { ints.push_back(v); }
  void Say(const std::string& s) { strings.push_back(s); }
  void Vanish() { DestroyImmediate(&gameObject()); }
  void Jam() { throw std::runtime_error("the gun jammed"); }
};

class AnimTestOtherReceiver : public Behaviour {
 public:
  int fires = 0;
  void Fire() { ++fires; }
};

class AnimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "engine/anim/testdata");
    Log::SetConsole(false);
  }
  void TearDown() override { Log::SetConsole(true); }

  AnimatorController* Controller(const std::string& json) {
    std::string path = "anim/inline" + std::to_string(++loaded_);
    return dynamic_cast<AnimatorController*>(AssetStore::Current().LoadFromText(path, json, path + ".json"));
  }
  Animator* Figure(AnimatorController* controller, const std::string& name = "Soldier") {
    auto* go = new GameObject(name);
    auto* a = go->AddComponent<Animator>();
    a->controller = controller;
    return a;
  }
  void Run(float seconds, float frame = 1 / 60.f) {
    for (float t = 0; t < seconds - 1e-5f; t += frame) world.Tick(frame);
  }

  World world;

 private:
  int loaded_ = 0;
};

}  // namespace ih::animtest
