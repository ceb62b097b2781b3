// Level-ups: the experience bar, the offer it opens, what each kind of card gives; and the arrow that
// points the player's vehicle at a target.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "equipment/VehicleItemBase.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/Health.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/TemporaryUpgradeItem.h"
#include "vehicle/TemporaryUpgrades.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleArrow.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/VehicleSlots.h"
#include "vehicle/testing/VehicleTest.h"

namespace ih {

// An item with one raise the offer can reach and one it cannot.
class TunedItem : public VehicleItemBase {
 public:
  float range = 10.f;
  void SetRange(float v) { range = v; }
  // Takes a percentage and multiplies, so raises compound: 10 raised by 10 twice gives 11, then
  // 12.1.
  void SetRangeTemp(float p) { range *= 1.f + p / 100.f; }
};

// Registration makes the methods callable by the names in a definition's methodName. SetDamage and
// SetWeight, which the Tuned definition also names, are left out on purpose, so that a Damage card
// finds nothing to call.
IH_COMPONENT(TunedItem, VehicleItemBase) {
  t.Method("SetRange", &TunedItem::SetRange);
  t.Method("SetRangeTemp", &TunedItem::SetRangeTemp);
}

namespace {

// The object name MakeRacer gives the car, followed by the suffix of the loadout key.
constexpr const char* kLoadoutKey = "Racer_VehicleData";

// Holds the controls, a game manager, two hand-written definitions and the upgrade panel. The car
// is not built in SetUp: a test calls Car with the loadout it needs.
class UpgradesTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    c = MakeControls();
    MakeGameManager(c.stick);
    blast = Resources::Load<VehicleItemDefinitionBase>("items/Blast");
    // Acceleration lacks the upgradable flag, so it must not show up among the offers. Turbo is
    // flagged but has no temporary operation, so its card can be dealt and does nothing.
    body = Record<VehicleBodyDefinition>("items/TunedBody", R"({"type": "VehicleBodyDefinition", "title": "Tuned",
      "propertyDefinitions": [
        {"title": "Speed", "val": 18, "methodName": "SetTopSpeed", "upgradable": true},
        {"title": "Acceleration", "val": 100, "methodName": "SetAcceleration"},
        {"title": "Health", "val": 100, "methodName": "SetHealth", "upgradable": true},
        {"title": "Turbo", "val": 24, "methodName": "SetTurbo", "upgradable": true}]})");
    GameObject* model = GameObject::CreateTemplate("TunedItem");
    model->AddComponent<TunedItem>();
    world().KeepTemplateForTest(model);
    tuned = Record<VehicleItemDefinitionBase>("items/Tuned", R"({"type": "VehicleWeaponDefinition",
      "slotType": "Top", "title": "Tuned",
      "propertyDefinitions": [
        {"title": "Range", "val": 10, "methodName": "SetRange", "upgradable": true},
        {"title": "Damage", "val": 3, "methodName": "SetDamage", "upgradable": true},
        {"title": "Weight", "val": 1, "methodName": "SetWeight"}]})");
    // The model exists only in memory, so the JSON cannot name it and it is attached here.
    tuned->itemTemplate = model;
    MakeUpgrades();
  }

  // Loads JSON text as if it were the asset at `path`. The "type" field decides the class that is
  // built, and the cast checks that it is a T or derives from it, as with the weapon read as an
  // item definition. A mismatch fails the test and gives null.
  template <typename T>
  T* Record(const char* path, const char* json) {
    auto* r = dynamic_cast<T*>(AssetStore::Current().LoadFromText(path, json, std::string(path) + ".json"));
    EXPECT_NE(r, nullptr) << path;
    return r;
  }

  // The bar and a panel of three cards, built in code.
  void MakeUpgrades() {
    auto* root = new GameObject("Upgrades");
    upgrades = root->AddComponent<TemporaryUpgrades>();
    auto* panel = new GameObject("Panel");
    panel->transform().SetParent(&root->transform(), false);
    // The cards are children of the panel while the level text and the bar hang on the root, so
    // hiding the panel leaves the bar in view.
    upgrades->upgradesCanvas = panel;
    auto child = [](GameObject* parent, const char* name) {
      auto* g = new GameObject(name);
      g->transform().SetParent(&parent->transform(), false);
      return g;
    };
    upgrades->upgradeLevelText = child(root, "Level")->AddComponent<Text>();
    upgrades->upgradeProgressImage = child(root, "Bar")->AddComponent<Image>();
    for (int i = 0; i < 3; ++i) {
      GameObject* g = child(panel, "Card");
      auto* card = g->AddComponent<TemporaryUpgradeItem>();
      card->iconImage = child(g, "Icon")->AddComponent<Image>();
      card->infoText = child(g, "Info")->AddComponent<Text>();
      card->detailText = child(g, "Detail")->AddComponent<Text>();
      // The order of insertion is the index that Card(i) uses.
      upgrades->temporaryUpgradeItems.emplace_back(card);
    }
  }

  // The test car with `slots` as its saved loadout and the tuned body as its definition.
  Vehicle* Car(const std::string& slots = "[]") {
    // The loadout is read during the first frame, which MakeRacer runs, so it has to be saved
    // before that call.
    Prefs::SetString(kLoadoutKey, R"({"slots":)" + slots + "}");
    car = MakeRacer({}, c.stick);
    // Swapped in after the start, when the values of items/Racer have already been pushed to the
    // car. The tuned body therefore supplies the offers, not the car's starting numbers.
    car->definition = body;
    Lazy::playerVehicle = car;
    return car;
  }

  TemporaryUpgradeItem* Card(int i) const { return upgrades->temporaryUpgradeItems[static_cast<size_t>(i)].get(); }
  // The dealt card whose info text starts with `info`.
  TemporaryUpgradeItem* CardFor(const std::string& info) const {
    // Cards that were not dealt are inactive and may still hold old text, so they are skipped. The
    // rfind from position 0 is a prefix test: "Tuned\nSpeed" matches a card with that title and
    // property.
    for (const Ref<TemporaryUpgradeItem>& card : upgrades->temporaryUpgradeItems)
      if (card->gameObject().activeSelf() && card->infoText->text().rfind(info, 0) == 0) return card.get();
    return nullptr;
  }
  bool Shown() const { return upgrades->upgradesCanvas->activeSelf(); }

  Controls c;
  TemporaryUpgrades* upgrades = nullptr;
  Vehicle* car = nullptr;
  VehicleBodyDefinition* body = nullptr;
  VehicleItemDefinitionBase* tuned = nullptr;
  VehicleItemDefinitionBase* blast = nullptr;
};

