/*
 * Plays pooled particle effects and checks how copies are handed out, reused, stopped and
 * reported. The fixture loads particle templates from JSON text, lists them in a table component
 * and instantiates it; the tests then call the static Play, which reaches the table by itself and
 * returns the copy it started, or null. The table must exist before Play can return a copy, so
 * MakeTable comes first wherever one is expected. Step advances frames at 60 a second, and a
 * copy's particle count shows how far its effect has run.
 */
#include "game/GameEffects.h"

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/ParticleSystem.h"
#include "engine/testing/AllocCounter.h"
#include "engine/testing/WorldTest.h"

namespace ih {
namespace {

// A table with a one-shot burst (two copies) and a looping fire (one copy), built from data.
class GameEffectsTest : public testing::WorldTest {
 protected:
  GameEffectsTest() : WorldTest("effects") {}

  GameEffects* MakeTable() {
    GameObject* burst = Load("fx/Burst", R"({"name": "Burst", "components": [{"type": "ParticleSystem",
        "playOnAwake": false, "looping": false, "duration": 0.2, "startLifetime": 0.5, "startSpeed": 1,
        "rateOverTime": 0, "simulationSpace": "World", "bursts": [{"time": 0, "count": 10}]}]})");
    GameObject* fire = Load("fx/Fire", R"({"name": "Fire", "components": [{"type": "ParticleSystem",
        "playOnAwake": false, "looping": true, "duration": 1, "startLifetime": 0.3, "startSpeed": 1,
        "rateOverTime": 30, "simulationSpace": "World"}]})");
    return MakeTable({Entry(EffectKind::PickupBurst, burst, 2), Entry(EffectKind::Wreck, fire, 1)});
  }
  // The entries go onto the template before Instantiate, so the live table has them from the
  // moment it wakes.
  GameEffects* MakeTable(std::vector<EffectEntry> entries) {
    auto* model = GameObject::CreateTemplate("Effects");
    world_->KeepTemplateForTest(model);
    model->AddComponent<GameEffects>()->effects = std::move(entries);
    return Instantiate(*model)->GetComponent<GameEffects>();
  }
  static EffectEntry Entry(EffectKind kind, GameObject* model, int pool) {
    EffectEntry e;
    e.kind = kind;
    e.effectTemplate = model;
    e.poolSize = pool;
    return e;
  }
  GameObject* Load(const std::string& path, const std::string& json) {
    return dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText(path, json, path + ".json"));
  }
  // A null copy gives -1, so it can't be mistaken for a copy whose particles have all died, which
  // gives 0.
  static int Alive(GameObject* copy) { return copy ? copy->GetComponent<ParticleSystem>()->particleCount() : -1; }
};

TEST_F(GameEffectsTest, CopiesAreMadeOnceAndReplayedTheOldestWhenAllAreBusy) {
  EXPECT_EQ(GameEffects::Play(EffectKind::PickupBurst, {}), nullptr) << "no table: nothing, quietly";
  GameEffects* table = MakeTable();
  Step();
  EXPECT_EQ(table->BusyCount(EffectKind::PickupBurst), 0) << "the copies wait unplayed";

  GameObject* a = GameEffects::Play(EffectKind::PickupBurst, {1, 0, 0});
  GameObject* b = GameEffects::Play(EffectKind::PickupBurst, {2, 0, 0});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a, b);
  Step();
  EXPECT_EQ(Alive(a), 10);
  EXPECT_EQ(table->BusyCount(EffectKind::PickupBurst), 2);
  // A burst's particles live 0.5 s and only one frame has passed, so neither copy is free.
  GameObject* c = GameEffects::Play(EffectKind::PickupBurst, {3, 0, 0});
  EXPECT_EQ(c, a) << "both busy: the older starts again, where it is asked";
  EXPECT_EQ(c->transform().position(), Vector3(3, 0, 0));
  Step(60);
  EXPECT_EQ(table->BusyCount(EffectKind::PickupBurst), 0);
  EXPECT_EQ(GameEffects::Play(EffectKind::Landing, {}), nullptr) << "a kind the table lacks";

  // Warm: a fight's worth of pick-ups makes and frees nothing.
  testing::AllocationScope scope;
  // One play a frame over two copies: from the third play on both are still busy, so the loop
  // covers restarts as well as first starts, and the count takes in the stepping too.
  for (int i = 0; i < 30; ++i) {
    GameEffects::Play(EffectKind::PickupBurst, {static_cast<float>(i), 0, 0});
    Step();
  }
  EXPECT_EQ(scope.count(), 0u);
}

TEST_F(GameEffectsTest, ALoopingEffectStopsEmittingAfterItsSecondsAndDiesOut) {
  MakeTable();
  GameObject* fire = GameEffects::Play(EffectKind::Wreck, {}, 1.f);
  Step(30);
  // Half a second in, 30 particles a second living 0.3 s each hold at about nine.
  EXPECT_GT(Alive(fire), 5);
  Step(40);  // 1.17 s: stopped; the last flames are still in the air
  EXPECT_FALSE(fire->GetComponent<ParticleSystem>()->isEmitting());
  // Another 0.5 s outlasts the 0.3 s lifetime, so the particles emitted last are gone too.
  Step(30);
  EXPECT_EQ(Alive(fire), 0);
  EXPECT_NE(fire->GetComponent<ParticleSystem>(), nullptr) << "kept for the next wreck";
}

TEST_F(GameEffectsTest, AnEntryWithoutATemplateIsReportedAndTheOthersWork) {
  GameObject* burst = Load("fx/Burst", R"({"name": "Burst", "components": [{"type": "ParticleSystem"}]})");
  MakeTable({Entry(EffectKind::Landing, nullptr, 1), Entry(EffectKind::PickupBurst, burst, 1)});
  EXPECT_TRUE(log_->Contains("GameEffects.effects[0] has no effectTemplate"));
  EXPECT_NE(GameEffects::Play(EffectKind::PickupBurst, {}), nullptr);
  EXPECT_EQ(GameEffects::Play(EffectKind::Landing, {}), nullptr);

  try {
    AssetStore::Current().LoadFromText("fx/Bad", R"({"name": "Bad", "components": [{"type": "GameEffects",
        "effects": [{"kind": "Landing", "poolSize": 0}]}]})", "Bad.json");
    FAIL() << "a pool of nothing must be reported";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.jsonPath(), "/components/0/effects/0/poolSize");
  }
}

}  // namespace
}  // namespace ih
