/*
 * Drives build-site pads with hand-fed frames and checks how much they take, when, and what they
 * store. The fixture builds the town, the site and the player, MakePad puts a pad on the site, and
 * the tests call the trigger methods and then tick the world. What is still owed lives in Prefs
 * under a key made from the town and the site, so Rerun can rebuild the scene and let a new pad
 * pick up the earlier debt. Pads load on their first frame, which is why a frame is stepped before
 * the player enters.
 */
#include <gtest/gtest.h>

#include <string>

#include "arcade/base/ProductContainerSequencerBase.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/Building.h"
#include "arcade/main/Constructor.h"
#include "arcade/main/ConstructorProductInteractor.h"
#include "arcade/main/MoneyInteractor.h"
#include "arcade/main/MoneyInteractorAlternativeAnimated.h"
#include "arcade/main/Player.h"
#include "arcade/main/ProductContainer.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "vehicle/JoystickBase.h"

namespace ih {
namespace {

// Stands in for a real carrying layout: it reports a negative capacity, and the tests put up to
// four products on a stack that uses it.
class UnlimitedLayout : public ProductContainerSequencerBase {
 public:
  int GetCapacity() override { return -1; }
};

// The top building Town with the site Bakery and its pad, and the player standing by with a stick and a
// carried stack. Frames are 0.1 s: with a tick duration of 0.1 s the first still frame after the one of
// entering pays one tick.
class MoneyPadTest : public ArcadeTest {
 protected:
  static constexpr float kFrame = 0.1f;

  void SetUp() override {
    ArcadeTest::SetUp();
    MakeTown();
  }
  // Also called by Rerun, so it overwrites the fixture's pointers with those of the new scene.
  void MakeTown() {
    GameObject* town = GameObject::Create("Town");
    town->AddComponent<Building>();
    GameObject* site = GameObject::Create("Bakery", &town->transform());
    constructor = site->AddComponent<Constructor>();
    constructor->focusWhenUnlocked = false;
    constructor->available = true;
    siteObject = site;

    GameObject* who = GameObject::Create("Player");
    who->set_tag("Player");
    feet = who->AddComponent<BoxCollider>();
    stick = who->AddComponent<JoystickBase>();
    player = who->AddComponent<Player>();
    player->joystick = stick;
    player->speed = 0;  // it stays on the pad whatever the stick says
    // The layout goes on before the container that works with it.
    who->AddComponent<UnlimitedLayout>();
    carried = who->AddComponent<ProductContainer>();
  }
  // Makes a pad of the given type on the site. The price is the full one; a permanent pad may
  // replace it on its first frame by the debt stored earlier.
  template <typename Pad>
  Pad* MakePad(int price, bool permanent = true) {
    GameObject* go = GameObject::Create("Pad", &siteObject->transform());
    // The object is inactive while the component is added and its fields are set, so the pad wakes
    // with its price and label in place instead of the defaults.
    go->SetActive(false);
    auto* pad = go->AddComponent<Pad>();
    pad->isPermanent = permanent;
    pad->moneyAmount = price;
    pad->tickDuration = 0.1f;
    // Compiled in only for pad types that have a moneyText member, so one helper serves the
    // different pads.
    if constexpr (requires { pad->moneyText; })
      pad->moneyText = GameObject::Create("Price", &go->transform())->AddComponent<Text>();
    go->SetActive(true);
    return pad;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world().Tick(kFrame);
  }
  // Plays a restart of the game: the scene is built anew while Prefs keep what was saved. Pad
  // pointers from before the call must not be used afterwards, so tests copy the numbers they
  // still need.
  void Rerun() {
    Restart();
    MakeTown();
  }