TEST_F(UpgradesTest, AFullBarRaisesTheLevelDropsTheExcessAndPauses) {
  // Switched on by hand, so that finding it hidden after the car's first frame proves the start
  // hides it.
  upgrades->upgradesCanvas->SetActive(true);
  Car();
  EXPECT_EQ(upgrades->upgradeLevelText->text(), "1");
  EXPECT_FALSE(Shown()) << "hidden from the first frame";

  // A level needs ten times its number in experience: 10 at level 1, 20 at level 2. Reaching that
  // raises the level and sets the bar to zero, without carrying the excess over.
  struct Case {
    int level, xp;
    std::vector<int> gains;
    int wantLevel, wantXp;
    bool offered;
  } cases[] = {
      {1, 0, std::vector<int>(10, 1), 2, 0, true},
      {1, 9, {3}, 2, 0, true},  // 12 of 10: the 2 over are lost
      {1, 0, std::vector<int>(9, 1), 1, 9, false},
      {2, 0, std::vector<int>(19, 1), 2, 19, false},
      {2, 19, {1}, 3, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << k.level << ", xp " << k.xp);
    // The case before may have left a raised level, an open panel and a stopped clock, so all of
    // them are put back before the gains.
    upgrades->upgradeLevel = k.level;
    upgrades->xp = k.xp;
    upgrades->upgradeLevelText->set_text(std::to_string(k.level));
    upgrades->Hide();
    Time::set_timeScale(1.f);
    for (int g : k.gains) upgrades->GainXP(g);
    EXPECT_EQ(upgrades->upgradeLevel, k.wantLevel);
    EXPECT_EQ(upgrades->xp, k.wantXp);
    EXPECT_EQ(upgrades->upgradeLevelText->text(), std::to_string(k.wantLevel));
    EXPECT_EQ(Shown(), k.offered);
    EXPECT_EQ(Time::timeScale(), k.offered ? 0.f : 1.f);
    // The bar is measured against the new level: 19 points at level 2 fill 19 / 20, and a fresh
    // level starts at 0.
    EXPECT_FLOAT_EQ(upgrades->upgradeProgressImage->fillAmount, float(k.wantXp) / float(k.wantLevel * 10));
  }
  // The last case ended on level 3.
  EXPECT_EQ(upgrades->RequiredXP(), 30);
}

