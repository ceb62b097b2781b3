// The shipped money, upgrade and camera templates, built and played as the town uses them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/FieldsConfig.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/Constructor.h"
#include "arcade/main/ConstructorProductInteractor.h"
#include "arcade/main/ProductContainer.h"
#include "arcade/main/MoneyInteractor.h"
#include "arcade/main/MoneyInteractorAlternativeAnimated.h"
#include "arcade/main/MoneyStackerGeneric.h"
#include "arcade/main/MoneyStackerPerformance.h"
#include "arcade/main/Shop.h"
#include "arcade/main/UpgradePopupInteractor.h"
#include "arcade/main/UpgradesPopup.h"
#include "arcade/main/UpgradesPopupItem.h"
#include "engine/assets/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Instantiate.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "ui/CameraFocusManager.h"
#include "ui/CameraZone.h"

namespace ih {
namespace {

// Loads templates from the source tree's assets instead of building objects by hand. Prices, row
// counts and titles expected in the tests are therefore values stored in those assets, and editing
// a template can require a change here. The player is only a tagged object with a collider: the
// tests call the trigger methods themselves, so no physics contact or movement is needed.
class MoneyContentTest : public ArcadeTest {
 protected:
  void SetUp() override {
    ArcadeTest::SetUp();
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
    // The instance is static and outlives a single test, so a popup left by an earlier one must
    // not be mistaken for a new one.
    UpgradesPopup::instance = nullptr;
    town = GameObject::Create("Town");
    town->AddComponent<Shop>();
    GameObject* who = GameObject::Create("Player");
    who->set_tag("Player");
    feet = who->AddComponent<BoxCollider>();
  }
  GameObject* Load(const char* path) {
    auto* model = Resources::Load<GameObject>(path);
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    // Callers dereference the result straight away, so the path in this message tells which asset
    // was not found.
    EXPECT_NE(model, nullptr) << path;
    return model;
  }
  // A template under a build site named `site` in the town.
  GameObject* OnSite(const char* path, const char* site) {
    GameObject* s = GameObject::Create(site, &town->transform());
    // The site gets its Constructor before the pad is instantiated below it, and it is made
    // available because a pad on an unavailable site ignores the player.
    s->AddComponent<Constructor>()->available = true;
    return Instantiate(*Load(path), &s->transform());
  }

