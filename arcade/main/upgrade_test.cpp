/*
 * Follows upgrades from the saved level to their effect in the scene. An Upgrader gives its items
 * their storage keys at the end of its first frame, the popup shows a row for an item and buys its
 * levels, and a new level is saved in Prefs and passed by method name to components of the
 * configured type. Workshop and PlainWorkshop record the levels they are told, which shows who was
 * reached and how often. The current level is also the index of the next entry to buy in infos, so
 * a level equal to the size of infos means fully upgraded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arcade/main/Shop.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/UpgradePopupInteractor.h"
#include "arcade/main/Upgrader.h"
#include "arcade/main/UpgradesPopup.h"
#include "arcade/main/UpgradesPopupItem.h"
#include "engine/assets/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"

namespace ih {
namespace {

// A shop machine whose workers an upgrade adds: it records every level it is told.
class Workshop : public Behaviour {
 public:
  void ChangeActorCount(int level) { levels.push_back(level); }
  std::vector<int> levels;
};
IH_COMPONENT(Workshop, Behaviour) {
  // The mark is what lets an upgrade reach this class. The method also has to be registered under
  // the same string that methodConfig.method holds, because the call is made by name.
  OrvoConfigurableAttribute::Mark(t);
  t.Method("ChangeActorCount", &Workshop::ChangeActorCount);
}

// The same method on a class without the mark: upgrades must not reach it.
class PlainWorkshop : public Behaviour {
 public:
  void ChangeActorCount(int level) { levels.push_back(level); }
  std::vector<int> levels;
};
IH_COMPONENT(PlainWorkshop, Behaviour) { t.Method("ChangeActorCount", &PlainWorkshop::ChangeActorCount); }

// A price of 0 makes the level free, and a rewardPrice of -1 means there is no second price, so
// the row hides that button.
UpgradeItemInfo Level(int price, int rewardPrice = -1, std::string title = "") {
  UpgradeItemInfo i;
  i.price = price;
  i.rewardPrice = rewardPrice;
  i.infoTitle = std::move(title);
  return i;
}

// The flag decides both key and reach. With it the key is built from shop, board and id, as in
// "Bakery_Board_workers", and the effect stays inside the shop; without it the key is just
// "workers" and the whole scene is searched.
UpgradeItem Workers(bool onlyInShop, std::vector<UpgradeItemInfo> infos) {
  UpgradeItem u;
  u.id = "workers";
  u.title = "More workers";
  u.onlyInShop = onlyInShop;
  u.infos = std::move(infos);
  u.methodConfig.type = "Workshop";
  u.methodConfig.method = "ChangeActorCount";
  return u;
}

// A row as the popup template lays it out: texts, two buttons, and one state object per state.
constexpr const char* kPopup = R"({
  "name": "UpgradesPopup",
  "transform": {"type": "RectTransform"},
  "components": [{"type": "UpgradesPopup", "insideRect": {"ref": "Inside", "component": "RectTransform"},
                  "contents": {"ref": "Inside/Contents"},
                  "upgradesPopupItemTemplate": {"ref": "Inside/Row", "component": "UpgradesPopupItem"}}],
  "children": [{"name": "Inside", "transform": {"type": "RectTransform"}, "children": [
    {"name": "Contents", "transform": {"type": "RectTransform"}},
    {"name": "Row", "active": false, "transform": {"type": "RectTransform"},
     "components": [{"type": "UpgradesPopupItem",
                     "titleText": {"ref": "Inside/Row/Title", "component": "Text"},
                     "infoTitleText": {"ref": "Inside/Row/Info", "component": "Text"},
                     "orangeText": {"ref": "Inside/Row/Buy/Price", "component": "Text"},
                     "greenText": {"ref": "Inside/Row/Second/Price", "component": "Text"},
                     "buyButton": {"ref": "Inside/Row/Buy", "component": "Button"},
                     "rewardedBuyButton": {"ref": "Inside/Row/Second", "component": "Button"},
                     "objectStateDefinitions": [{"state": "NORMAL", "relatedObject": {"ref": "Inside/Row/Buy"}},
                                                {"state": "NORMAL", "relatedObject": {"ref": "Inside/Row/Second"}},
                                                {"state": "FREE", "relatedObject": {"ref": "Inside/Row/Free"}},
                                                {"state": "MAX", "relatedObject": {"ref": "Inside/Row/Max"}}]}],
     "children": [
       {"name": "Title", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
       {"name": "Info", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]},
       {"name": "Buy", "transform": {"type": "RectTransform"},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [
          {"target": {"ref": "Inside/Row", "component": "UpgradesPopupItem"}, "method": "onOrangeButtonClick"}]}],
        "children": [{"name": "Price", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]},
       {"name": "Second", "transform": {"type": "RectTransform"},
        "components": [{"type": "Image"}, {"type": "Button"}],
        "children": [{"name": "Price", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]},
       {"name": "Free", "transform": {"type": "RectTransform"}},
       {"name": "Max", "transform": {"type": "RectTransform"}}]}]}]
})";

class UpgradeTest : public ArcadeTest {
 protected:
  void SetUp() override {
    ArcadeTest::SetUp();
    CurrentGame::set_money(0);
    // A static reference, which would otherwise carry over from one test to the next.
    UpgradesPopup::instance = nullptr;
  }
  // A shop building named `shop` with a Workshop and an upgrader named Board.
  Upgrader* MakeShop(const std::string& shop, UpgradeItem upgrade, Workshop** workshop = nullptr) {
    // The object names matter, because the shop's name and "Board" become part of the storage key
    // of a shop-only upgrade.
    GameObject* root = GameObject::Create(shop);
    root->AddComponent<Shop>();
    auto* w = GameObject::Create("Workshop", &root->transform())->AddComponent<Workshop>();
    if (workshop) *workshop = w;
    auto* upgrader = GameObject::Create("Board", &root->transform())->AddComponent<Upgrader>();
    // Added after the component but before its first frame has ended, which is when the upgrader
    // keys its list. Step the world once before reading storageKey.
    upgrader->upgrades.push_back(std::move(upgrade));
    return upgrader;
  }
  UpgradesPopup* OpenPopup(Upgrader* upgrader) {
    // The template text is registered the first time it is needed; later calls find it already
    // loaded and skip this.
    if (!Resources::Load<GameObject>("test/UpgradesPopup"))
      AssetStore::Current().LoadFromText("test/UpgradesPopup", kPopup, "UpgradesPopup.json");
    return UpgradesPopup::Show(upgrader, "test/UpgradesPopup");
  }
  // The path is relative to the row and must name an existing child, as the result of Find is used
  // without a check.
  static GameObject& Part(UpgradesPopupItem* row, const char* path) {
    return row->transform().Find(path)->gameObject();
  }
};

TEST_F(UpgradeTest, ARowShowsBuyableFreeOrFullyUpgradedForTheNextLevel) {
  Upgrader* upgrader =
      MakeShop("Bakery", Workers(true, {Level(100, 150, "+1 worker"), Level(0, -1, "gift"), Level(50, -1, "+1 more")}));
  StepSeconds(0.1f);
  UpgradesPopup* popup = OpenPopup(upgrader);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->items.size(), 1u);
  UpgradesPopupItem* row = popup->items[0].get();
  UpgradeItem& upgrade = upgrader->upgrades[0];

  // The level picks the entry on offer: 0 costs 100 or 150, 1 is free, 2 costs 50 with no second
  // price, and 3 is past the last entry. At level 0, money of 90 enables neither button, 100 the
  // first and 150 both.
  struct Case {
    int level, money;
    bool buy, second, free, max, buyUsable, secondUsable;
    const char* info;
  } cases[] = {
      {0, 90, true, true, false, false, false, false, "+1 worker"},
      {0, 100, true, true, false, false, true, false, "+1 worker"},
      {0, 150, true, true, false, false, true, true, "+1 worker"},
      {1, 0, false, false, true, false, false, false, "gift"},
      {2, 60, true, false, false, false, true, false, "+1 more"},
      {3, 1000, false, false, false, true, false, false, ""},
      {0, 150, true, true, false, false, true, true, "+1 worker"},  // a level with a second price shows it again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", money " << c.money);
    // Written straight to Prefs, so the cases can jump between levels, even from 3 back to 0,
    // without a purchase and without telling the Workshop.
    Prefs::SetInt(upgrade.levelKey(), c.level);
    CurrentGame::set_money(c.money);
    row->Refresh();  // rows refresh on opening and after each purchase
    EXPECT_EQ(Part(row, "Buy").activeSelf(), c.buy);
    EXPECT_EQ(Part(row, "Second").activeSelf(), c.second);
    EXPECT_EQ(Part(row, "Free").activeSelf(), c.free);
    EXPECT_EQ(Part(row, "Max").activeSelf(), c.max);
    // The flag also guards the index below: infos has three entries, and the fully upgraded case
    // has level 3.
    if (c.buy) {
      EXPECT_EQ(row->buyButton->interactable(), c.buyUsable);
      EXPECT_EQ(row->orangeText->text(), std::to_string(upgrade.infos[c.level].price));
    }
    if (c.second) {
      EXPECT_EQ(row->rewardedBuyButton->interactable(), c.secondUsable);
    }
    EXPECT_EQ(row->infoTitleText->text(), c.info);
  }
  EXPECT_EQ(row->titleText->text(), "More workers");
}

TEST_F(UpgradeTest, BuyingTakesThePriceRaisesTheLevelAndAppliesTheEffect) {
  Workshop* workshop = nullptr;
  Upgrader* upgrader = MakeShop("Bakery", Workers(true, {Level(100), Level(0), Level(250, 300)}), &workshop);
  StepSeconds(0.1f);
  UpgradeItem& upgrade = upgrader->upgrades[0];
  EXPECT_EQ(upgrade.storageKey, "Bakery_Board_workers");
  EXPECT_TRUE(workshop->levels.empty()) << "nothing bought yet: nothing to apply";

  // 320 pays the first 100 and leaves 220. The free level costs nothing, and 220 is then short of
  // both the 250 and the 300 asked for the last one.
  CurrentGame::set_money(320);
  UpgradesPopup* popup = OpenPopup(upgrader);
  UpgradesPopupItem* row = popup->items[0].get();
  row->buyButton->onClick.Invoke();  // through the template's binding
  EXPECT_EQ(CurrentGame::money(), 220);
  // The Prefs entry is the storage key with "_upgrade_level" added.
  EXPECT_EQ(Prefs::GetInt("Bakery_Board_workers_upgrade_level"), 1);
  EXPECT_EQ(workshop->levels, (std::vector<int>{1}));
  EXPECT_TRUE(Part(row, "Free").activeSelf()) << "the row shows the next level at once";

  row->onFreeButtonClick();
  EXPECT_EQ(CurrentGame::money(), 220);
  row->onOrangeButtonClick();  // a free level is not bought with the orange button
  EXPECT_EQ(upgrade.currentLevel(), 2);

  // Not enough for the orange price, even if a stale row would still offer it; the second price is 300.
  row->onOrangeButtonClick();
  row->onGreenRewardedButtonClick();
  EXPECT_EQ(CurrentGame::money(), 220);
  EXPECT_EQ(upgrade.currentLevel(), 2);
  // Exactly the second price, which must be enough and leave 0. The orange price of 250 would have
  // left 50.
  CurrentGame::set_money(300);
  row->onGreenRewardedButtonClick();
  EXPECT_EQ(CurrentGame::money(), 0);
  EXPECT_EQ(upgrade.currentLevel(), 3);
  // One call for each level gained, the free one included; the refused clicks told the Workshop
  // nothing.
  EXPECT_EQ(workshop->levels, (std::vector<int>{1, 2, 3}));
  row->onOrangeButtonClick();
  EXPECT_EQ(upgrade.currentLevel(), 3) << "fully upgraded";
  EXPECT_TRUE(log_->Contains("Upgrade Bakery_Board_workers: level 1 for 100"));
}

TEST_F(UpgradeTest, ABoughtLevelIsAppliedAgainOnceWhenTheShopStarts) {
  // Saved before the shop exists, as if bought in an earlier session.
  Prefs::SetInt("Bakery_Board_workers_upgrade_level", 2);
  Workshop* workshop = nullptr;
  MakeShop("Bakery", Workers(true, {Level(10), Level(20), Level(30)}), &workshop);
  // The same class and object name as the shop's own Workshop, but outside the shop's hierarchy,
  // so only its place in the scene keeps the upgrade away.
  auto* elsewhere = GameObject::Create("Workshop")->AddComponent<Workshop>();
  Step();
  // Only the current level is passed on, not 1 and then 2, so a method used by an upgrade must
  // take the level as a total and not as a step.
  EXPECT_EQ(workshop->levels, (std::vector<int>{2})) << "at the end of the first frame";
  StepSeconds(1.f);
  EXPECT_EQ(workshop->levels, (std::vector<int>{2})) << "once";
  EXPECT_TRUE(elsewhere->levels.empty()) << "a shop-only upgrade stays in its shop";
}

// A label or a planner that reads a level before the upgrader has keyed its upgrades (at the end of its first
// frame) reads the saved level, not one under a key no level is ever saved under.
TEST_F(UpgradeTest, ALevelReadBeforeTheUpgradersFirstFrameIsTheSavedOne) {
  for (bool onlyInShop : {true, false}) {
    SCOPED_TRACE(onlyInShop ? "the shop's own upgrade" : "a shared upgrade");
    const std::string key = onlyInShop ? "Bakery_Board_workers_upgrade_level" : "workers_upgrade_level";
    Prefs::SetInt(key, 2);
    GameObject* model = Template("BakeryModel");
    model->AddComponent<Shop>();
    GameObject* board = GameObject::CreateTemplate("Board");
    // Attached to the template before it is copied, so that the copy brings its own Board and
    // upgrades along.
    board->transform().SetParent(&model->transform());
    board->AddComponent<Upgrader>()->upgrades = {Workers(onlyInShop, {Level(10), Level(20), Level(30)})};
    // As the floor plan puts a shop up: a copy of its template, named by its Init.
    GameObject* copy = Instantiate(*model, static_cast<Transform*>(nullptr));
    copy->GetComponent<Shop>()->Init(nullptr, "Bakery", false);
    UpgradeItem& upgrade = copy->transform().Find("Board")->GetComponent<Upgrader>()->upgrades[0];
    // No frame has run since the copy was made, so the level has to be found under the right key
    // before the upgrader has done its keying. Level 2 then selects the third entry, whose price
    // is 30.
    EXPECT_EQ(upgrade.currentLevel(), 2);
    ASSERT_NE(upgrade.info(), nullptr);
    EXPECT_EQ(upgrade.info()->price, 30);
    Step();
    EXPECT_EQ(upgrade.levelKey(), key) << "the key the upgrader gives it";
    // The second round uses the same shop name, so this shop and its saved level must both be gone
    // before it starts. DestroyImmediate is needed because no frame runs in between.
    DestroyImmediate(copy);
    Prefs::DeleteAll();
  }
}

TEST_F(UpgradeTest, ASharedUpgradeKeepsOneLevelForEveryShopAndReachesTheWholeScene) {
  Workshop *bakery = nullptr, *farm = nullptr;
  Upgrader* a = MakeShop("Bakery", Workers(false, {Level(10), Level(10)}), &bakery);
  Upgrader* b = MakeShop("Farm", Workers(false, {Level(10), Level(10)}), &farm);
  // Has the right object name and the right method but not the mark, and it is also of another
  // type than the upgrade names.
  auto* plain = GameObject::Create("Workshop")->AddComponent<PlainWorkshop>();
  auto* hidden = GameObject::Create("Workshop")->AddComponent<Workshop>();
  hidden->gameObject().SetActive(false);
  StepSeconds(0.1f);
  EXPECT_EQ(a->upgrades[0].storageKey, "workers");
  EXPECT_EQ(b->upgrades[0].storageKey, "workers");

  // Setting the level both saves it and applies the effect. Both upgraders read the key "workers",
  // so the other shop sees the new level without being told.
  a->upgrades[0].set_currentLevel(1);
  EXPECT_EQ(b->upgrades[0].currentLevel(), 1);
  EXPECT_EQ(bakery->levels, (std::vector<int>{1}));
  EXPECT_EQ(farm->levels, (std::vector<int>{1}));
  EXPECT_EQ(hidden->levels, (std::vector<int>{1})) << "inactive ones too";
  EXPECT_TRUE(plain->levels.empty()) << "only classes with the mark";

  // By object name, and by scene path.
  b->upgrades[0].methodConfig.sceneObjectName = "Farm/Workshop";
  // The path narrows the effect to the farm's Workshop, so the bakery's stays at 1. The saved
  // level is still shared, since the key does not depend on the target.
  b->upgrades[0].set_currentLevel(2);
  EXPECT_EQ(farm->levels, (std::vector<int>{1, 2}));
  EXPECT_EQ(bakery->levels, (std::vector<int>{1}));
}

TEST_F(UpgradeTest, ThePadOpensOnePopupWhileThePlayerIsOnItAndSlidesItAway) {
  Upgrader* upgrader = MakeShop("Bakery", Workers(true, {Level(10)}));
  if (!Resources::Load<GameObject>("test/UpgradesPopup"))
    AssetStore::Current().LoadFromText("test/UpgradesPopup", kPopup, "UpgradesPopup.json");
  GameObject* padGo = GameObject::Create("UpgradePad", &upgrader->transform());
  auto* pad = padGo->AddComponent<UpgradePopupInteractor>();
  pad->resourcePath = "test/UpgradesPopup";
  GameObject* player = GameObject::Create("Player");
  // The tag is what tells the player's collider from the cart's. The handlers are called directly
  // below, so the colliders need not touch.
  player->set_tag("Player");
  Collider* feet = player->AddComponent<BoxCollider>();
  Collider* cart = GameObject::Create("Cart")->AddComponent<BoxCollider>();
  StepSeconds(0.1f);
  // The test never assigns this: the pad sits under the Board object and has picked up the
  // upgrader by itself.
  ASSERT_EQ(pad->upgrader.get(), upgrader);

  pad->OnTriggerEnter(*cart);
  EXPECT_FALSE(UpgradesPopup::instance);
  pad->OnTriggerEnter(*feet);
  UpgradesPopup* popup = UpgradesPopup::instance.get();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->transform().root()->gameObject().name(), "test/UpgradesPopup");
  // A new popup starts at the hidden height and slides to 0, which the 0.4 s step below has to
  // outlast.
  EXPECT_FLOAT_EQ(popup->insideRect->anchoredPosition().y, UpgradesPopup::kHiddenY);
  pad->OnTriggerEnter(*feet);  // a second collider of the player: still one popup
  EXPECT_EQ(world().FindObjectsOfType<UpgradesPopup>().size(), 1u);
  StepSeconds(0.4f);
  EXPECT_NEAR(popup->insideRect->anchoredPosition().y, 0.f, 1e-3f);

  pad->OnTriggerExit(*feet);
  // The reference is cleared on leaving, while the object lives on until it has slid out. Stepping
  // on the pad again therefore makes a new popup instead of reviving the old one.
  EXPECT_FALSE(UpgradesPopup::instance);
  StepSeconds(0.4f);
  EXPECT_TRUE(world().FindObjectsOfType<UpgradesPopup>().empty()) << "slid away and gone";

  pad->OnTriggerEnter(*feet);
  ASSERT_TRUE(UpgradesPopup::instance);
  EXPECT_EQ(UpgradesPopup::instance->items.size(), 1u) << "fresh rows";
}

TEST_F(UpgradeTest, APathWithoutAPopupIsAnErrorAndNothingOpens) {
  Upgrader* upgrader = MakeShop("Bakery", Workers(true, {Level(10)}));
  StepSeconds(0.1f);
  // Show returns null for a path that holds no popup, so callers have to check the result. The
  // static instance stays empty, and the log names the path.
  EXPECT_EQ(UpgradesPopup::Show(upgrader, "test/Nothing"), nullptr);
  EXPECT_FALSE(UpgradesPopup::instance);
  EXPECT_TRUE(log_->Contains("Upgrades popup 'test/Nothing'"));
}

}  // namespace
}  // namespace ih