// Six offers are expected: three from the body, two from the tuned item and one unit of Blast.
// WheelSlick adds none, NoLongerSold does not resolve to an item, and Weight is not marked
// upgradable.
TEST_F(UpgradesTest, OffersListTheBodyThenEachResolvedItemInLoadoutOrder) {
  Car(R"([{"slotType":1,"itemName":"WheelSlick"},{"slotType":6,"itemName":"Gun"},{"slotType":7,"itemName":"Blast"},)"
      R"({"slotType":5,"itemName":"NoLongerSold"}])");
  // The tuned item is not sold for the racer, so it goes into the loadout by hand.
  car->vehicleData.slots[1].set_Item(tuned);
  const std::vector<UpgradableItem>& offers = upgrades->Upgradables();
  std::vector<std::string> got;
  // A consumable offer stands for one more unit and not for a property, so property() is not
  // called for it.
  for (const UpgradableItem& u : offers)
    got.push_back(Str(u.isVehicleBody ? "body " : "", u.definition->title, " ",
                      u.consumable ? "+1" : u.property()->title));
  EXPECT_EQ(got, (std::vector<std::string>{"body Tuned Speed", "body Tuned Health", "body Tuned Turbo", "Tuned Range",
                                           "Tuned Damage", "Blast +1"}));
  // With no slots left, a rebuilt list would hold the three body offers alone. Still getting six
  // shows that the first list was kept.
  car->vehicleData.slots.clear();
  EXPECT_EQ(upgrades->Upgradables().size(), 6u) << "built once per level";
}

TEST_F(UpgradesTest, APercentCardRaisesTopSpeedByItsDrawnFraction) {
  Car();
  // A fixed seed makes the drawn percentages the same on each run.
  Random::InitState(7);
  // With an empty loadout the body's three offers fill the three cards, so the Speed card is dealt
  // in each round whatever the shuffle.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // The click at the end of the round before left the clock stopped.
    Time::set_timeScale(1.f);
    upgrades->Show();
    ASSERT_TRUE(Shown());
    TemporaryUpgradeItem* card = CardFor("Tuned\nSpeed");
    ASSERT_NE(card, nullptr);
    float p = card->percent;
    EXPECT_GE(p, 5.f);
    EXPECT_LE(p, 15.f);
    const std::string& shown = card->detailText->text();
    ASSERT_EQ(shown.rfind("+%", 0), 0u) << shown;
    // The text shows a whole number, so it may differ from the drawn value by up to a half: 7.4
    // would read "+%7".
    EXPECT_LE(std::fabs(std::stof(shown.substr(2)) - p), 0.5f) << shown << " for " << p;
    EXPECT_EQ(shown.find('.'), std::string::npos) << "no decimals";
    float before = car->topSpeed;
    card->OnClick();
    // The raise uses the drawn value and not the rounded text: 7.4 on a speed of 20 gives 21.48,
    // where the text alone would suggest 21.4.
    EXPECT_FLOAT_EQ(car->topSpeed, before * (1.f + p / 100.f)) << "the raise keeps its fraction";
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Time::timeScale(), 0.f) << "paused until the stick is touched";
  }
}

TEST_F(UpgradesTest, BodyAndItemCardsReachOnlyWhatHasATempOperation) {
  Car(R"([{"slotType":6,"itemName":"Gun"}])");
  // Slot type 6 is the top mount, which is also the tuned item's slot type, so Refresh can put the
  // tuned model where the gun was.
  car->vehicleData.slots[0].set_Item(tuned);
  car->slots->Refresh();
  Steps(1);  // the old gun goes
  auto* item = car->GetComponentInChildren<TunedItem>();
  ASSERT_NE(item, nullptr);
  // Builds an offer directly, without a draw. The index counts the definition's properties from 0:
  // for the tuned item 0 is Range and 1 is Damage, for the body 3 is Turbo.
  auto offer = [](VehicleItemDefinitionBase* d, int property, bool isBody) {
    UpgradableItem u;
    u.definition = d;
    u.propertyIndex = property;
    u.isVehicleBody = isBody;
    return u;
  };
  float topSpeed = car->topSpeed, turbo = car->topTurboSpeed, range = item->range;
  TemporaryUpgradeItem* card = Card(0);

  card->Init(offer(tuned, 0, false));  // Range: the item's SetRangeTemp
  // Set after Init, so the click uses this known value and not what Init left there.
  card->percent = 10.f;
  card->OnClick();
  EXPECT_FLOAT_EQ(item->range, range * 1.1f);

  for (UpgradableItem u : {offer(tuned, 1, false), offer(body, 3, true)}) {  // no SetDamageTemp, no SetTurboTemp
    // The click before closed the panel; it is opened again so that the check below has something
    // to see.
    upgrades->upgradesCanvas->SetActive(true);
    card->Init(u);
    card->OnClick();
    EXPECT_FALSE(Shown()) << "the panel closes anyway";
  }
  // The same item in a slot the car has no container for reaches nothing.
  tuned->slotType = VehicleSlotType::Sides;
  card->Init(offer(tuned, 0, false));
  card->OnClick();
  tuned->slotType = VehicleSlotType::Top;
  // Still the single raise from the first card, and the two speeds have not moved, so the other
  // three clicks changed nothing.
  EXPECT_FLOAT_EQ(item->range, range * 1.1f);
  EXPECT_FLOAT_EQ(car->topSpeed, topSpeed);
  EXPECT_FLOAT_EQ(car->topTurboSpeed, turbo);
  ExpectNoErrors();
}

