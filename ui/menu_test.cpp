// The main menu: level selection against the progress store, the two panels' fades, the top bar; and
// the shipped menu scene driven by touches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "ui/CustomizeVehicle.h"
#include "ui/LevelSelector.h"
#include "ui/LevelSelectorItem.h"
#include "ui/MainMenu.h"
#include "ui/TopBarMenu.h"
#include "ui/testing/HudTest.h"

namespace ih {

namespace {

GameObject* UiNode(const std::string& name, GameObject* parent = nullptr) {
  auto* g = new GameObject(name);
  g->ReplaceTransform<RectTransform>();
  if (parent) g->transform().SetParent(&parent->transform(), false);
  return g;
}

// The cast is unchecked, so pass only objects made by UiNode, which gives each one a
// RectTransform.
RectTransform& RectOf(GameObject* g) { return static_cast<RectTransform&>(g->transform()); }

// A menu laid out as the scene does, small: a catalogue of `levels`, one item per level (and one
// inactive item that must not count), the top bar, and optionally a shop panel. Panels start where a
// fade should move them from, at x 37 so that a move of x would show.
class MenuTest : public HudTest {
 protected:
  static constexpr float kX = 37.f;

  void SetUp() override {
    HudTest::SetUp();
    // Two separate sprites, so that Highlighted can tell an item's state by comparing pointers.
    // The fixture owns them and the items only refer to them.
    off_ = std::make_unique<Sprite>("sprites/off", "off.png", 4, 4);
    on_ = std::make_unique<Sprite>("sprites/on", "on.png", 4, 4);
    // Puts a library with no levels in the store under its usual path. Build then resizes the
    // level list of the instance.
    ASSERT_NE(AssetStore::Current().LoadFromText(
                  GameLibrary::kResourcePath, R"({"name": "GameLibrary", "components": [{"type": "GameLibrary"}]})",
                  "GameLibrary.json"),
              nullptr);
  }

  // Builds the objects but runs no frame, so a test can still change the store or an item before
  // the menu first looks at them. Call it once per test, followed by Step.
  void Build(int levels = 12, bool withShop = false) {
    // Only the count of the catalogue's levels matters here.
    GameLibrary::Instance()->levels.resize(static_cast<size_t>(levels));

    GameObject* root = UiNode("Menu");
    selectorPanel = UiNode("LevelSelector", root);
    // Invisible and parked, the selector can only be seen later if the menu has both moved it and
    // faded it in.
    selectorPanel->AddComponent<CanvasGroup>()->alpha = 0.f;
    RectOf(selectorPanel).set_anchoredPosition({kX, MainMenu::kParkedY});
    selector = selectorPanel->AddComponent<LevelSelector>();
    selector->LevelTitle = UiNode("Title", selectorPanel)->AddComponent<Text>();
    // A placeholder that is no level title, so a title the selector failed to write would show up
    // in the checks.
    selector->LevelTitle->set_text("-");
    selector->leftLevelSelectButton = UiNode("Left", selectorPanel);
    selector->rightLevelSelectButton = UiNode("Right", selectorPanel);
    GameObject* grid = UiNode("Levels", selectorPanel);
    // Runs one past the catalogue: with 12 levels it makes 13 items, and the last is switched off
    // below.
    for (int n = 1; n <= levels + 1; ++n) {
      GameObject* g = UiNode("Level" + std::to_string(n), grid);
      auto* item = g->AddComponent<LevelSelectorItem>();
      item->levelIndex = n;
      item->bgrImage = g->AddComponent<Image>();
      // Index 0 is the look of an ordinary item and index 1 that of the highlighted one.
      item->stateSprites = {off_.get(), on_.get()};
      item->levelText = UiNode("Number", g)->AddComponent<Text>();
      item->lockIcon = UiNode("Lock", g)->AddComponent<Image>();
      if (n > levels) g->SetActive(false);
      items.push_back(item);
    }

    if (withShop) {
      shopPanel = UiNode("Shop", root);
      // Unlike the selector, the shop starts on screen at y 0, so the menu has to fade it out and
      // park it.
      shopPanel->AddComponent<CanvasGroup>();
      RectOf(shopPanel).set_anchoredPosition({kX, 0.f});
      // An empty shop: the menu only fades its panel here.
      shop = shopPanel->AddComponent<CustomizeVehicle>();
    }

    GameObject* barObject = UiNode("TopBar", root);
    bar = barObject->AddComponent<TopBarMenu>();
    bar->backButton = UiNode("Back", barObject);
    // The title hangs under the back button, so it disappears with the button without being
    // cleared.
    bar->Title = UiNode("Title", bar->backButton.get())->AddComponent<Text>();
    bar->goldText = UiNode("Gold", barObject)->AddComponent<Text>();
    bar->diamondText = UiNode("Diamond", barObject)->AddComponent<Text>();

    // The references are filled in before the first Step. Without a shop, customizeVehicle stays
    // null, which is the case of a scene that has none.
    menu = root->AddComponent<MainMenu>();
    menu->levelSelector = selector;
    menu->customizeVehicle = shop;
  }