  GameObject* siteObject = nullptr;
  Constructor* constructor = nullptr;
  Player* player = nullptr;
  JoystickBase* stick = nullptr;
  Collider* feet = nullptr;
  ProductContainer* carried = nullptr;
};

TEST_F(MoneyPadTest, APadTakesWhatThePurseHoldsAndAHalfPaidPadStaysHalfPaid) {
  CurrentGame::set_money(30);
  auto* pad = MakePad<MoneyInteractor>(100);
  Frames(1);
  EXPECT_EQ(pad->gameObject().name(), "Bakery_interactor");
  EXPECT_EQ(pad->moneyText->text(), "100");

  pad->OnTriggerEnter(*feet);
  Frames(1);
  EXPECT_EQ(CurrentGame::money(), 30) << "the frame of entering only starts the clock";
  // Far more frames than 30 coins need, so this also shows that an empty purse stops the payments
  // without losing the debt.
  Frames(60);
  EXPECT_EQ(CurrentGame::money(), 0);
  EXPECT_EQ(pad->requiredMoney(), 70);
  EXPECT_EQ(pad->moneyText->text(), "70");
  EXPECT_EQ(Prefs::GetInt("Town_Bakery_interactor_money"), 70);

  pad->OnTriggerExit(*feet);
  EXPECT_TRUE(log_->Contains("Pad Town_Bakery_interactor: paid 30, 70 still required"));
  CurrentGame::set_money(500);
  Frames(5);
  EXPECT_EQ(CurrentGame::money(), 500) << "off the pad nothing is paid";
  pad->OnTriggerEnter(*feet);
  Frames(4);
  EXPECT_LT(pad->requiredMoney(), 70) << "back on it, payment goes on from 70";
  // Nothing is lost or made up: 30 coins went in during the first visit and 500 were added later,
  // so the purse plus all that was paid is 530. With 66 still owed, for example, that is 496 + 34.
  EXPECT_EQ(CurrentGame::money() + (100 - pad->requiredMoney()), 530);
  pad->OnTriggerExit(*feet);
  // Copied now, because the pad does not survive the restart below.
  const int left = pad->requiredMoney();

  Rerun();
  auto* again = MakePad<MoneyInteractor>(100);
  Frames(1);
  EXPECT_EQ(again->requiredMoney(), left);
  EXPECT_EQ(again->moneyText->text(), std::to_string(left));
  EXPECT_FALSE(constructor->isBuilt());
}

TEST_F(MoneyPadTest, AReaderBeforeThePadsFirstFrameDoesNotKeyItUnderAnotherName) {
  CurrentGame::set_money(1000);
  auto* pad = MakePad<MoneyInteractor>(100);
  auto* product = MakePad<ConstructorProductInteractor>(100);
  GameObject* farm = GameObject::Create("Farm", siteObject->transform().parent());
  farm->AddComponent<Constructor>();
  // Moved to another site after it was made but before its first frame, so a key fixed on waking
  // would still carry the name Bakery.
  product->transform().SetParent(&farm->transform(), false);
  EXPECT_EQ(pad->requiredMoney(), 100);  // a reader the same frame the pad was made, before it loaded
  EXPECT_EQ(product->requiredMoney(), 100);
  // Asking for the debt has already used the key. It must be the final one even though the object
  // is still called "Pad", or payments would be stored under a name that is not looked up after
  // the rename.
  EXPECT_EQ(pad->storageKey(), "Town_Bakery_interactor");
  EXPECT_EQ(product->storageKey(), "Town_Farm_interactor");
  Frames(1);
  pad->OnTriggerEnter(*feet);
  Frames(5);
  pad->OnTriggerExit(*feet);
  EXPECT_EQ(Prefs::GetInt("Town_Bakery_interactor_money"), pad->requiredMoney());
  EXPECT_LT(pad->requiredMoney(), 100);
}

TEST_F(MoneyPadTest, ALongFramePaysEveryTickItHoldsAndKeepsTheRest) {
  CurrentGame::set_money(1000);
  auto* pad = MakePad<MoneyInteractor>(100);
  // Two coins a tick, so the number of ticks can be read from the amounts.
  pad->moneyForOneTick = 2;
  Frames(1);
  pad->OnTriggerEnter(*feet);
  Frames(1);
  // 0.3 s still: the interval shrinks to 0.095, so three ticks are due and 0.015 s is kept.
  world().Tick(0.3f);
  // Three ticks of 0.095 s use 0.285 of the 0.3 s, and 3 x 2 coins bring 100 down to 94.
  EXPECT_EQ(pad->requiredMoney(), 94);
  EXPECT_EQ(CurrentGame::money(), 994);
  // The kept 0.015 s makes the next 0.08 s frame reach the interval (now 0.09): one more tick.
  world().Tick(0.08f);
  // 0.015 + 0.08 = 0.095 s, which covers one interval of 0.09. The interval has shrunk once for
  // the frame, not once for each of the three ticks before.
  EXPECT_EQ(pad->requiredMoney(), 92);

  // Capped at what is still required: the last long frame builds the site and pays no more than 6.
  Prefs::SetInt(pad->moneyKey(), 3);
  world().Tick(0.3f);
  // The purse held 992 after the tick before, and only the 3 still owed are taken.
  EXPECT_EQ(CurrentGame::money(), 989);
  EXPECT_TRUE(constructor->isBuilt());
}

TEST_F(MoneyPadTest, MovingPausesThePlainPadButNotTheAnimatedOne) {
  struct Case {
    const char* name;
    bool animated;
    bool paysWhileMoving;
  } cases[] = {{"plain pad", false, false}, {"animated pad", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both pads stand on the same site and so share a key; without clearing, the second would
    // start from the debt of the first.
    Prefs::DeleteAll();
    CurrentGame::set_money(1000);
    MoneyInteractor* pad = c.animated ? MakePad<MoneyInteractorAlternativeAnimated>(500) : MakePad<MoneyInteractor>(500);
    Frames(1);
    pad->OnTriggerEnter(*feet);
    Frames(3);
    const int before = pad->requiredMoney();
    // Makes sure payment had begun, otherwise the comparison while moving would say nothing about
    // a pause.
    ASSERT_LT(before, 500);
    // The player's speed is 0, so the stick reports movement while the figure remains where it is.
    stick->set_Direction({0.f, 1.f});
    Frames(10);
    EXPECT_EQ(pad->requiredMoney() < before, c.paysWhileMoving);
    stick->set_Direction({0.f, 0.f});
    const int stopped = pad->requiredMoney();
    Frames(3);
    EXPECT_LT(pad->requiredMoney(), stopped) << "standing still again pays again";
    pad->OnTriggerExit(*feet);
    // Removed at once, so the next case has the site to itself.
    DestroyImmediate(&pad->gameObject());
  }
}

TEST_F(MoneyPadTest, PaymentsSpeedUpWhileThePlayerStandsStill) {
  CurrentGame::set_money(1000);
  auto* pad = MakePad<MoneyInteractor>(1000);
  Frames(1);
  pad->OnTriggerEnter(*feet);
  // The frame of entering pays nothing, so it is left out of the first second measured.
  Frames(1);
  int last = pad->requiredMoney();
  std::vector<int> perSecond;
  for (int s = 0; s < 6; ++s) {
    // Ten frames of 0.1 s make one second. Price and purse are both 1000 so that neither is meant
    // to run out during the six seconds; if one did, the later figures would drop.
    Frames(10);
    perSecond.push_back(last - pad->requiredMoney());
    last = pad->requiredMoney();
  }
  for (size_t i = 1; i < perSecond.size(); ++i) EXPECT_GE(perSecond[i], perSecond[i - 1]) << i;
  EXPECT_GT(perSecond.back(), 2 * perSecond.front());
}

TEST_F(MoneyPadTest, APaidOffPadBuildsTheSiteOnceAndASavedZeroBuildsItOnLoad) {
  CurrentGame::set_money(1000);
  auto* pad = MakePad<MoneyInteractor>(5);
  Frames(1);
  pad->OnTriggerEnter(*feet);
  Frames(8);
  EXPECT_TRUE(constructor->isBuilt());
  EXPECT_EQ(CurrentGame::money(), 995) << "exactly the price";
  EXPECT_EQ(Prefs::GetInt("Town_Bakery_interactor_money"), 0);
  EXPECT_TRUE(log_->Contains("Pad Town_Bakery_interactor: built (Town_Bakery_interactor_money = 0)"));
  Frames(1);
  EXPECT_EQ(world().Find("Town/Bakery/Bakery_interactor"), nullptr) << "the pad goes";

  Rerun();
  CurrentGame::set_money(1000);
  // Held in a Ref because the pad destroys itself once built, and the last check asks whether it
  // is gone.
  Ref<MoneyInteractor> again = MakePad<MoneyInteractor>(5);
  Frames(1);
  EXPECT_TRUE(constructor->isBuilt()) << "built again from the saved 0, on the first frame";
  // Building from a stored zero must not charge the price a second time.
  EXPECT_EQ(CurrentGame::money(), 1000);
  Frames(1);
  EXPECT_FALSE(again);
}

TEST_F(MoneyPadTest, APadThatDoesNotLoadStillShowsItsPriceFromTheFirstFrame) {
  auto* plain = MakePad<MoneyInteractor>(80, false);
  auto* animated = MakePad<MoneyInteractorAlternativeAnimated>(80, false);
  // Neither pad is permanent, so neither takes the site's name; both would be called "Pad" and
  // share one key. The rename has to come before moneyKey() is asked for below.
  animated->gameObject().set_name("BarPad");  // keyed apart from the other
  animated->fillImage = GameObject::Create("Fill", &animated->transform())->AddComponent<Image>();
  Prefs::SetInt(animated->moneyKey(), 60);  // what an earlier visit left
  Frames(1);
  EXPECT_EQ(plain->moneyText->text(), "80");
  EXPECT_EQ(animated->moneyText->text(), "60");
  // 60 of 80 are still owed, so (80 - 60) / 80 = 0.25 of the bar is filled.
  EXPECT_FLOAT_EQ(animated->fillImage->fillAmount, 0.25f);
  EXPECT_EQ(plain->gameObject().name(), "Pad") << "only a permanent pad takes its constructor's name";
}

TEST_F(MoneyPadTest, ASiteThatIsNotAvailableIgnoresThePlayer) {
  CurrentGame::set_money(100);
  auto* pad = MakePad<MoneyInteractorAlternativeAnimated>(50);
  // Switched off after the pad was made, so availability has to be checked when the player enters,
  // not just when the pad is set up.
  constructor->available = false;
  Frames(1);
  pad->OnTriggerEnter(*feet);
  Frames(10);
  EXPECT_EQ(CurrentGame::money(), 100);
  EXPECT_EQ(pad->requiredMoney(), 50);
  EXPECT_FALSE(pad->isInteracting);
}

TEST_F(MoneyPadTest, TheAnimatedPadFillsTakesTheLastCoinsAndShakesWhenThePurseIsShort) {
  auto* pad = MakePad<MoneyInteractorAlternativeAnimated>(40);
  // With 10 a tick and 25 in the purse, the third tick is the first that cannot be paid in full.
  pad->moneyForOneTick = 10;
  pad->fillImage = GameObject::Create("Fill", &pad->transform())->AddComponent<Image>();
  pad->_frame = GameObject::Create("Frame", &pad->transform())->AddComponent<Image>();
  CurrentGame::set_money(25);
  Frames(1);
  EXPECT_FLOAT_EQ(pad->fillImage->fillAmount, 0.f);
  pad->OnTriggerEnter(*feet);
  Frames(3);  // two ticks of 10
  // The first of the three frames only starts the clock; the other two take the debt from 40 to 20
  // and leave 5 in the purse.
  EXPECT_EQ(pad->requiredMoney(), 20);
  EXPECT_FLOAT_EQ(pad->fillImage->fillAmount, 0.5f);
  EXPECT_EQ(Haptics::count(HapticKind::LightTap), 2);
  Frames(1);  // 10 due, 5 held: the 5 go in and the site shakes
  EXPECT_EQ(CurrentGame::money(), 0);
  EXPECT_EQ(pad->requiredMoney(), 15);
  EXPECT_EQ(Haptics::count(HapticKind::Failure), 1);
  Frames(1);
  EXPECT_LT(pad->_frame->color.b, 1.f) << "the frame turns red";
  // Ticks keep falling due with an empty purse, yet they must not start another shake while one is
  // running.
  Frames(5);
  EXPECT_EQ(Haptics::count(HapticKind::Failure), 1) << "one shake at a time";
  EXPECT_EQ(pad->requiredMoney(), 15);
  Frames(20);
  EXPECT_EQ(pad->requiredMoney(), 15) << "an empty purse gives nothing";
  EXPECT_EQ(pad->_frame->color, Color(1, 1, 1, 1)) << "back to white after the shake";
}

TEST_F(MoneyPadTest, AProductPadBuildsOnlyWhenEveryUnitAndCoinIsIn) {
  // The price is 0, so the products alone decide when the site is built.
  auto* pad = MakePad<ConstructorProductInteractor>(0);
  pad->productTickDuration = 0.25f;
  pad->requirements.items = {{Apple(), 2}};
  GameObject* rowTemplate = Template("Row");
  GameObject* amount = GameObject::CreateTemplate("Amount");
  amount->transform().SetParent(&rowTemplate->transform(), false);
  auto* rowUi = rowTemplate->AddComponent<ConstructorItemUI>();
  rowUi->amountText = amount->AddComponent<Text>();
  pad->uiContents = &GameObject::Create("Rows", &pad->transform())->transform();
  pad->constructorItemUITemplate = rowUi;
  for (int i = 0; i < 3; ++i) carried->Pull(Apple()->Generate(nullptr), nullptr);
  // Bread is not wanted and was pulled last, so the pad has to pick the apples out of a mixed
  // stack.
  carried->Pull(Bread()->Generate(nullptr), nullptr);
  Frames(1);
  ASSERT_EQ(pad->uiContents->childCount(), 2) << "a money row and an Apple row";
  // The money row is created even with no price and then hidden, so the product rows keep their
  // index.
  EXPECT_FALSE(pad->uiContents->GetChild(0)->gameObject().activeSelf()) << "nothing to pay";
  auto* appleRow = pad->uiContents->GetChild(1)->GetComponent<ConstructorItemUI>();
  EXPECT_EQ(appleRow->amountText->text(), "2");

  pad->OnTriggerEnter(*feet);
  Frames(3);  // the product clock is past 0.25 s only at the end of the fourth frame
  // The frame of entering only starts the clock, so two further frames give 0.2 s, still short of
  // 0.25.
  EXPECT_EQ(pad->requirements.items[0].amount, 2);
  Frames(1);
  EXPECT_EQ(pad->requirements.items[0].amount, 1);
  EXPECT_EQ(carried->productCount(), 3);
  EXPECT_FALSE(constructor->isBuilt());
  // The products still wanted are stored as JSON under the plain key, apart from the money, whose
  // key has "_money" added.
  EXPECT_EQ(Prefs::GetString("Town_Bakery_interactor"), R"({"items":[{"productDefinition":"Apple","amount":1}]})");
  EXPECT_EQ(appleRow->amountText->text(), "1");
  Frames(3);
  EXPECT_TRUE(constructor->isBuilt());
  // Four products were carried and two apples went in; the third apple is not taken, because
  // nothing more is required.
  EXPECT_EQ(carried->productCount(), 2) << "one Apple and the Bread stay";
}

TEST_F(MoneyPadTest, AProductPadKeepsWhatIsStillWantedAcrossARestart) {
  CurrentGame::set_money(0);
  auto* pad = MakePad<ConstructorProductInteractor>(20);
  pad->requirements.items = {{Apple(), 3}, {Bread(), 1}};
  // One apple against the three required and no money, so the pad is left with part of its costs
  // met.
  carried->Pull(Apple()->Generate(nullptr), nullptr);
  Frames(1);
  pad->OnTriggerEnter(*feet);
  Frames(6);
  EXPECT_EQ(pad->requirements.items[0].amount, 2);
  pad->OnTriggerExit(*feet);

  Rerun();
  auto* again = MakePad<ConstructorProductInteractor>(20);
  // Set to the designed costs again, as a fresh scene would have them; the stored record replaces
  // them on the first frame, bringing the apples back to 2.
  again->requirements.items = {{Apple(), 3}, {Bread(), 1}};
  Frames(1);
  EXPECT_EQ(again->requirements.items[0].amount, 2);
  EXPECT_EQ(again->requirements.items[1].amount, 1);

  // A saved text that is not the record keeps the designed costs, with a warning.
  Rerun();
  // The text is cut off in the middle of the record. It is written after the restart and before
  // the new pad's first frame, which is when the pad reads it.
  Prefs::SetString("Town_Bakery_interactor", "{\"items\":");
  auto* broken = MakePad<ConstructorProductInteractor>(20);
  broken->requirements.items = {{Apple(), 3}, {Bread(), 1}};
  Frames(1);
  EXPECT_EQ(broken->requirements.items[0].amount, 3);
  EXPECT_TRUE(log_->Contains("Stored requirements 'Town_Bakery_interactor' are not readable"));
}

}  // namespace
}  // namespace ih
