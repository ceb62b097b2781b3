#include "arcade/base/testing/ArcadeTest.h"

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/device/Haptics.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"

namespace ih {

namespace fs = std::filesystem;

void ArcadeTest::SetUp() {
  Log::SetConsole(false);
  dir_ = ih::testing::ScratchDir("arcade");
  DataDir::Set(dir_.string());
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Resources::SetRoot(fs::path(IH_SOURCE_DIR) / "arcade/base/testdata");
  Haptics::SetEnabled(true);
  Haptics::ResetCounts();
  Time::set_timeScale(1.f);
  Random::InitState(1);
  log_ = std::make_unique<LogCapture>();
  world_ = std::make_unique<World>();
}

void ArcadeTest::TearDown() {
  world_.reset();
  log_.reset();
  Prefs::Close();
  DataDir::Set("");
  Time::set_timeScale(1.f);
  fs::remove_all(dir_);
}

void ArcadeTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60.f);
}

void ArcadeTest::StepSeconds(float seconds) {
  const double end = Time::timeAsDouble() + seconds;
  while (Time::timeAsDouble() < end - 1e-6) world_->Tick(1.f / 60.f);
}

void ArcadeTest::Restart() {
  world_.reset();
  world_ = std::make_unique<World>();
}

ProductDefinitionBase* ArcadeTest::Apple() { return Resources::Load<ProductDefinitionBase>("Apple"); }
ProductDefinitionBase* ArcadeTest::Bread() { return Resources::Load<ProductDefinitionBase>("Bread"); }

GameObject* ArcadeTest::Template(const std::string& name) {
  GameObject* t = GameObject::CreateTemplate(name);
  world_->KeepTemplateForTest(t);
  return t;
}

}  // namespace ih