// The cases cover an empty store, a missing key, a button with units left, and the largest int,
// which must stay as it is and not wrap to a negative number.
TEST_F(UpgradesTest, AUnitCardSavesOneMoreAndAnEmptyButtonStartsRefilling) {
  struct Case {
    int units;  // before the card; -1: never bought
    int want;
    bool refills;  // an empty button starts over; a charged one keeps its charge
  } cases[] = {{0, 1, true}, {-1, 1, true}, {2, 3, false}, {2147483647, 2147483647, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.units);
    if (k.units < 0)
      Prefs::DeleteKey(blast->SaveKey(VehicleItemDefinitionBase::kOwnedCountSuffix));
    else
      blast->set_OwnedCount(k.units);
    Car(R"([{"slotType":7,"itemName":"Blast"}])");
    JoystickSkillButton* button = c.skills[0];
    ASSERT_EQ(button->definition.get(), blast);
    // A full refill takes about 18 s, so a button that has units is ready after this. One without
    // units must stay off however long it waits.
    Steps(int(18.2f / kStep));  // a charged button is full by now
    EXPECT_EQ(button->selfButton->interactable(), k.units > 0);

    UpgradableItem unit;
    unit.definition = blast;
    unit.consumable = true;
    Card(1)->Init(unit);
    EXPECT_EQ(Card(1)->infoText->text(), "Blast");
    EXPECT_EQ(Card(1)->detailText->text(), "+1");
    Card(1)->OnClick();
    EXPECT_EQ(Prefs::GetInt(blast->SaveKey(VehicleItemDefinitionBase::kOwnedCountSuffix)), k.want) << "saved";
    EXPECT_EQ(button->countText->text(), std::to_string(k.want));
    EXPECT_EQ(button->selfButton->interactable(), !k.refills);
    // About 450 steps, half of the refill: a button that was empty stands near 50, while a charged
    // one is still at 100.
    Steps(int(9.f / kStep));
    EXPECT_NEAR(button->Cooldown(), k.refills ? 50.f : 100.f, 1.f);
    Steps(int(9.2f / kStep));
    EXPECT_TRUE(button->selfButton->interactable()) << "ready";
    // The car goes before the next case builds another from a new owned count.
    Destroy(&car->gameObject());
    Steps(1);
  }
}

// Varies how many body properties can be offered. With none, Show must leave the panel closed and
// the clock running, and say so in the log.
TEST_F(UpgradesTest, CardsWithoutAnOfferAreLeftOutAndNothingToOfferDoesNotPause) {
  struct Case {
    int upgradable;  // of the body's properties, in order
    int dealt;
  } cases[] = {{1, 1}, {0, 0}, {3, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.upgradable);
    for (size_t i = 0, n = 0; i < body->propertyDefinitions.size(); ++i) {
      VehicleItemPropertyDefinition& p = body->propertyDefinitions[i];
      // The && skips n++ for Acceleration, so n counts the other three alone: a limit of 1 leaves
      // Speed, and 3 leaves Speed, Health and Turbo.
      p.upgradable = p.title != "Acceleration" && int(n++) < k.upgradable;
    }
    Car();
    // A new panel per case, because the list of offers is built once per level and an old panel
    // would keep the offers of the case before.
    MakeUpgrades();
    Steps(1);
    // Cleared so that the log check below sees only what Show writes.
    log_->Clear();
    Time::set_timeScale(1.f);
    upgrades->Show();
    int dealt = 0;
    for (int i = 0; i < 3; ++i) dealt += Card(i)->gameObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(dealt, k.dealt);
    EXPECT_EQ(Shown(), k.dealt > 0);
    EXPECT_EQ(Time::timeScale(), k.dealt > 0 ? 0.f : 1.f);
    EXPECT_EQ(log_->Contains("nothing to offer"), k.dealt == 0);
    Destroy(&car->gameObject());
    Destroy(&upgrades->gameObject());
    Steps(1);
  }
}

