/*
 * Checks how a target's energy reacts to hits and healing, and how a combatant's meshes flash
 * white and recover. The energy tests pass a listener to Init and compare what it hears with the
 * energy left. The flash tests build a small object tree with known colours, call Impact, then
 * tick the world in frames of 1/60 s to look at the materials before and after the 0.1 s flash
 * ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "vehicle/Health.h"
#include "vehicle/RendererContainer.h"
#include "vehicle/Warrior.h"

namespace ih {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGlow{0.2f, 0.1f, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

struct Heard {
  Vector3 velocity;
  bool dead;
};

// Gives each test a target with 100 energy and a listener that appends to heard. fullEnergy is set
// before Init, because Init fills the current energy from it.
class HealthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    health = (new GameObject("Target"))->AddComponent<Health>();
    health->fullEnergy = 100;
    health->Init([this](Vector3 v, bool dead) { heard.push_back({v, dead}); });
  }
  World world;
  Health* health = nullptr;
  std::vector<Heard> heard;
};

TEST_F(HealthTest, InitFillsTheEnergy) {
  EXPECT_FLOAT_EQ(health->currentEnergy, 100);
  EXPECT_TRUE(heard.empty());
}

// The dead flag follows the energy after the hit, so 30 - 30 reports dead while 0.5 - 0.25 does
// not. Negative damage adds energy: 30 - (-10) = 40.
TEST_F(HealthTest, HitsLowerTheEnergyUnclampedAndReportEveryHit) {
  struct Case {
    float start, damage, after;
    bool dead;
  } cases[] = {
      {30, 30, 0, true},   // exactly 0 is dead
      {0, 5, -5, true},    // a dead target keeps being told
      {30, 10, 20, false},
      {30, -10, 40, false},
      {0.5f, 0.25f, 0.25f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " - " << c.damage);
    heard.clear();
    health->currentEnergy = c.start;
    health->Hit({1, 2, 3}, c.damage);
    EXPECT_FLOAT_EQ(health->currentEnergy, c.after);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].dead, c.dead);
    EXPECT_EQ(heard[0].velocity, (Vector3{1, 2, 3}));
  }
}

TEST_F(HealthTest, InvulnerableTargetsIgnoreHits) {
  health->invulnerable = true;
  health->Hit({}, 500);
  EXPECT_FLOAT_EQ(health->currentEnergy, 100);
  EXPECT_TRUE(heard.empty());
}

// 80 + 50 is cut to 100, while -20 + 50 gives 30: healing starts from the negative energy, not
// from 0.
TEST_F(HealthTest, HealStopsAtFullEnergyAndTellsNoOne) {
  struct Case {
    float start, amount, after;
  } cases[] = {{80, 50, 100}, {-20, 50, 30}, {100, 1, 100}, {40, 0, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " + " << c.amount);
    health->currentEnergy = c.start;
    health->Heal(c.amount);
    EXPECT_FLOAT_EQ(health->currentEnergy, c.after);
  }
  EXPECT_TRUE(heard.empty());
}

TEST_F(HealthTest, TheBarShowsTheShareOfFullEnergy) {
  auto* bar = (new GameObject("Bar"))->AddComponent<Image>();
  health->hud = bar;
  // 100 - 75 leaves a quarter on the bar, and healing 25 brings it to half, so both paths must
  // update it.
  health->Hit({}, 75);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
  health->Heal(25);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
  health->fullEnergy = 0;  // bad data: an empty bar rather than NaN
  health->Hit({}, 1);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.f);
}

TEST_F(HealthTest, WithoutAListenerHitsOnlyLowerTheEnergy) {
  // Init is not called here, so there is no listener to tell.
  auto* bare = (new GameObject("Bare"))->AddComponent<Health>();
  bare->currentEnergy = 3;
  bare->Hit({}, 5);
  EXPECT_FLOAT_EQ(bare->currentEnergy, -2);
}

// A combatant whose meshes are a lit body with emission, an unlit decal (no emission colour) and two
// lit parts on one renderer.
class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    lit = std::make_unique<Material>("Lit", kRed);
    lit->emissionColor = kGlow;
    unlit = std::make_unique<Material>("Unlit", Color{0, 0, 1, 1});
    second = std::make_unique<Material>("Lit", Color{0, 1, 0, 1});

    // The root has no renderer of its own, so the containers come from its children.
    auto* root = new GameObject("Warrior");
    warrior = root->AddComponent<Warrior>();
    body = Child(root, "Body", {lit.get(), second.get()});
    decal = Child(root, "Decal", {unlit.get()});
    // Shares the body's lit material and is inactive before the containers are first built, so it
    // must stay out of them.
    hidden = Child(root, "Hidden", {lit.get()});
    hidden->gameObject().SetActive(false);
  }
  // The console switch is static and would otherwise stay off for later tests.
  void TearDown() override { Log::SetConsole(true); }

  MeshRenderer* Child(GameObject* root, const char* name, std::vector<Material*> materials) {
    auto* go = new GameObject(name);
    go->transform().SetParent(&root->transform());
    auto* r = go->AddComponent<MeshRenderer>();
    for (Material* m : materials) r->sharedMaterials.push_back(m);
    return r;
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) world.Tick(1.f / 60.f);
  }
  // materials() gives the renderer's own copies, so a flash shows here and not in the shared
  // materials.
  bool Flashing() const {
    return body->materials()[0]->color == kWhite && body->materials()[1]->color == kWhite &&
           decal->materials()[0]->color == kWhite;
  }
  bool Restored() const {
    return body->materials()[0]->color == kRed && body->materials()[1]->color == Color{0, 1, 0, 1} &&
           decal->materials()[0]->color == Color{0, 0, 1, 1} &&
           body->materials()[0]->GetColor("_EmissionColor") == kGlow;
  }

  World world;
  std::unique_ptr<Material> lit, unlit, second;
  Warrior* warrior = nullptr;
  MeshRenderer *body = nullptr, *decal = nullptr, *hidden = nullptr;
};

// Both colour lists run parallel to a renderer's materials, with black recorded where no emission
// colour was given.
TEST_F(FlashTest, ContainersRememberEveryActiveRendererInChildOrder) {
  std::vector<RendererContainer>& containers = warrior->RendererContainers();
  ASSERT_EQ(containers.size(), 2u);  // the inactive child is left out
  EXPECT_EQ(containers[0].rendererRef.get(), body);
  EXPECT_EQ(containers[1].rendererRef.get(), decal);
  EXPECT_EQ(containers[0].defaultColors, (std::vector<Color>{kRed, {0, 1, 0, 1}}));
  EXPECT_EQ(containers[0].defaultEmissionColors, (std::vector<Color>{kGlow, Color::black()}));
  EXPECT_EQ(containers[1].defaultEmissionColors, (std::vector<Color>{Color::black()}));
  // Emission is switched on where there is one to light; the shared materials are not touched.
  EXPECT_TRUE(body->materials()[0]->IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(decal->materials()[0]->IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(lit->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(&warrior->RendererContainers(), &containers);  // built once
}

TEST_F(FlashTest, AHitFlashesWhiteForATenthOfASecond) {
  warrior->Impact();
  EXPECT_TRUE(Flashing());
  EXPECT_EQ(body->materials()[0]->GetColor("_EmissionColor"), kGrey);
  // This part's emission was black; it turns grey too and must go back to black afterwards.
  EXPECT_EQ(body->materials()[1]->GetColor("_EmissionColor"), kGrey);
  Step(5);  // 0.083 s
  EXPECT_TRUE(Flashing());
  Step(2);  // 0.117 s
  EXPECT_TRUE(Restored());
  EXPECT_EQ(body->materials()[1]->GetColor("_EmissionColor"), Color::black());
}

// Five frames after the second hit are 0.083 s of its own 0.1 s, and seven are 0.117 s, so without
// a restart the first check would fail.
TEST_F(FlashTest, ASecondHitRestartsTheFlash) {
  warrior->Impact();
  Step(3);  // 0.05 s
  warrior->Impact();
  Step(5);  // 0.133 s: past the first flash's end, inside the second one
  EXPECT_TRUE(Flashing());
  Step(2);  // 0.167 s
  EXPECT_TRUE(Restored());
}

// The flash must change the decal's base colour without adding an emission colour or keyword to a
// material that lacks them.
TEST_F(FlashTest, AMaterialWithoutEmissionKeepsItsEmission) {
  warrior->Impact();
  Material* m = decal->materials()[0];
  EXPECT_FALSE(m->HasColor("_EmissionColor"));
  EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m->EffectiveEmission(), Color::black());
  Step(7);
  EXPECT_EQ(m->color, (Color{0, 0, 1, 1}));
  EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
}

TEST_F(FlashTest, RenderersThatWentAreSkipped) {
  // Builds the list while the decal still exists, so the flash meets an entry whose renderer has
  // gone.
  warrior->RendererContainers();
  DestroyImmediate(&decal->gameObject());
  warrior->Impact();
  Step(7);
  EXPECT_EQ(body->materials()[0]->color, kRed);
  // The entry stays in the list at its old index with an empty reference.
  RendererContainer gone = warrior->RendererContainers()[1];
  EXPECT_FALSE(gone.rendererRef);
  gone.ChangeColor(kWhite, kGrey);  // nothing to do, nothing to crash
  gone.ChangeColorToDefault();
}

// Setting the list before its first use replaces the automatic search, so the body keeps its red.
TEST_F(FlashTest, ASubclassMayNarrowOrReplaceTheContainers) {
  std::vector<RendererContainer> onlyDecal;
  onlyDecal.emplace_back(decal);
  warrior->set_RendererContainers(std::move(onlyDecal));
  warrior->Impact();
  EXPECT_EQ(body->materials()[0]->color, kRed);
  EXPECT_EQ(decal->materials()[0]->color, kWhite);
}

// The flash ends through the virtual reset, so a combatant that restores differently is honoured.
class CountingWarrior : public Warrior {
 public:
  int resets = 0;
  void ResetRendererColors() override { ++resets; }
};

TEST_F(FlashTest, TheFlashEndsThroughTheOverridableReset) {
  // Sits on the body's own object, so its containers hold that renderer; the override skips the
  // base reset, which is why the colour stays white.
  auto* counting = body->gameObject().AddComponent<CountingWarrior>();
  counting->Impact();
  Step(7);
  EXPECT_EQ(counting->resets, 1);
  EXPECT_EQ(body->materials()[0]->color, kWhite);  // this one chose to stay lit
}

TEST_F(FlashTest, ColoursAreTheOnesSeenAtFirstUse) {
  // Changed on the renderer's copy before the containers exist, so this grey, not the shared
  // material's red, is recorded as the default.
  body->materials()[0]->color = Color{0.3f, 0.3f, 0.3f, 1};
  warrior->Impact();
  Step(7);
  EXPECT_EQ(body->materials()[0]->color, (Color{0.3f, 0.3f, 0.3f, 1}));
}

}  // namespace
}  // namespace ih
