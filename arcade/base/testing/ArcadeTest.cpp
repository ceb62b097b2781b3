/*
 * Resets vibration before each test, advances time in 60ths of a second and swaps worlds.
 */
#include "arcade/base/testing/ArcadeTest.h"

#include "engine/assets/Resources.h"
#include "engine/device/Haptics.h"

namespace ih {

void ArcadeTest::SetUp() {
  Haptics::SetEnabled(true);
  Haptics::ResetCounts();
  WorldTest::SetUp();
}

void ArcadeTest::StepSeconds(float seconds) {
  // The tolerance keeps rounding from adding a tick: half a second takes 30.
  const double end = Time::timeAsDouble() + seconds;
  while (Time::timeAsDouble() < end - 1e-6) world_->Tick(1.f / 60.f);
}

void ArcadeTest::Restart() {
  // The old world must be gone, its store committed, before the new one is constructed.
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