  // Takes the 1-based level number, so Item(3) is items[2]. There is no range check.
  LevelSelectorItem* Item(int n) { return items[static_cast<size_t>(n - 1)]; }
  // Looks at the inactive extra item as well, so a highlight that strayed onto it would be caught.
  std::vector<int> Highlighted() const {
    std::vector<int> out;
    for (LevelSelectorItem* i : items)
      if (i->bgrImage->sprite.get() == on_.get()) out.push_back(i->levelIndex);
    return out;
  }
  // Skips inactive items: the extra one's lock has been active since it was made and would add a
  // 13 to a list of 12 levels.
  std::vector<int> Locked() const {
    std::vector<int> out;
    for (LevelSelectorItem* i : items)
      if (i->gameObject().activeSelf() && i->lockIcon->gameObject().activeSelf()) out.push_back(i->levelIndex);
    return out;
  }
  // Both ends are included. When from is past to the result is empty, as in Range(2, 1) for a
  // catalogue of one level.
  static std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int n = from; n <= to; ++n) out.push_back(n);
    return out;
  }
  std::string Title() const { return selector->LevelTitle->text(); }
  bool LeftShown() const { return selector->leftLevelSelectButton->activeSelf(); }
  bool RightShown() const { return selector->rightLevelSelectButton->activeSelf(); }
  static float Alpha(GameObject* panel) { return panel->GetComponent<CanvasGroup>()->alpha; }
  static Vector2 At(GameObject* panel) { return RectOf(panel).anchoredPosition(); }

  std::unique_ptr<Sprite> off_, on_;
  GameObject* selectorPanel = nullptr;
  GameObject* shopPanel = nullptr;
  LevelSelector* selector = nullptr;
  std::vector<LevelSelectorItem*> items;
  CustomizeVehicle* shop = nullptr;
  TopBarMenu* bar = nullptr;
  MainMenu* menu = nullptr;
};

// ---- first frame against what the store holds ---------------------------------------------------

struct FreshCase {
  int levels;
  // Whether the right arrow should show, which takes at least one level after the first.
  bool right;
};

class FreshInstallTest : public MenuTest, public ::testing::WithParamInterface<FreshCase> {};

TEST_P(FreshInstallTest, OpensOnLevelOneWithEverythingElseLocked) {
  Build(GetParam().levels);
  Step();
  EXPECT_EQ(Title(), "LEVEL 1");
  EXPECT_FALSE(LeftShown());
  EXPECT_EQ(RightShown(), GetParam().right);
  // Nothing has been stored, so only level 1 is open. For the catalogue of one level the expected
  // list is empty.
  EXPECT_EQ(Locked(), Range(2, GetParam().levels));
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
  // Build made one item more than this, so the count shows that the selector left the inactive one
  // out.
  EXPECT_EQ(selector->levelSelectorItems.size(), static_cast<size_t>(GetParam().levels)) << "active items only";
  for (const Ref<LevelSelectorItem>& item : selector->levelSelectorItems) {
    EXPECT_EQ(item->levelText->text(), std::to_string(item->levelIndex));
    // Build never sets owner, so the selector must have linked the items to itself during the
    // first frame.
    EXPECT_EQ(item->owner.get(), selector);
  }
}

