/*
 * Builds a small world with a bill template, a player figure and a money pile, steps time by hand,
 * and compares the pile's amount, what it draws, the purse and the saved preferences. In
 * MoneyStackerPerformance the amounts change within AddMoney and GetMoney while the bills that
 * picture them fly over the following steps, so money is checked right after the call and shown
 * bills only after a wait. One bill stands for 5 coins in both kinds of pile. A new pile gets one
 * Step before it is used, since its saved amount is taken up there. The last tests fly a single
 * bill without a pile.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/Building.h"
#include "arcade/main/MoneyPayoutAnimation.h"
#include "arcade/main/MoneyStackerGeneric.h"
#include "arcade/main/MoneyStackerPerformance.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"
#include "ui/MainHud.h"

namespace ih {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Records every amount the player asks the pile for.
class RecordingPile : public MoneyStackerPerformance {
 public:
  // Notes the request before the base class handles it, so the list holds what was asked for,
  // which can be more than the pile still had to pay.
  void GetMoney(int money) override {
    asked.push_back(money);
    MoneyStackerPerformance::GetMoney(money);
  }
  std::vector<int> asked;
};

// Bills 1 wide, 0.2 high and 0.5 deep (extents 0.5, 0.1, 0.25), a player figure with a kinematic body, and
// the purse at 0 so that every coin it gets shows.
class MoneyPileTest : public ArcadeTest {
 protected:
  void SetUp() override {
    ArcadeTest::SetUp();
    CurrentGame::set_money(0);
    // Made once per test and not in MakeScene, so a rerun of the scene does not add three more.
    // The renderers only borrow these pointers, which is why the fixture owns them.
    for (int i = 0; i < 3; ++i) materials.push_back(std::make_unique<Material>("Lit", Color::green()));
    MakeScene();
  }
  // The bill template and the player go with their world.
  void MakeScene() {
    bill = Template("Bill");
    GameObject* model = GameObject::CreateTemplate("Model");
    model->transform().SetParent(&bill->transform(), false);
    model->transform().set_localScale({1.f, 0.2f, 0.5f});
    model->AddComponent<MeshFilter>()->mesh = "Cube";

    player = GameObject::Create("Player");
    player->set_tag("Player");
    // Far outside the 4 wide trigger zone around a pile at the origin, so nothing is collected
    // until a test moves the player in or calls the pile itself.
    player->transform().set_position({20, 0, 0});
    auto* body = player->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    player->AddComponent<BoxCollider>();
  }

  // Builds a pile with its trigger zone and its three blocks. The type parameter lets a test put
  // in a subclass such as RecordingPile. Limits that a test changes afterwards have to be set
  // before the first Step, where the saved amount is trimmed to them.
  template <typename Pile = MoneyStackerPerformance>
  Pile* MakePile(const std::string& name, bool permanent = true) {
    GameObject* go = GameObject::Create(name);
    // The object stays inactive until all is in place, so the pile does not wake up without its
    // bill template, its zone or its tiles.
    go->SetActive(false);
    auto* pile = go->AddComponent<Pile>();
    pile->isPermanent = permanent;
    pile->singleMoneyTemplate = bill;
    // The expected block scales show how these two are used: 10 bills lie side by side along x and
    // 5 such rows follow each other along z, which makes 50 bills to a layer.
    pile->xLimit = 5;
    pile->zLimit = 10;
    auto* zone = go->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {4, 2, 4};
    for (int i = 0; i < 3; ++i) {
      // The order matters: tile 0 draws the full layers, tile 1 the full rows above them and tile
      // 2 the partial row. The bill's size sits on the mesh child, so the scale of the tile itself
      // is simply a count of bills.
      GameObject* tile = GameObject::Create("Tile" + std::to_string(i), &go->transform());
      GameObject* mesh = GameObject::Create("Mesh", &tile->transform());
      mesh->transform().set_localScale({1.f, 0.2f, 0.5f});
      mesh->AddComponent<MeshFilter>()->mesh = "Cube";
      auto* r = mesh->AddComponent<MeshRenderer>();
      for (auto& m : materials) r->sharedMaterials.push_back(m.get());
      pile->moneyTiles.push_back(tile);
    }
    go->SetActive(true);
    return pile;
  }
  // Half a second is longer than a plain bill's flight, in or out. Bills with a payout animation
  // take longer and need their own waits.
  void LandBills() { StepSeconds(0.5f); }
  // Plays a new start of the game: the preferences stay, the world does not. Pile pointers from
  // before the call must not be used after it, while bill and player are made afresh.
  void Rerun() {
    Restart();
    MakeScene();
  }

  // Owned by the world and not by the fixture; MakeScene replaces both after a restart.
  GameObject* bill = nullptr;
  GameObject* player = nullptr;
  std::vector<std::unique_ptr<Material>> materials;
};

TEST_F(MoneyPileTest, AddingStopsAtTheLimitAndAFullPileWritesNothing) {
  // A limit of -1 means none. With limit 100, 95 + 10 is cut to 100 and still saved because the
  // amount changed, while 100 + 5 changes nothing and must leave the key absent.
  struct Case {
    int max, start, add, expected;
    bool writes;
  } cases[] = {{-1, 0, 7, 7, true}, {100, 95, 10, 100, true}, {100, 100, 5, 100, false}, {100, 40, 60, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.max << " " << c.start << " +" << c.add);
    // Each row uses the same pile name and so the same key. Without this a row would load the
    // previous amount, and the check for the key would see an old write.
    Prefs::DeleteAll();
    auto* pile = MakePile("Pile");
    pile->maxMoneyAmount = c.max;
    Step();
    // Set directly and not through AddMoney, because the row that expects no write needs a start
    // amount that has not itself been saved.
    pile->totalMoney = c.start;
    pile->AddMoney(c.add);
    EXPECT_EQ(pile->totalMoney, c.expected);
    EXPECT_EQ(Prefs::HasKey("Pile_moneyAmount"), c.writes);
    DestroyImmediate(&pile->gameObject());
  }
}

TEST_F(MoneyPileTest, BillsFlyInAndTheBlocksDrawFullLayersFullRowsAndThePartialRow) {
  auto* pile = MakePile("Pile");
  Step();
  pile->AddMoney(5 * 73);  // 73 bills: one layer of 50, two rows of 10 and 3 more
  EXPECT_EQ(pile->billsArriving(), 73);
  EXPECT_EQ(pile->totalShownMoney, 0) << "bills count once they land";
  LandBills();
  EXPECT_EQ(pile->billsArriving(), 0);
  EXPECT_EQ(pile->totalShownMoney, 73);

  const Vector3 e = pile->_meshExtents;
  ExpectNear(e, {0.5f, 0.1f, 0.25f});
  // The first bill's centre is the origin, so a block of n bills has its centre (n - 1) extents
  // along: 9 × 0.5 = 4.5 for ten bills in x, 4 × 0.25 = 1 for five rows in z. The upper blocks sit
  // one bill height up, at 0.2. The partial row is the third row, two bill depths of 0.5 along,
  // which is again 4 extents.
  struct Tile {
    Vector3 scale, position;
  } expected[] = {{{10, 1, 5}, {9 * e.x, 0, 4 * e.z}},
                  {{10, 1, 2}, {9 * e.x, 2 * e.y, e.z}},
                  {{3, 1, 1}, {2 * e.x, 2 * e.y, 4 * e.z}}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    GameObject& tile = *pile->moneyTiles[i];
    EXPECT_TRUE(tile.activeSelf());
    ExpectNear(tile.transform().localScale(), expected[i].scale);
    ExpectNear(tile.transform().localPosition(), expected[i].position);
  }
  // One bill per texture tile on every face of the full layers.
  const std::vector<Material*>& m = pile->moneyTileMaterials[0];
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0]->GetTextureScale("_BaseMap"), Vector2(10, 5));
  EXPECT_EQ(m[1]->GetTextureScale("_BaseMap"), Vector2(1, 1));
  EXPECT_EQ(m[2]->GetTextureScale("_BaseMap"), Vector2(10, 1));

  // Exactly one layer: the row blocks have nothing to draw.
  pile->GetMoney(5 * 23);
  LandBills();
  EXPECT_EQ(pile->totalShownMoney, 50);
  EXPECT_TRUE(pile->moneyTiles[0]->activeSelf());
  EXPECT_FALSE(pile->moneyTiles[1]->activeSelf());
  EXPECT_FALSE(pile->moneyTiles[2]->activeSelf());

  // Bill positions: along x in a row, rows along z, layers up.
  ExpectNear(pile->MoneyPosition(1), {0, 0, 0});
  // Bills are counted from 1 here: bill 12 has eleven before it, one full row of 10 and one more,
  // so it is second in the second row. Bill 51 is the first one of the second layer.
  ExpectNear(pile->MoneyPosition(12), {1, 0, 0.5f});
  ExpectNear(pile->MoneyPosition(51), {0, 0.2f, 0});
}

TEST_F(MoneyPileTest, ThePurseGetsExactlyWhatLeavesThePileWhateverABillIsWorth) {
  auto* pile = MakePile("Pile");
  Step();
  // 12 coins show as 12 / 5 = 2 bills, and the 2 coins left over have no picture. After 4 are
  // taken, 8 coins show as one bill, so exactly one has to fly off.
  pile->AddMoney(12);
  LandBills();
  ASSERT_EQ(pile->totalShownMoney, 2);

  pile->GetMoney(4);
  EXPECT_EQ(pile->totalMoney, 8);
  EXPECT_EQ(CurrentGame::money(), 4) << "credited at once, not a bill's worth";
  EXPECT_EQ(pile->billsLeaving(), 1) << "one bill flies off";
  EXPECT_EQ(Prefs::GetInt("Pile_moneyAmount"), 8);
  LandBills();
  EXPECT_EQ(pile->totalShownMoney, 1);
  EXPECT_EQ(CurrentGame::money(), 4) << "the bill's arrival pays nothing more";

  // The last 8 leave as one bill's picture and 8 coins; taking from an empty pile does nothing.
  pile->GetMoney(100);
  // The call before has already emptied the pile, though its bill is still in the air. This one
  // must neither pay a coin nor log a second summary.
  pile->GetMoney(1);
  LandBills();
  EXPECT_EQ(CurrentGame::money(), 12);
  EXPECT_EQ(pile->totalMoney, 0);
  EXPECT_EQ(pile->totalShownMoney, 0);
  // The summary comes once, when the pile runs empty, and adds up the separate takes: 4 + 8 = 12.
  EXPECT_EQ(log_->Count("Money pile Pile: collected 12, 0 left"), 1);
}

TEST_F(MoneyPileTest, APurseAtTheIntLimitStaysThereWhenThePilePays) {
  // Leaves room for 2 coins. Paying 5 has to stop at the largest int instead of wrapping to a
  // negative purse, and the pile still gives up the full 5.
  CurrentGame::set_money(2147483647 - 2);
  auto* pile = MakePile("Pile");
  Step();
  pile->AddMoney(12);
  pile->GetMoney(5);
  EXPECT_EQ(CurrentGame::money(), 2147483647);
  EXPECT_EQ(pile->totalMoney, 7);
}

TEST_F(MoneyPileTest, ABillTakenWhileItFliesInTurnsBackWithoutLanding) {
  auto* pile = MakePile("Pile");
  Step();
  pile->AddMoney(5);
  // Short enough to catch the bill in the air; the assertion after it makes sure of that, as a
  // landed bill would test something else.
  StepSeconds(0.1f);
  ASSERT_EQ(pile->billsArriving(), 1);
  pile->GetMoney(5);
  EXPECT_EQ(pile->billsArriving(), 0);
  EXPECT_EQ(pile->billsLeaving(), 1);
  LandBills();
  EXPECT_EQ(pile->totalShownMoney, 0) << "it never counted on the pile";
  EXPECT_FALSE(pile->moneyTiles[2]->activeSelf());
  EXPECT_EQ(pile->billsLeaving(), 0);
  EXPECT_EQ(CurrentGame::money(), 5);
}

TEST_F(MoneyPileTest, ThePilesAmountSurvivesARestart) {
  auto* pile = MakePile("Pile");
  pile->maxMoneyAmount = 60;
  Step();
  pile->AddMoney(45);
  Rerun();
  auto* again = MakePile("Pile");
  again->maxMoneyAmount = 60;
  Step();
  EXPECT_EQ(again->totalMoney, 45);
  LandBills();
  // The loaded 45 coins come back as 45 / 5 = 9 bills, which also have to be given time before
  // they count as shown.
  EXPECT_EQ(again->totalShownMoney, 9);

  // A smaller limit than what was saved trims on load; a pile that is not permanent starts empty.
  Rerun();
  auto* smaller = MakePile("Pile");
  smaller->maxMoneyAmount = 30;
  Step();
  EXPECT_EQ(smaller->totalMoney, 30);
  Rerun();
  auto* plain = MakePile("Pile", false);
  Step();
  EXPECT_EQ(plain->totalMoney, 0);
  plain->AddMoney(5);
  // The value is still the 45 of the first run, so trimming to 30 on load did not write back
  // either.
  EXPECT_EQ(Prefs::GetInt("Pile_moneyAmount"), 45) << "only permanent piles write";
}

TEST_F(MoneyPileTest, StandingInThePileTakesGrowingChunksUntilItIsEmpty) {
  auto* pile = MakePile<RecordingPile>("Pile");
  Step();
  pile->AddMoney(1000);
  LandBills();
  player->transform().set_position({0, 0, 0});
  StepSeconds(1.f);
  // At least nine requests are needed before the list is compared. The chunk doubles from 2 and
  // stops at 100; these nine add up to 426, so the rest of the 1000 goes in further requests
  // within the same second.
  ASSERT_GE(pile->asked.size(), 9u);
  EXPECT_EQ(std::vector<int>(pile->asked.begin(), pile->asked.begin() + 9),
            (std::vector<int>{2, 4, 8, 16, 32, 64, 100, 100, 100}));
  EXPECT_EQ(pile->totalMoney, 0);
  EXPECT_EQ(CurrentGame::money(), 1000) << "every coin of the pile, none twice";
  LandBills();
  EXPECT_EQ(pile->totalShownMoney, 0);

  // Walking out and back in starts the chunks small again.
  player->transform().set_position({20, 0, 0});
  StepSeconds(0.2f);
  pile->AddMoney(50);
  // Cleared while the player is outside, so the first entry belongs to the new visit. The 0.2
  // seconds before it let the pile notice that the player has left.
  pile->asked.clear();
  player->transform().set_position({0, 0, 0});
  StepSeconds(0.1f);
  ASSERT_FALSE(pile->asked.empty());
  EXPECT_EQ(pile->asked.front(), 2);
}

TEST_F(MoneyPileTest, BillsWithAPayoutAnimationFlyToTheHudCounter) {
  // Added to the template before the pile is made, so that the bills copied from it carry the
  // animation.
  auto* anim = bill->AddComponent<MoneyPayoutAnimation>();
  anim->_explodeDuration = 0.2f;
  auto* hud = GameObject::Create("Hud")->AddComponent<MainHud>();
  GameObject* counter = GameObject::Create("Counter");
  counter->transform().set_position({-30, 10, 0});
  hud->worldSpaceMoneyTransform = &counter->transform();
  Step();
  // The pile's bills find their target through this shared entry, so a hud that failed to register
  // is reported here and not as a wrong flight.
  ASSERT_EQ(Lazy::mainHud.get(), hud);

  auto* pile = MakePile("Pile");
  Step();
  pile->AddMoney(5);
  LandBills();
  pile->GetMoney(5);
  ASSERT_EQ(pile->billsLeaving(), 1);
  Transform* flying = pile->disappearPool->GetChild(0);
  // Burst, swell and part of the homing. The swell is counted as 0.6 of the burst, 0.12 after 0.2,
  // just as the single bill test counts 0.6 after a burst of 1 second.
  StepSeconds(0.2f + 0.12f + 0.2f);
  ASSERT_EQ(pile->billsLeaving(), 1) << "still homing";
  // The counter lies at x = -30 and the player at x = 20, so a clearly negative x shows which of
  // the two the bill is heading for.
  EXPECT_LT(flying->position().x, -5.f);
  StepSeconds(0.15f);
  EXPECT_EQ(pile->billsLeaving(), 0);
}

// A generic pile in the building Town: one object per bill slot, 1 × 0.2 × 0.5 bills.
class GenericPileTest : public MoneyPileTest {
 protected:
  // The parent building matters because its name becomes part of the save key and of the log name.
  // With a block the pile makes loose slots for a single layer only.
  MoneyStackerGeneric* MakeGeneric(bool withBlock = false) {
    GameObject* town = GameObject::Create("Town");
    town->AddComponent<Building>();
    GameObject* go = GameObject::Create("Pile", &town->transform());
    go->SetActive(false);
    auto* pile = go->AddComponent<MoneyStackerGeneric>();
    pile->moneyTemplate = bill;
    if (withBlock) {
      GameObject* block = GameObject::Create("Block", &go->transform());
      GameObject* mesh = GameObject::Create("Mesh", &block->transform());
      mesh->transform().set_localScale({1.f, 0.2f, 0.5f});
      mesh->AddComponent<MeshFilter>()->mesh = "Cube";
      auto* r = mesh->AddComponent<MeshRenderer>();
      for (auto& m : materials) r->sharedMaterials.push_back(m.get());
      pile->moneyTile = block;
    }
    go->SetActive(true);
    return pile;
  }
  // Counts slots by their own active flag and passes over empty references.
  static int Shown(const MoneyStackerGeneric& pile) {
    int n = 0;
    for (const Ref<GameObject>& slot : pile.moneyNodes)
      if (slot && slot->activeSelf()) ++n;
    return n;
  }
};

TEST_F(GenericPileTest, AllSlotsButOneCanShowAndTheAmountIsKeptUnderThePilesBuildingKey) {
  auto* pile = MakeGeneric();
  Step();
  EXPECT_EQ(pile->moneyNodes.size(), 500u) << "10 layers of 5 rows of 10";
  // x first: along the row, then rows, then the next layer up.
  ExpectNear(pile->moneyNodes[12]->transform().localPosition(), {2, 0, 0.5f});
  ExpectNear(pile->moneyNodes[50]->transform().localPosition(), {0, 0.2f, 0});
  pile->AddMoney(5000);
  // 5000 coins would be 1000 bills, twice the number of slots. Only the picture is capped, at 499;
  // the amount is kept in full.
  EXPECT_EQ(Shown(*pile), 499);
  EXPECT_EQ(Prefs::GetInt("MoneyStacker_Town_Pile_total_money"), 5000);

  Rerun();
  auto* again = MakeGeneric();
  Step();
  EXPECT_EQ(again->totalMoney(), 5000);
  EXPECT_EQ(Shown(*again), 499);
  again->set_totalMoney(37);
  again->ReorderMoney();
  StepSeconds(1.f);
  // 37 / 5 gives 7 whole bills.
  EXPECT_EQ(Shown(*again), 7);
}

TEST_F(GenericPileTest, WithABlockFullLayersAreOneSolidBlockAndTheRestLieOnTop) {
  auto* pile = MakeGeneric(true);
  Step();
  EXPECT_EQ(pile->moneyNodes.size(), 50u) << "one layer of loose bills";
  // 55 bills make one full layer of 50, drawn as the block, and 5 loose bills above it.
  pile->AddMoney(275);  // 55 bills
  GameObject& block = *pile->moneyTile;
  EXPECT_TRUE(block.activeSelf());
  ExpectNear(block.transform().localScale(), {10, 1, 5});
  ExpectNear(block.transform().localPosition(), {4.5f, 0, 1});
  ExpectNear(pile->topMoneyLayer->localPosition(), {0, 0.2f, 0});  // the loose bills sit on the block
  EXPECT_NE(pile->topMoneyLayer.get(), &pile->transform()) << "the pile itself stays where it is";
  EXPECT_EQ(Shown(*pile), 5);
  EXPECT_EQ(pile->moneyTileMaterials[1]->GetTextureScale("_BaseMap"), Vector2(1, 1));
}

TEST_F(GenericPileTest, ThePlayerTakesTenAtATimeThenThirtyAndNeverMoreThanThePileHolds) {
  struct Case {
    int pile;
    std::vector<int> takes;
    int taps;  // one per chunk; the last 10 or less is taken whole, without one
  } cases[] = {
      {25, {10, 10, 5}, 2},
      // After half a second the chunk is 30; with 20 left the player gets the 20, not 30.
      {80, {10, 10, 10, 10, 10, 10, 20}, 7},
      {100, {10, 10, 10, 10, 10, 10, 30, 10}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pile);
    // Preferences, purse and haptic counts outlive the destroyed pile, so each row has to start
    // them over.
    Prefs::DeleteAll();
    CurrentGame::set_money(0);
    Haptics::ResetCounts();
    auto* pile = MakeGeneric();
    Step();
    pile->AddMoney(c.pile);
    // Called by hand, so the player can stay outside the zone and the physics step does not decide
    // when collecting starts. The matching exit follows before the pile is destroyed.
    pile->OnTriggerEnter(*player->GetComponent<Collider>());
    std::vector<int> takes;
    int last = 0;
    for (int i = 0; i < 120; ++i) {
      Step();
      // A take is read as the change of the purse within one step, which keeps the single chunks
      // apart as long as no step pays two.
      if (CurrentGame::money() != last) takes.push_back(CurrentGame::money() - last), last = CurrentGame::money();
    }
    EXPECT_EQ(takes, c.takes);
    EXPECT_EQ(CurrentGame::money(), c.pile);
    EXPECT_EQ(pile->totalMoney(), 0);
    EXPECT_EQ(Haptics::count(HapticKind::LightTap), c.taps);
    pile->OnTriggerExit(*player->GetComponent<Collider>());
    DestroyImmediate(&pile->transform().parent()->gameObject());
  }
  EXPECT_TRUE(log_->Contains("Money pile Town_Pile: collected 80, 0 left"));
}

// The burst, the swell and the homing of one bill, on its own.
class PayoutAnimationTest : public ArcadeTest {};

TEST_F(PayoutAnimationTest, TheBurstLastsTheFactorTimesTheDurationAndSamplesThePastTheCurvesEnd) {
  GameObject* go = GameObject::Create("Bill");
  auto* anim = go->AddComponent<MoneyPayoutAnimation>();
  anim->_explodeDuration = 0.5f;
  anim->_explodeDurationFactor = 2.f;
  anim->_explodeRadius = 4.f;
  // Key times count in plain durations: 1 is reached after 0.5 seconds, and 2 at the end of the
  // burst, which lasts 0.5 × 2 = 1 second. The height falls back to half the peak by then.
  anim->_explodeCurve = AnimationCurve({{0, 0, 1, 1}, {1, 1, 0, 0}, {2, 0.5f, 0, 0}});
  anim->_moveCurve = AnimationCurve::Linear(0, 0, 1, 1);
  GameObject* target = GameObject::Create("Counter");
  target->transform().set_position({10, 0, 0});
  int finished = 0;
  anim->Play(&target->transform(), [&finished] { ++finished; });

  // The burst point differs within limits, so its height is only held to between half the radius
  // and the full radius, and later checks are relative to it.
  const float peak = anim->_explosionPoint.y;
  EXPECT_GE(peak, 2.f);
  EXPECT_LE(peak, 4.f);
  StepSeconds(0.5f);
  EXPECT_NEAR(go->transform().position().y, peak, 0.1f) << "the curve's 1 at the plain duration";
  StepSeconds(0.5f);
  EXPECT_NEAR(go->transform().position().y, peak * 0.5f, 0.2f) << "the curve's 2 at the end of the long burst";
  EXPECT_EQ(finished, 0);

  // Swell (0.6 s), then the homing follows the target as it moves.
  StepSeconds(0.6f + 0.15f);
  // Moved during the homing, so a flight that had fixed its end point at the start would finish at
  // y = 0 and fail.
  target->transform().set_position({10, 5, 0});
  StepSeconds(0.2f);
  EXPECT_EQ(finished, 1);
  ExpectNear(go->transform().position(), {10, 5, 0});
}

TEST_F(PayoutAnimationTest, ATargetThatGoesEndsTheFlightWhereTheBillIs) {
  GameObject* go = GameObject::Create("Bill");
  auto* anim = go->AddComponent<MoneyPayoutAnimation>();
  anim->_explodeDuration = 0.1f;
  GameObject* target = GameObject::Create("Counter");
  target->transform().set_position({10, 0, 0});
  int finished = 0;
  anim->Play(&target->transform(), [&finished] { ++finished; });
  StepSeconds(0.25f);
  // Removed in mid-flight. The callback must still come exactly once, as a caller that waits for
  // it would otherwise never hear that the bill is done.
  Destroy(target);
  StepSeconds(0.5f);
  EXPECT_EQ(finished, 1);
  EXPECT_LT(go->transform().position().x, 10.f);
}

}  // namespace
}  // namespace ih
