// The autopilot in the shop, in-process on the shipped menu: what it chooses to buy, and that it buys it
// through the screen's buttons before it plays the next level.
#include <gtest/gtest.h>

#include <string>

#include "app/Autopilot.h"
#include "app/AutopilotShop.h"
#include "app/testing/AutopilotSceneTest.h"
#include "engine/prefs/Prefs.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/VehicleData.h"

namespace ih {
namespace {

class AutopilotShopTest : public AutopilotSceneTest {
 protected:
  // The Buggy's loadout as a fresh install saves it, entries resolved.
  VehicleData Defaults() {
    VehicleBodyDefinition* buggy = GameLibrary::Instance()->VehicleBodyAt(0);
    VehicleData data;
    for (const VehicleSlotsDefinition& s : buggy->slots)
      if (s.defaultItem) data.slots.emplace_back(s.slotType, s.defaultItem.get());
    return data;
  }
};

// Shipped prices: the Machine gun's levels cost 250, 500, 750, 1000; the Buggy's 300, 600, ...; the Heavy
// gun (from level 2) 2000, the Side guns (from level 2) 1000; an Air strike unit 150. What matters more is
// waited for while it costs up to 1.6 times the gold in hand.
struct WishCase {
  int money, unlocked, gunLevel;  // gunLevel: saved upgrades of the Machine gun
  const char* wanted;             // "" for nothing
};

class ShopWishTest : public AutopilotShopTest, public ::testing::WithParamInterface<WishCase> {};

TEST_P(ShopWishTest, LastingPurchasesFirstSavingForABetterGunAndSkillsFromWhatIsLeft) {
  const WishCase& c = GetParam();
  CurrentGame::set_unlockedLevel(c.unlocked);
  Prefs::SetInt("Buggy MG_Small_UpgradeCount", c.gunLevel);
  ShopWish w = ChooseShopWish(*GameLibrary::Instance()->VehicleBodyAt(0), Defaults(), c.money);
  EXPECT_EQ(w.why, c.wanted);
  if (w.action != ShopWish::Action::None) {
    EXPECT_LE(w.price, c.money);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, ShopWishTest,
    ::testing::Values(WishCase{100, 0, 0, ""},  // nothing for 100 (a unit is 150)
                      WishCase{260, 0, 0, "upgrade Machine gun to level 2"},
                      WishCase{420, 0, 1, ""},  // the gun's 500 is near: kept for it
                      WishCase{700, 0, 1, "upgrade Machine gun to level 3"},
                      WishCase{800, 1, 1, "upgrade Machine gun to level 3"},  // the Heavy gun is far off
                      WishCase{1300, 1, 1, ""},                               // ... and now near: kept for it
                      WishCase{1200, 1, 4, "side guns: Side guns"},           // the gun at its top level
                      WishCase{2100, 1, 4, "a better gun: Heavy gun"},
                      WishCase{160, 0, 4, ""},  // a unit only from what the next lasting buy leaves
                      WishCase{5000, 2, 4, "a better gun: Heavy gun"}));

TEST_F(AutopilotShopTest, BackInTheMenuWithGoldItBuysThroughTheScreenAndThenPlays) {
  CurrentGame::set_money(1200);
  InstallAutopilot(*world);
  ASSERT_TRUE(world->LoadSceneNow("Boot"));
  RunUntilScene("Level", 60.f);
  EXPECT_EQ(Prefs::GetInt("Buggy MG_Small_UpgradeCount", 0), 2) << "250 and 500";
  EXPECT_EQ(Prefs::GetInt("Buggy Buggy_UpgradeCount", 0), 1) << "then 300 for the body";
  EXPECT_EQ(CurrentGame::money(), 1200 - 250 - 500 - 300);
  EXPECT_EQ(log.Count("autopilot: goal shop: open"), 1);
  EXPECT_EQ(log.Count("autopilot: goal shop: back"), 1);
  EXPECT_TRUE(log.Contains("autopilot: shopping done: 3 purchase(s), 1050 spent, 150 left"));
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 0);
}

TEST_F(AutopilotShopTest, WithoutShoppingItGoesStraightToTheLevel) {
  CurrentGame::set_money(1200);
  InstallAutopilot(*world, false);
  ASSERT_TRUE(world->LoadSceneNow("Boot"));
  RunUntilScene("Level", 20.f);
  EXPECT_EQ(CurrentGame::money(), 1200);
  EXPECT_EQ(log.Count("autopilot: goal shop: open"), 0);
}

}  // namespace
}  // namespace ih