// One level has no next one, two is the smallest catalogue that shows the right arrow, and twelve
// is the size the other tests use.
INSTANTIATE_TEST_SUITE_P(Catalogues, FreshInstallTest,
                         ::testing::Values(FreshCase{1, false}, FreshCase{2, true}, FreshCase{12, true}));

struct StoredCase {
  int selected;  // 0-based, as stored
  bool left, right;
  const char* title;
};

class StoredSelectionTest : public MenuTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSelectionTest, ArrowsShowOnlyWhereTheCatalogueGoesOn) {
  CurrentGame::set_selectedLevel(GetParam().selected);
  // 11 is the 0-based index of level 12, so the whole catalogue is open and no lock should show.
  CurrentGame::set_unlockedLevel(11);
  Build(12);
  Step();
  EXPECT_EQ(Title(), GetParam().title);
  EXPECT_EQ(LeftShown(), GetParam().left);
  EXPECT_EQ(RightShown(), GetParam().right);
  // The stored selection counts from 0 and the items from 1, so a stored 5 highlights item 6.
  EXPECT_EQ(Highlighted(), std::vector<int>{GetParam().selected + 1});
  EXPECT_TRUE(Locked().empty());
}

// The first level, one in the middle and the last: each arrow is missing at its own end and both
// show between.
INSTANTIATE_TEST_SUITE_P(Ends, StoredSelectionTest,
                         ::testing::Values(StoredCase{0, false, true, "LEVEL 1"}, StoredCase{5, true, true, "LEVEL 6"},
                                           StoredCase{11, true, false, "LEVEL 12"}));

// ---- clicks ---------------------------------------------------------------------------------------

TEST_F(MenuTest, LockedItemIgnoresTheClickAndAnUnlockedOneMovesOnlyTheHighlight) {
  // Stored 0-based, so 2 opens levels 1 to 3 and leaves 4 to 12 locked.
  CurrentGame::set_unlockedLevel(2);
  Build();
  Step();
  EXPECT_EQ(Locked(), Range(4, 12)) << "level 3 is the highest open one";

  // Level 5 has index 4, above the unlocked 2, so neither the stored selection nor the highlight
  // may change.
  Item(5)->OnClick();
  EXPECT_EQ(CurrentGame::selectedLevel(), 0);
  EXPECT_EQ(Highlighted(), std::vector<int>{1});

  Item(3)->OnClick();
  EXPECT_EQ(CurrentGame::selectedLevel(), 2);
  EXPECT_EQ(Highlighted(), std::vector<int>{3});
  EXPECT_EQ(Title(), "LEVEL 1") << "the title waits for an arrow";
  EXPECT_FALSE(LeftShown());

  // The arrow goes on from the stored selection, 2 after the click, to 3. The title therefore
  // jumps from LEVEL 1 to LEVEL 4, which is itself locked.
  selector->OnRightLevelClick();
  EXPECT_EQ(Title(), "LEVEL 4");
  EXPECT_TRUE(LeftShown());
  EXPECT_EQ(Highlighted(), std::vector<int>{3}) << "arrows leave the highlight alone";
}

TEST_F(MenuTest, ItemWithoutBothSpritesSaysSoAndKeepsItsLook) {
  Build();
  // Taken away before the first frame, so the item finds the short list when it sets itself up.
  // Only the off sprite is left.
  Item(2)->stateSprites.pop_back();
  Step();
  EXPECT_TRUE(log_->Contains("LevelSelectorItem 'Level2': stateSprites needs two sprites"));
  Item(2)->SetState(true);
  // Build gives the image no sprite, so the off sprite was put there in the first frame. Switching
  // on needs index 1, which is gone, and the image is left alone.
  EXPECT_EQ(Item(2)->bgrImage->sprite.get(), off_.get());
}

