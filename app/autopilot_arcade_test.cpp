// The autopilot in the town, in-process on the shipped "Arcade" scene from the boot scene: it walks the
// figure by the stick from the tree to the shelf and back, and what it stocked is there on the next run.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "app/Autopilot.h"
#include "app/testing/AutopilotSceneTest.h"
#include "arcade/base/ProductAllocaterBase.h"
#include "arcade/base/ProductContainerBase.h"
#include "arcade/main/ShelfSequencer.h"
#include "arcade/main/Player.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Input.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"
#include "game/Loading.h"

namespace ih {
namespace {

class AutopilotArcadeTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    world.reset();
    Loading::firstScene = "Arcade";
    Start();
  }
  void TearDown() override {
    AutopilotSceneTest::TearDown();
    Loading::firstScene = "MainMenu";
  }
  // A run from the boot scene into the town, with the autopilot on.
  void Start() {
    Input::Reset();
    world = std::make_unique<World>();
    InstallAutopilot(*world);
    ASSERT_TRUE(world->LoadSceneNow("Boot"));
    for (float t = 0; world->activeScene().name != "Arcade" && t < 10.f; t += 1.f / 60.f) world->Tick(1.f / 60.f);
    ASSERT_EQ(world->activeScene().name, "Arcade");
  }
  // The end of a run: focus goes and the store is committed, as when the game is closed.
  void Quit() {
    world->SendApplicationFocus(false);
    world->SendApplicationQuit();
    world.reset();
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1.f / 60.f) world->Tick(1.f / 60.f);
  }
  // The text of the last log line that starts with `prefix`, without the prefix.
  std::string Last(const std::string& prefix) const {
    std::string found;
    for (const LogEntry& e : log.entries())
      if (e.message.rfind(prefix, 0) == 0) found = e.message.substr(prefix.size());
    return found;
  }
  ProductContainerBase* Shelf() {
    GameObject* shelf = world->Find("Town/AppleShelf");
    return shelf ? shelf->GetComponent<ProductContainerBase>() : nullptr;
  }
};

TEST_F(AutopilotArcadeTest, FetchesApplesFromTheTreeToTheShelfByTheStickAndTheNextRunFindsThemThere) {
  Run(30.f);
  ProductContainerBase* shelf = Shelf();
  ASSERT_NE(shelf, nullptr);
  EXPECT_GT(log.Count("autopilot: town: fetch from AppleTree"), 0);
  EXPECT_GT(log.Count("autopilot: town: stock AppleShelf"), 0);
  const int stocked = shelf->productCount();
  EXPECT_GT(stocked, 0) << "the figure carried apples over";
  ASSERT_TRUE(Lazy::player);
  const Vector3 leftAt = Lazy::player->transform().position();
  const int carried = Lazy::player->GetComponent<ProductContainerBase>()->productCount();
  Quit();

  Start();
  world->Tick(1.f / 60.f);
  ASSERT_NE(Shelf(), nullptr);
  EXPECT_EQ(Shelf()->productCount(), stocked);
  ASSERT_TRUE(Lazy::player);
  EXPECT_LT(Vector3::Distance(Lazy::player->transform().position(), leftAt), 0.01f) << "where it was left";
  EXPECT_EQ(Lazy::player->GetComponent<ProductContainerBase>()->productCount(), carried);
  const std::string left = Last("town at quit: ");
  ASSERT_FALSE(left.empty());
  Run(1.f);
  EXPECT_EQ(Last("town at start: "), left) << "purse, sites, stocks and piles as they were left";
}

TEST_F(AutopilotArcadeTest, TheTownsDesignerOverridesTuneItsPlacesAsTheyAreMade) {
  world->Tick(1.f / 60.f);
  GameObject* tree = world->Find("Town/AppleTree");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetComponent<ProductAllocaterBase>()->supplyDuration, 0.35f) << "0.45 in the template";
  EXPECT_EQ(Shelf()->GetComponent<ShelfSequencer>()->jumpHeight, 0.9f) << "0.6 in the template";
}

// What the log says went out of the purse (pads, upgrades) and came into it (piles).
int LoggedPurseChange(const LogCapture& log) {
  static const std::regex paid(R"(^Pad \S+: paid (\d+)[ ,])"), bought(R"(^Upgrade \S+: level \d+ for (\d+)$)"),
      collected(R"(^Money pile \S+: collected (\d+),)");
  int change = 0;
  std::smatch m;
  for (const LogEntry& e : log.entries()) {
    if (std::regex_search(e.message, m, paid) || std::regex_search(e.message, m, bought))
      change -= std::stoi(m[1]);
    else if (std::regex_search(e.message, m, collected))
      change += std::stoi(m[1]);
  }
  return change;
}

int LoggedCollected(const LogCapture& log) {
  static const std::regex collected(R"(^Money pile \S+: collected (\d+),)");
  int total = 0;
  std::smatch m;
  for (const LogEntry& e : log.entries())
    if (std::regex_search(e.message, m, collected)) total += std::stoi(m[1]);
  return total;
}

TEST_F(AutopilotArcadeTest, AFreshTownGrowsFromItsOwnSales) {
  Run(300.f);
  int built = 0;
  for (const char* site : {"Orchard", "Bakery", "Market"})
    built += Prefs::GetInt(Str("Town_", site, "_interactor_money"), -1) == 0;
  EXPECT_GE(built, 2) << "from the first 100 gold and what the customers pay";
  EXPECT_GT(log.Count("sale: Apple for 6 into ApplePile"), 10);
  EXPECT_GT(LoggedCollected(log), 0);
  EXPECT_EQ(CurrentGame::money(), 100 + LoggedPurseChange(log));
}

TEST_F(AutopilotArcadeTest, GoldEarnedInTheLevelsBuildsTheTownAndThePurseMovesByWhatTheLogSays) {
  Quit();
  CurrentGame::set_money(1000);  // as if won on the road
  Start();
  Run(200.f);
  for (const char* site : {"Orchard", "Bakery", "Market"}) {
    SCOPED_TRACE(site);
    const std::string key = Str("Town_", site, "_interactor");
    EXPECT_EQ(Prefs::GetInt(key + "_money", -1), 0);
    EXPECT_EQ(log.Count(Str("Pad ", key, ": built (", key, "_money = 0)")), 1);
  }
  EXPECT_NE(world->Find("Town/Market/Market"), nullptr) << "the product pad's site, built";
  EXPECT_EQ(CurrentGame::money(), 1000 + LoggedPurseChange(log));
  EXPECT_LT(CurrentGame::money(), 1000 - 60 - 150 - 100);
}

}  // namespace
}  // namespace ih