// The arrow around a stand-in vehicle that the test moves by hand.
class ArrowTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    auto* v = new GameObject("Player");
    // Kinematic and without a joystick, so neither physics nor driving moves the vehicle between
    // the positions the test sets.
    v->AddComponent<Rigidbody>()->isKinematic = true;
    v->AddComponent<Health>()->fullEnergy = 10.f;
    vehicle = v->AddComponent<Vehicle>();
    Lazy::playerVehicle = vehicle;
    auto* a = new GameObject("VehicleArrow");
    auto* visual = new GameObject("Arrow");
    visual->transform().SetParent(&a->transform(), false);
    arrow = a->AddComponent<VehicleArrow>();
    arrow->arrowObject = visual;
    target = &(new GameObject("Waypoint"))->transform();
    Steps(1);
  }
  void MoveTo(Vector3 p) {
    vehicle->transform().set_position(p);
    Steps(int(0.3f / kStep));  // past the 0.2 s pop
  }
  // Active is not enough: the scale must have grown back to nearly 1, so an arrow still in its pop
  // does not count.
  bool Visible() const { return arrow->arrowObject->activeSelf() && arrow->arrowObject->transform().localScale().x > 0.99f; }

  Vehicle* vehicle = nullptr;
  VehicleArrow* arrow = nullptr;
  Transform* target = nullptr;
};

TEST_F(ArrowTest, ItHidesWithinTenUnitsOfItsTargetAndReturnsBeyond) {
  EXPECT_FALSE(arrow->arrowObject->activeSelf());
  EXPECT_EQ(arrow->arrowObject->transform().localScale(), Vector3::zero());
  // At (0, 0, -9.9) the full distance to this target is about 31.6, yet the arrow must hide, as
  // only the 9.9 across the ground counts. The same goes for (7, 0, 7), which is about 9.9 away.
  target->set_position({0, 30, 0});  // height does not count
  arrow->SetTarget(target);
  struct Case {
    Vector3 car;
    bool shown;
  } path[] = {{{0, 0, -20}, true}, {{0, 0, -10.1f}, true}, {{0, 0, -9.9f}, false}, {{7, 0, 7}, false},
              {{12, 0, 0}, true}, {{0, 0, 5}, false}, {{0, 0, 40}, true}};
  for (const Case& k : path) {
    SCOPED_TRACE(::testing::Message() << k.car);
    MoveTo(k.car);
    EXPECT_EQ(arrow->state(), k.shown);
    EXPECT_EQ(Visible(), k.shown);
    EXPECT_EQ(arrow->arrowObject->activeSelf(), k.shown) << "hidden once it has shrunk";
    EXPECT_EQ(arrow->transform().position(), k.car) << "it rides with the vehicle";
  }
  // The car is 40 units off at this point, so the arrow goes because the target was cleared and
  // not because of the distance.
  arrow->SetTarget(nullptr);
  Steps(int(0.3f / kStep));
  EXPECT_FALSE(Visible());
  EXPECT_FALSE(arrow->arrowObject->activeSelf());
}

// The vehicle stays at the origin, so the target's position is also its direction. One step per
// case is enough: the arrow turns at once, without easing.
TEST_F(ArrowTest, ItTurnsToFaceItsTarget) {
  arrow->SetTarget(target);
  struct Case {
    Vector3 target;
    float yaw;
  } cases[] = {{{0, 0, 50}, 0.f}, {{50, 0, 0}, 90.f}, {{0, 0, -50}, 180.f}, {{-50, 0, 0}, 270.f}, {{30, 0, 30}, 45.f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.yaw);
    target->set_position(k.target);
    Steps(1);
    Vector3 forward = arrow->transform().forward();
    // With x first and z second, atan2 gives the angle clockwise from +z. It runs from -180 to
    // 180, so the next line shifts it into 0 to 360: a target at -x gives -90, which becomes 270.
    float yaw = std::atan2(forward.x, forward.z) * 57.29578f;
    EXPECT_NEAR(std::fmod(yaw + 360.f, 360.f), k.yaw, 0.01f);
  }
}

TEST_F(ArrowTest, ATargetThatGoesAwayTakesTheArrowWithIt) {
  arrow->SetTarget(target);
  target->set_position({0, 0, 30});
  Steps(int(0.3f / kStep));
  ASSERT_TRUE(Visible());
  // Nobody calls SetTarget here, so the arrow itself has to notice that the target is gone. The
  // fixture's own target pointer must not be used after this.
  Destroy(&target->gameObject());
  Steps(int(0.3f / kStep));
  EXPECT_FALSE(arrow->state());
  EXPECT_FALSE(arrow->arrowObject->activeSelf());
}

}  // namespace
}  // namespace ih