TEST_F(MenuTest, ArrowsStepThroughLockedLevelsAndPlayStartsTheSelectedOne) {
  Build();
  Step();
  // Eleven steps take the selection from index 0 to 11, the last of twelve.
  for (int i = 0; i < 11; ++i) selector->OnRightLevelClick();
  EXPECT_EQ(Title(), "LEVEL 12");
  EXPECT_FALSE(RightShown());
  EXPECT_TRUE(LeftShown());
  selector->OnLeftLevelClick();
  EXPECT_EQ(Title(), "LEVEL 11");
  EXPECT_TRUE(RightShown());
  EXPECT_EQ(CurrentGame::selectedLevel(), 10);
  // Walking over locked levels selects them but unlocks nothing.
  EXPECT_EQ(CurrentGame::unlockedLevel(), 0);

  selector->OnPlayClick();
  // The scene is only requested here; the load itself waits for a later frame.
  EXPECT_EQ(world_->pendingScene(), "Level");
  EXPECT_EQ(CurrentGame::selectedLevel(), 10) << "locked or not";
}

TEST_F(MenuTest, TutorialButtonLoadsTheTutorial) {
  Build();
  Step();
  selector->OnTutorialClick();
  EXPECT_EQ(world_->pendingScene(), "Tutorial");
}

// ---- top bar --------------------------------------------------------------------------------------

TEST_F(MenuTest, TopBarShowsTheStoreFromItsFirstFrameAndAddButtonsAtOnce) {
  CurrentGame::set_money(250);
  Build();
  // Nothing is written while the menu is being built; the bar reads the store when its first frame
  // runs.
  EXPECT_EQ(bar->goldText->text(), "");
  Step();
  EXPECT_EQ(bar->goldText->text(), "250");
  // No test code has stored diamonds, so 10 is what a new store starts with.
  EXPECT_EQ(bar->diamondText->text(), "10");

  bar->OnAddGoldClick();
  // One press adds 1000 gold: 250 becomes 1250. The diamond button adds 10.
  EXPECT_EQ(CurrentGame::money(), 1250);
  EXPECT_EQ(bar->goldText->text(), "1250") << "without waiting for a frame";
  bar->OnAddDiamondlick();
  EXPECT_EQ(CurrentGame::diamond(), 20);
  EXPECT_EQ(bar->diamondText->text(), "20");

  // Near the int limit the counters stop there instead of wrapping round to a debt.
  CurrentGame::set_money(2147483000);
  // Both additions would pass the largest int, 2147483647: the gold by 353 and the diamonds by 3.
  // Each counter must stop exactly at that value.
  CurrentGame::set_diamond(2147483640);
  bar->OnAddGoldClick();
  bar->OnAddDiamondlick();
  EXPECT_EQ(CurrentGame::money(), 2147483647);
  EXPECT_EQ(CurrentGame::diamond(), 2147483647);
  EXPECT_EQ(bar->goldText->text(), "2147483647");
}

TEST_F(MenuTest, BackButtonHidesOnTheFirstFrameAndHidingKeepsTheTitle) {
  Build();
  // The button has to be on at first, or the check after the frame would prove nothing.
  ASSERT_TRUE(bar->backButton->activeSelf());
  Step();
  EXPECT_FALSE(bar->backButton->activeSelf());
  // These calls are static and go through the bar's current instance, so they need a bar in the
  // scene.
  TopBarMenu::ShowBackButton("Garage");
  EXPECT_TRUE(bar->backButton->activeSelf());
  EXPECT_EQ(bar->Title->text(), "Garage");
  TopBarMenu::Hide();
  EXPECT_FALSE(bar->backButton->activeSelf());
  EXPECT_EQ(bar->Title->text(), "Garage");
}

// ---- panels ---------------------------------------------------------------------------------------