  GameObject* town = nullptr;
  Collider* feet = nullptr;
};

TEST_F(MoneyContentTest, ThePadsShowWhatIsStillOwedOnTheirLabels) {
  CurrentGame::set_money(1000);
  auto* plain = OnSite("templates/arcade/money/MoneyPad", "Bakery")->GetComponent<MoneyInteractor>();
  auto* animated = OnSite("templates/arcade/money/MoneyPadAnimated", "Farm")->GetComponent<MoneyInteractor>();
  ASSERT_NE(plain, nullptr);
  // Checks the real type behind the base pointer; the static_cast further down relies on this
  // having passed.
  ASSERT_NE(dynamic_cast<MoneyInteractorAlternativeAnimated*>(animated), nullptr);
  Step();
  EXPECT_EQ(plain->moneyText->text(), "100");
  EXPECT_EQ(animated->moneyText->text(), "250");
  // The pad renames itself after its site, which also gives it a storage key of its own next to
  // the pad on Farm.
  EXPECT_EQ(plain->gameObject().name(), "Bakery_interactor");

  for (MoneyInteractor* pad : {plain, animated}) pad->OnTriggerEnter(*feet);
  StepSeconds(1.f);
  for (MoneyInteractor* pad : {plain, animated}) {
    SCOPED_TRACE(pad->gameObject().name());
    EXPECT_LT(pad->requiredMoney(), pad->moneyAmount);
    // The label is compared with the current debt, not a fixed number, because how much is paid in
    // one second depends on how the ticks speed up.
    EXPECT_EQ(pad->moneyText->text(), std::to_string(pad->requiredMoney()));
  }
  auto* bar = static_cast<MoneyInteractorAlternativeAnimated*>(animated)->fillImage.get();
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->fillAmount, 0.f);
}

TEST_F(MoneyContentTest, TheProductPadShowsAMoneyRowAndAnAppleRowAndTakesTheApplesCarried) {
  // With no money the pad can only take products, so the money row must stay at 60 while the apple
  // row goes down.
  CurrentGame::set_money(0);
  auto* pad = OnSite("templates/arcade/money/ProductPad", "Orchard")->GetComponent<ConstructorProductInteractor>();
  ASSERT_NE(pad, nullptr);
  // The layout is added before the container, so it is already there when the container joins this
  // live object.
  feet->gameObject().AddComponent<CarryProductSequencer>()->capactiy = 10;
  auto* carried = feet->gameObject().AddComponent<ProductContainer>();
  ProductDefinitionBase* apple = Resources::Load<ProductDefinitionBase>("Apple");
  ASSERT_NE(apple, nullptr);
  for (int i = 0; i < 2; ++i) carried->Pull(apple->Generate(nullptr), nullptr);
  Step();
  ASSERT_EQ(pad->uiContents->childCount(), 2);
  // Row 0 is the money row and row 1 the first product requirement; the component is looked up
  // afresh on each call.
  auto row = [&](int i) { return pad->uiContents->GetChild(i)->GetComponent<ConstructorItemUI>(); };
  EXPECT_EQ(row(0)->amountText->text(), "60");
  EXPECT_EQ(row(0)->productImage->sprite.get(), pad->moneySprite.get());
  EXPECT_EQ(row(1)->amountText->text(), "4");
  EXPECT_EQ(row(1)->productImage->sprite.get(), apple->icon.get());

  pad->OnTriggerEnter(*feet);
  StepSeconds(1.f);
  EXPECT_EQ(carried->productCount(), 0);
  // Four apples were wanted and the two carried ones went in, which leaves 2 owed and an empty
  // stack.
  EXPECT_EQ(row(1)->amountText->text(), "2");
  EXPECT_EQ(pad->requiredMoney(), 60) << "an empty purse";
  EXPECT_FALSE(pad->isBuilt());
}

TEST_F(MoneyContentTest, ADesignerOverrideSetsAPadsPriceAsTheTownIsBuilt) {
  // The override names a component type and a field, and replaces the template's price of 100 with
  // 340. It has to be in the config before the pad is instantiated.
  auto* config = GameObject::Create("FieldsConfig")->AddComponent<FieldsConfig>();
  FieldItemConfig price;
  price.type = "MoneyInteractor";
  price.sceneObjectName = "";  // every plain pad made from now on
  price.field = "moneyAmount";
  price.intValue = 340;
  config->fields.push_back(price);
  GameObject* site = GameObject::Create("Bakery", &town->transform());
  // The site is not made available, since nobody steps on this pad; only its price and label are
  // looked at.
  site->AddComponent<Constructor>();
  auto* pad = BehaviourExtensions::OrvoInstantiate(config, *Load("templates/arcade/money/MoneyPad"), &site->transform())
                  ->GetComponent<MoneyInteractor>();
  // Read before any frame has run, so the value must have been applied during instantiation. The
  // label follows only after the step below.
  EXPECT_EQ(pad->moneyAmount, 340);
  Step();
  EXPECT_EQ(pad->moneyText->text(), "340");
}

TEST_F(MoneyContentTest, BothPilesDrawWhatTheyHoldAndPayItOut) {
  CurrentGame::set_money(0);
  auto* blocks = Instantiate(*Load("templates/arcade/money/MoneyPilePerformance"), &town->transform())
                     ->GetComponent<MoneyStackerPerformance>();
  auto* grid = Instantiate(*Load("templates/arcade/money/MoneyPileGeneric"), &town->transform())
                   ->GetComponent<MoneyStackerGeneric>();
  Step();
  blocks->AddMoney(330);  // 66 bills: five layers of 12 and six more
  grid->AddMoney(165);    // 33 bills: two layers in the block and 9 loose
  StepSeconds(0.5f);
  // Counts bills, not money: at 5 a bill, 330 makes 66.
  EXPECT_EQ(blocks->totalShownMoney, 66);
  EXPECT_TRUE(blocks->moneyTiles[0]->activeSelf());
  // The tile is stretched to one unit of height per full layer: 66 bills are 5 layers of 12, and
  // the 6 left over do not add to the scale.
  EXPECT_FLOAT_EQ(blocks->moneyTiles[0]->transform().localScale().y, 5.f);
  EXPECT_TRUE(grid->moneyTile->activeSelf());
  int loose = 0;
  for (const Ref<GameObject>& slot : grid->moneyNodes) loose += slot->activeSelf() ? 1 : 0;
  // 33 bills less two full layers of 12 leave 9 shown one by one.
  EXPECT_EQ(loose, 9);

  // The generic pile pays out over time while the player stands on it, whereas the other pile is
  // emptied below by a direct call.
  grid->OnTriggerEnter(*feet);
  StepSeconds(2.f);
  EXPECT_EQ(grid->totalMoney(), 0);
  EXPECT_EQ(CurrentGame::money(), 165);
  blocks->GetMoney(330);
  // 165 from the first pile plus 330. No frame runs between the call and this check, so the purse
  // is credited at once, while the bills are still flying.
  EXPECT_EQ(CurrentGame::money(), 495);
  StepSeconds(2.f);
  EXPECT_EQ(blocks->billsLeaving(), 0) << "every bill has flown off";
}

TEST_F(MoneyContentTest, TheUpgradeBoardOpensItsPopupAndSellsTheNextLevel) {
  CurrentGame::set_money(500);
  GameObject* board = Instantiate(*Load("templates/arcade/upgrades/UpgradeBoard"), &town->transform());
  // The interactor sits on the board or somewhere below it, hence the search through the children.
  auto* pad = board->GetComponentInChildren<UpgradePopupInteractor>();
  ASSERT_NE(pad, nullptr);
  Step();
  pad->OnTriggerEnter(*feet);
  ASSERT_TRUE(UpgradesPopup::instance);
  UpgradesPopup* popup = UpgradesPopup::instance.get();
  ASSERT_EQ(popup->items.size(), 3u);
  UpgradesPopupItem* workers = popup->items[0].get();
  EXPECT_EQ(workers->titleText->text(), "Workers");
  EXPECT_EQ(workers->orangeText->text(), "150");
  EXPECT_TRUE(workers->buyButton->interactable());
  EXPECT_TRUE(popup->items[2]->transform().Find("Free")->gameObject().activeSelf()) << "the first speed level is free";

  // Goes through the button's own event, so the wiring from button to purchase is tested too: 500
  // - 150 leaves 350, and the next level costs 400.
  workers->buyButton->onClick.Invoke();
  EXPECT_EQ(CurrentGame::money(), 350);
  EXPECT_EQ(board->GetComponent<Upgrader>()->upgrades[0].currentLevel(), 1);
  EXPECT_EQ(workers->orangeText->text(), "400");
  EXPECT_FALSE(workers->buyButton->interactable()) << "350 is not enough for the next level";

  pad->OnTriggerExit(*feet);
  // Gives the popup time to close and be destroyed after the player has left.
  StepSeconds(0.5f);
  EXPECT_TRUE(world().FindObjectsOfType<UpgradesPopup>().empty());
}

// Sums the amounts of the log lines that move money: what the purse must have moved by.
int LoggedMoneyMoves(const LogCapture& log) {
  int moved = 0;
  for (const LogEntry& e : log.entries()) {
    const std::string& m = e.message;
    // std::stoi stops at the first character that is not a digit, so "paid 30, 70 still required"
    // yields 30.
    auto number = [&m](const char* after) { return std::stoi(m.substr(m.find(after) + std::strlen(after))); };
    // Other lines also begin with "Pad ", such as the one saying a pad was built, so the payment
    // text is required as well.
    if (m.rfind("Pad ", 0) == 0 && m.find(": paid ") != std::string::npos) moved -= number(": paid ");
    if (m.rfind("Money pile ", 0) == 0) moved += number(": collected ");
    if (m.rfind("Upgrade ", 0) == 0 && m.find(" for ") != std::string::npos) moved -= number(" for ");
  }
  return moved;
}

TEST_F(MoneyContentTest, ThePurseMovesByExactlyWhatTheLogSaysWasPaidAndCollected) {
  CurrentGame::set_money(120);
  auto* pad = OnSite("templates/arcade/money/MoneyPadAnimated", "Farm")->GetComponent<MoneyInteractor>();
  auto* blocks = Instantiate(*Load("templates/arcade/money/MoneyPilePerformance"), &town->transform())
                     ->GetComponent<MoneyStackerPerformance>();
  auto* grid = Instantiate(*Load("templates/arcade/money/MoneyPileGeneric"), &town->transform())
                   ->GetComponent<MoneyStackerGeneric>();
  GameObject* board = Instantiate(*Load("templates/arcade/upgrades/UpgradeBoard"), &town->transform());
  Step();
  blocks->AddMoney(47);
  grid->AddMoney(38);

  // Pay part of the pad, collect both piles, pay on, buy an upgrade, and leave the pad half paid.
  pad->OnTriggerEnter(*feet);
  StepSeconds(0.5f);
  pad->OnTriggerExit(*feet);
  grid->OnTriggerEnter(*feet);
  StepSeconds(1.f);
  grid->OnTriggerExit(*feet);
  // Six calls for 9 ask for 54 in all, more than the 47 put in, so the pile must stop at zero and
  // the last call must not pay a full 9.
  for (int i = 0; i < 6; ++i) blocks->GetMoney(9);
  blocks->OnTriggerExit(*feet);
  pad->OnTriggerEnter(*feet);
  StepSeconds(0.3f);
  pad->OnTriggerExit(*feet);
  board->GetComponentInChildren<UpgradePopupInteractor>()->OnTriggerEnter(*feet);
  ASSERT_TRUE(UpgradesPopup::instance);
  // The first level costs 150. The purse starts at 120 and the piles add 85, so it is affordable
  // only if the pad has taken no more than 55 by now. Keep that in mind when changing the
  // durations or amounts above.
  UpgradesPopup::instance->items[0]->onOrangeButtonClick();

  const int moved = CurrentGame::money() - 120;
  // Without this, a run in which nothing moved would pass the next comparison as 0 against 0.
  EXPECT_NE(moved, 0);
  EXPECT_EQ(moved, LoggedMoneyMoves(*log_));
  EXPECT_GT(pad->requiredMoney(), 0);
  EXPECT_LT(pad->requiredMoney(), pad->moneyAmount);
  // The piles must be empty, or the money still in them would be missing from the comparison for a
  // reason other than the log.
  EXPECT_EQ(grid->totalMoney() + blocks->totalMoney, 0);
}

TEST_F(MoneyContentTest, TheCameraTemplatesCarryTheirFraming) {
  auto* zone = Instantiate(*Load("templates/arcade/camera/CameraZone"))->GetComponent<CameraZone>();
  ASSERT_NE(zone, nullptr);
  EXPECT_NE(zone->GetComponent<Collider>(), nullptr);
  EXPECT_TRUE(zone->GetComponent<Collider>()->isTrigger);
  auto* focus = Instantiate(*Load("templates/arcade/camera/CameraFocus"))->GetComponent<CameraFocusManager>();
  ASSERT_NE(focus, nullptr);
  // The shared instance is set by instantiating the template; no frame has been stepped.
  EXPECT_EQ(CameraFocusManager::Instance.get(), focus);
  EXPECT_GT(focus->blendDefinition.BlendTime(), 0.f);
}

}  // namespace
}  // namespace ih