TEST_F(MenuTest, PanelsCrossFadeInThreeTenthsOfASecondAndParkOnlyOnceFadedOut) {
  Build(12, true);
  Step();
  // The selector comes on screen as its fade starts; the shop stays until its fade is over.
  EXPECT_EQ(At(selectorPanel), (Vector2{kX, 0.f}));
  EXPECT_EQ(At(shopPanel), (Vector2{kX, 0.f}));
  // The checks fall after 1, 9, 17 and 20 frames. At 9 both panels are part-way, at 17 the fade is
  // nearly done, and at 20 it is over.
  Step(8);
  EXPECT_GT(Alpha(selectorPanel), 0.2f);
  EXPECT_LT(Alpha(selectorPanel), 0.8f);
  EXPECT_GT(Alpha(shopPanel), 0.2f) << "both show during the change";
  Step(8);
  EXPECT_LT(Alpha(selectorPanel), 1.f);
  // Still at y 0 this late in the fade: parking any sooner would make the panel vanish while it
  // can still be seen.
  EXPECT_EQ(At(shopPanel).y, 0.f);
  Step(3);
  EXPECT_EQ(Alpha(selectorPanel), 1.f);
  EXPECT_EQ(Alpha(shopPanel), 0.f);
  // Parking changes y only; the unusual x from Build must survive it.
  EXPECT_EQ(At(shopPanel), (Vector2{kX, MainMenu::kParkedY}));

  // The back button and its title change within the click, while the panels wait for the next
  // frame.
  selector->OnEquipmentClick();
  EXPECT_TRUE(bar->backButton->activeSelf());
  EXPECT_EQ(bar->Title->text(), "Equipment");
  Step();
  EXPECT_EQ(At(shopPanel), (Vector2{kX, 0.f}));
  EXPECT_EQ(At(selectorPanel).y, 0.f);
  // With the frame above this makes 19, enough for the whole fade in the other direction.
  Step(18);
  EXPECT_EQ(Alpha(shopPanel), 1.f);
  EXPECT_EQ(Alpha(selectorPanel), 0.f);
  EXPECT_EQ(At(selectorPanel), (Vector2{kX, MainMenu::kParkedY}));

  bar->OnBackButtonClick();
  EXPECT_FALSE(bar->backButton->activeSelf());
  Step(19);
  EXPECT_EQ(At(selectorPanel), (Vector2{kX, 0.f}));
  EXPECT_EQ(Alpha(selectorPanel), 1.f);
  EXPECT_EQ(At(shopPanel), (Vector2{kX, MainMenu::kParkedY}));
}

TEST_F(MenuTest, GoingBackMidFadeLeavesTheSelectorUp) {
  Build(12, true);
  Step(20);
  selector->OnEquipmentClick();
  // Six frames leave the selector part-way through its fade-out, with its parking still to come.
  Step(6);
  bar->OnBackButtonClick();
  // The selector's unfinished fade-out must not park it when its time would have come.
  Step(30);
  EXPECT_EQ(At(selectorPanel).y, 0.f);
  EXPECT_EQ(Alpha(selectorPanel), 1.f);
  EXPECT_EQ(At(shopPanel).y, MainMenu::kParkedY);
  EXPECT_EQ(Alpha(shopPanel), 0.f);
}

TEST_F(MenuTest, WithoutAShopEquipmentSaysSoOnceAndTheSelectorStays) {
  Build();
  Step(20);
  selector->OnEquipmentClick();
  // The second click checks that the message is logged once only, not once per click.
  selector->OnEquipmentClick();
  // The rest of the menu goes on working: 1000 is added to the 100 a new store starts with.
  bar->OnAddGoldClick();
  Step(30);
  EXPECT_EQ(At(selectorPanel).y, 0.f);
  EXPECT_EQ(Alpha(selectorPanel), 1.f);
  EXPECT_FALSE(bar->backButton->activeSelf());
  EXPECT_EQ(log_->Count("MainMenu: there is no vehicle shop in this scene yet"), 1);
  EXPECT_EQ(CurrentGame::money(), 1100);
}

// ---- the shipped scene, by touch -------------------------------------------------------------------

class ShippedMenuTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    // The other menu tests load assets from text; this one reads the real files from the source
    // tree.
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
    // Input is shared by the whole process, so a touch left over from another test must not reach
    // this scene, nor one from here the next test.
    Input::Reset();
  }
  void TearDown() override {
    // Cleared before the base class takes its part of the fixture down.
    Input::Reset();
    HudTest::TearDown();
  }
};

TEST_F(ShippedMenuTest, EveryCatalogueLevelHasAnItemAndTheButtonsWork) {
  // Opens indices 0 and 1, so levels 1 and 2 can be picked and the rest are locked.
  CurrentGame::set_unlockedLevel(1);
  ASSERT_TRUE(world_->LoadSceneNow("MainMenu"));
  // Longer than the 0.3 s fade, so the selector is fully on screen before anything is tapped.
  StepSeconds(0.5f);
  ASSERT_TRUE(MainMenu::Instance);
  LevelSelector* selector = MainMenu::Instance->levelSelector.get();
  ASSERT_NE(selector, nullptr);
  // An ASSERT, not an EXPECT, because the taps below index into this list.
  ASSERT_EQ(selector->levelSelectorItems.size(), GameLibrary::Instance()->levels.size());
  for (size_t i = 0; i < selector->levelSelectorItems.size(); ++i) {
    LevelSelectorItem& item = *selector->levelSelectorItems[i];
    EXPECT_EQ(item.levelIndex, static_cast<int>(i) + 1) << "in play order";
    EXPECT_EQ(item.stateSprites.size(), 2u);
    // i counts from 0, so the first locked item is i = 2, level 3.
    EXPECT_EQ(item.lockIcon->gameObject().activeSelf(), i > 1) << item.levelIndex;
  }
  EXPECT_EQ(selector->LevelTitle->text(), "LEVEL 1");
  ASSERT_TRUE(TopBarMenu::Instance);
  EXPECT_EQ(TopBarMenu::Instance->goldText->text(), "100");
  EXPECT_FALSE(TopBarMenu::Instance->backButton->activeSelf());

  Tap(ButtonCalling("OnAddGoldClick"));
  EXPECT_EQ(TopBarMenu::Instance->goldText->text(), "1100");
  Tap(ButtonCalling("OnAddDiamondlick"));
  EXPECT_EQ(TopBarMenu::Instance->diamondText->text(), "20");
  Tap(selector->levelSelectorItems[5].get());
  EXPECT_EQ(CurrentGame::selectedLevel(), 0) << "level 6 is locked";
  Tap(selector->levelSelectorItems[1].get());
  EXPECT_EQ(CurrentGame::selectedLevel(), 1);
  Tap(ButtonCalling("OnRightLevelClick"));
  // The arrow moves from index 1 to 2 and shows LEVEL 3, which is still locked.
  EXPECT_EQ(selector->LevelTitle->text(), "LEVEL 3");
  Tap(ButtonCalling("OnEquipmentClick"));
  // Lets the cross-fade end, so the alpha read below is the final one.
  StepSeconds(0.5f);
  EXPECT_TRUE(TopBarMenu::Instance->backButton->activeSelf());
  EXPECT_EQ(TopBarMenu::Instance->Title->text(), "Equipment");
  EXPECT_EQ(MainMenu::Instance->customizeVehicle->GetComponent<CanvasGroup>()->alpha, 1.f);
  Tap(ButtonCalling("OnBackButtonClick"));
  StepSeconds(0.5f);
  EXPECT_FALSE(TopBarMenu::Instance->backButton->activeSelf());
  // Looked at before Play is pressed, so it covers the menu only and not the loading of the level.
  for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
  Tap(ButtonCalling("OnPlayClick"));
  // There is no Step before this check: Tap runs frames of its own, and the requested load happens
  // in them. Level 3 starts although it is locked.
  EXPECT_EQ(world_->activeScene().name, "Level");
  EXPECT_EQ(CurrentGame::selectedLevel(), 2);
}

}  // namespace
}  // namespace ih
