// The slot popup over the customisation screen, driven by touches: a long press on a slot button opens
// it, its row and card fit the slot, and the screen shows the saved loadout once it has closed. The
// screen and catalogue are ui/testdata's (Rover free with a default Gun in Top, Cannon for 300, Laser
// from level 5, Flare and Smoke for both skill slots, an empty Rear list; Hauler has no Skill2 slot); the
// popup's template is cut down to what it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/device/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/AllocCounter.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CategoryItem.h"
#include "ui/CustomizeVehicle.h"
#include "ui/ItemDetailPanel.h"
#include "ui/ItemSelectorItem.h"
#include "ui/VehicleItemSelectorCanvas.h"
#include "ui/VehicleItemSelectorInfo.h"
#include "ui/VehicleItemSelectorItem.h"
#include "ui/VehicleSlotItem.h"
#include "ui/VehicleSlotLongPress.h"
#include "ui/testing/ShopScreenTest.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

// One icon of the popup's row. The button sits on the root and the child images ignore touches, so
// a tap on the picture or on a mark still reaches it. The CanvasGroup is what fades an icon that
// can't be fitted, and both marks start hidden.
constexpr const char* kIconTemplate = R"({
  "name": "SelectorIcon", "transform": {"type": "RectTransform", "sizeDelta": [120, 120]},
  "components": [
    {"type": "Image"}, {"type": "CanvasGroup"},
    {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "VehicleItemSelectorItem"}, "method": "OnClick"}]},
    {"type": "VehicleItemSelectorItem", "icon": {"ref": "Icon", "component": "Image"}, "bgr": {"ref": ".", "component": "Image"},
     "equippedMark": {"ref": "Equipped"}, "lockMark": {"ref": "Lock"}}],
  "children": [
    {"name": "Icon", "transform": {"type": "RectTransform", "sizeDelta": [90, 90]}, "components": [{"type": "Image", "raycastTarget": false}]},
    {"name": "Equipped", "active": false, "transform": {"type": "RectTransform", "sizeDelta": [30, 30]}, "components": [{"type": "Image", "raycastTarget": false}]},
    {"name": "Lock", "active": false, "transform": {"type": "RectTransform", "sizeDelta": [30, 30]}, "components": [{"type": "Image", "raycastTarget": false}]}
  ]
})";

// The backdrop fills the screen and closes the popup when tapped; the panel comes after it and has
// an image of its own. Equip and Unequip share one position, and the double-tap test relies on
// that. The icon template is not named here because SetUp links it in code.
constexpr const char* kPopupTemplate = R"({
  "name": "VehicleItemSelectorCanvas", "transform": {"type": "RectTransform"},
  "components": [
    {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1, "sortingOrder": 40},
    {"type": "VehicleItemSelectorCanvas", "insideBgr": {"ref": "Inside"}, "itemContents": {"ref": "Inside/Items"},
     "itemSpacing": 140,
     "noItemSelected": {"ref": "Inside/NoItem"}, "noItemText": {"ref": "Inside/NoItem/Text", "component": "Text"},
     "titleText": {"ref": "Inside/Title", "component": "Text"},
     "selectorInfo": {"ref": "Inside/Info", "component": "VehicleItemSelectorInfo"}}],
  "children": [
    {"name": "Backdrop", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image"},
       {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "VehicleItemSelectorCanvas"}, "method": "hideClass"}]}]},
    {"name": "Inside", "transform": {"type": "RectTransform", "sizeDelta": [1200, 800]}, "components": [{"type": "Image"}],
     "children": [
       {"name": "Title", "transform": {"type": "RectTransform", "anchoredPosition": [0, 340], "sizeDelta": [600, 80]},
        "components": [{"type": "Text", "raycastTarget": false}]},
       {"name": "Close", "transform": {"type": "RectTransform", "anchoredPosition": [540, 340], "sizeDelta": [100, 100]},
        "components": [{"type": "Image"},
          {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "VehicleItemSelectorCanvas"}, "method": "hideClass"}]}]},
       {"name": "Items", "transform": {"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [1000, 140]}},
       {"name": "NoItem", "transform": {"type": "RectTransform", "anchoredPosition": [0, -120], "sizeDelta": [800, 200]},
        "children": [{"name": "Text", "transform": {"type": "RectTransform", "sizeDelta": [800, 100]}, "components": [{"type": "Text", "raycastTarget": false}]}]},
       {"name": "Info", "transform": {"type": "RectTransform", "anchoredPosition": [0, -120], "sizeDelta": [1100, 420]},
        "components": [{"type": "VehicleItemSelectorInfo",
          "titleText": {"ref": "Inside/Info/Title", "component": "Text"}, "infoText": {"ref": "Inside/Info/About", "component": "Text"},
          "icon": {"ref": "Inside/Info/Icon", "component": "Image"}, "levelText": {"ref": "Inside/Info/Level", "component": "Text"},
          "propertiesArea": {"ref": "Inside/Info/Properties"}, "propertyTemplate": {"asset": "templates/Row"}, "propertySpacing": 60,
          "notice": {"ref": "Inside/Info/Notice"}, "equippedMark": {"ref": "Inside/Info/Fitted"},
          "equipButton": {"ref": "Inside/Info/Equip", "component": "Button"},
          "unequipButton": {"ref": "Inside/Info/Unequip", "component": "Button"},
          "upgradeButton": {"ref": "Inside/Info/Upgrade", "component": "Button"}}],
        "children": [
          {"name": "Title", "transform": {"type": "RectTransform", "anchoredPosition": [-300, 150], "sizeDelta": [400, 60]}, "components": [{"type": "Text", "raycastTarget": false}]},
          {"name": "About", "transform": {"type": "RectTransform", "anchoredPosition": [-300, 60], "sizeDelta": [400, 100]}, "components": [{"type": "Text", "raycastTarget": false}]},
          {"name": "Level", "transform": {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [400, 40]}, "components": [{"type": "Text", "raycastTarget": false}]},
          {"name": "Icon", "transform": {"type": "RectTransform", "anchoredPosition": [-480, 100], "sizeDelta": [120, 120]}, "components": [{"type": "Image", "raycastTarget": false}]},
          {"name": "Properties", "transform": {"type": "RectTransform", "anchoredPosition": [250, 100], "sizeDelta": [500, 200]}},
          {"name": "Notice", "active": false, "transform": {"type": "RectTransform", "anchoredPosition": [0, -150], "sizeDelta": [600, 90]},
           "children": [{"name": "Text", "transform": {"type": "RectTransform", "sizeDelta": [600, 90]}, "components": [{"type": "Text", "raycastTarget": false}]}]},
          {"name": "Fitted", "active": false, "transform": {"type": "RectTransform", "anchoredPosition": [-450, -150], "sizeDelta": [150, 90]}},
          {"name": "Equip", "transform": {"type": "RectTransform", "anchoredPosition": [-150, -150], "sizeDelta": [250, 90]},
           "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": "Inside/Info", "component": "VehicleItemSelectorInfo"}, "method": "OnEquipClick"}]}]},
          {"name": "Unequip", "transform": {"type": "RectTransform", "anchoredPosition": [-150, -150], "sizeDelta": [250, 90]},
           "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": "Inside/Info", "component": "VehicleItemSelectorInfo"}, "method": "OnUnequipClick"}]}]},
          {"name": "Upgrade", "active": false, "transform": {"type": "RectTransform", "anchoredPosition": [400, -150], "sizeDelta": [200, 90]},
           "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": "Inside/Info", "component": "VehicleItemSelectorInfo"}, "method": "OnUpgradeClick"}]}]}
        ]}
     ]}
  ]
})";

// Adds the popup to the shop screen of the base class. A test usually opens the screen, picks a
// tab, holds a slot button, and then works the popup through Icon and Card. What was fitted is
// checked against the saved text, the popup and the screen behind it.
class SelectorTest : public ShopScreenTest {
 protected:
  void SetUp() override {
    ShopScreenTest::SetUp();
    // The counts outlive a test, and one test expects exactly one tap.
    Haptics::ResetCounts();
    auto* icon = dynamic_cast<GameObject*>(
        AssetStore::Current().LoadFromText("templates/SelectorIcon", kIconTemplate, "SelectorIcon.json"));
    // The cast gives null both when the text fails to load and when it yields something other than
    // a GameObject.
    ASSERT_NE(icon, nullptr);
    // Loaded under the popup's own resource path, so that opening a popup finds this small
    // template.
    auto* popup = dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText(
        VehicleItemSelectorCanvas::kResourcePath, kPopupTemplate, "VehicleItemSelectorCanvas.json"));
    ASSERT_NE(popup, nullptr);
    // Joins one template to the other, so this has to come after both have loaded. Each icon in
    // the row is made from it.
    popup->GetComponent<VehicleItemSelectorCanvas>()->itemTemplate = icon->GetComponent<VehicleItemSelectorItem>();
  }

  // The screen after its first frame, each slot button with a long press and its fill cue as the
  // shipped screen has them.
  void Open() {
    // The slot buttons must exist before the loop below can give them their long press.
    MakeScreen();
    ASSERT_NE(shop, nullptr);
    for (VehicleSlotItem* slot : shop->GetComponentsInChildren<VehicleSlotItem>()) {
      auto* press = slot->gameObject().AddComponent<VehicleSlotLongPress>();
      RectTransform* cue = RectTransform::Create("Hold", &slot->transform());
      // The cue starts hidden, so a test that sees it knows the press itself brought it up.
      cue->gameObject().SetActive(false);
      press->fillImage = cue->gameObject().AddComponent<Image>();
      // The cue lies over the button and must not take the touch meant for it.
      press->fillImage->raycastTarget = false;
    }
    Settle();
  }
  // Goes straight to the plain tap of HudTest. Use it where the next action has to come while the
  // popup is still closing; tests that use Tap expect the closing to be over when it returns.
  void QuickTap(Component* c) { HudTest::Tap(c); }
  // A finger held on the slot button for `seconds`, then lifted where it was.
  void Hold(VehicleSlotItem* slot, float seconds, int finger = 1) {
    ASSERT_NE(slot, nullptr);
    // Worked out once, before the press, so the finger lifts at the same point even if a popup now
    // covers the button.
    Vector2 at = Middle(slot);
    Input::InjectPointer(finger, TouchPhase::Began, at);
    StepSeconds(seconds);
    Input::InjectPointer(finger, TouchPhase::Ended, at);
    // The release is only queued by InjectPointer; this frame delivers it.
    Step();
  }
  void LongPress(VehicleSlotType t) {
    // 0.6 s is past the hold time, while the 0.3 s of the short-tap test is not.
    Hold(Slot(t), 0.6f);
    Settle();
  }
  VehicleSlotLongPress* Press(VehicleSlotType t) { return Slot(t)->GetComponent<VehicleSlotLongPress>(); }
  static std::vector<VehicleItemSelectorCanvas*> Popups() { return FindObjectsOfType<VehicleItemSelectorCanvas>(); }
  VehicleItemSelectorCanvas* Popup() {
    std::vector<VehicleItemSelectorCanvas*> open = Popups();
    // Anything other than one popup fails the test, but the first is still returned if there are
    // several. With none the result is null.
    if (open.size() != 1) ADD_FAILURE() << open.size() << " popups open";
    return open.empty() ? nullptr : open.front();
  }
  // Needs an open popup, since the result of Popup() is used unchecked. The same holds for Icon
  // and IconTitles.
  VehicleItemSelectorInfo* Card() { return Popup()->selectorInfo.get(); }
  Button* CloseButton(VehicleItemSelectorCanvas* popup) {
    // Looked up by name under the panel, so the name must match the template.
    return popup->insideBgr->Find("Close")->gameObject().GetComponent<Button>();
  }
  VehicleItemSelectorItem* Icon(const std::string& title) {
    // Matches the title of the item and not the object's name. Empty references are skipped, and a
    // missing title fails the test and gives null.
    for (const Ref<VehicleItemSelectorItem>& i : Popup()->items())
      if (i && i->defRef->title == title) return i.get();
    ADD_FAILURE() << "no icon " << title;
    return nullptr;
  }
  std::vector<std::string> IconTitles() {
    std::vector<std::string> out;
    for (const Ref<VehicleItemSelectorItem>& i : Popup()->items()) out.push_back(i->defRef->title);
    return out;
  }
  // What the card shows: F(itted, the slot's own item), E(quip), U(nequip), "-" with the notice's text.
  std::string CardButtons() {
    VehicleItemSelectorInfo* card = Card();
    // Asked first, because the buttons keep their own active flags while the card around them is
    // hidden.
    if (!card->gameObject().activeSelf()) return "no card";
    std::string out;
    if (card->equippedMark->activeSelf()) out += 'F';
    if (card->equipButton->gameObject().activeSelf()) out += 'E';
    if (card->unequipButton->gameObject().activeSelf()) out += 'U';
    // An item that can't be fitted gives only a dash and the reason, such as "-Fitted in another
    // slot"; a fitted item that may be removed gives "FU".
    if (!card->NoticeText().empty()) out += "-" + card->NoticeText();
    return out;
  }
  static VehicleItemDefinitionBase* Item(const std::string& name) {
    // Gives the same object the screen and the popup hold, so setting it as owned here is seen by
    // them, and the tests can compare pointers.
    return Resources::Load<VehicleItemDefinitionBase>("items/" + name);
  }
  void ExpectNoErrors() {
    // Reads the whole log of the test so far, so call it last.
    for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
  }
};

// The saved text is compared letter for letter, so the order of slots and fields counts. In these
// strings 6 is Top, 7 is Skill1 and 8 is Skill2.
constexpr const char* kGunOnly = R"({"slots":[{"slotType":6,"itemName":"Gun"}]})";

// ---- the long press ----------------------------------------------------------------------------------

TEST_F(SelectorTest, AShortTapSelectsTheSlotAsBeforeAndOnlyAHeldPressOpensThePopup) {
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  // The tab opens on Skill1, so the tap on Skill2 below makes a visible change.
  ASSERT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Skill1);

  // Shorter than the hold: a tap, which chooses the slot and opens nothing.
  Hold(Slot(VehicleSlotType::Skill2), 0.3f);
  Settle();
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Skill2);
  EXPECT_FALSE(Press(VehicleSlotType::Skill2)->fillImage->gameObject().activeSelf()) << "the cue goes with the finger";

  // Held: the cue fills while the finger stays, then the popup opens for the slot it was held on, and
  // the screen behind chooses that slot too.
  Vector2 at = Middle(Slot(VehicleSlotType::Skill1));
  // From here the finger stays down and the checks fall at 0.05, 0.3, 0.4 and 0.6 s.
  Input::InjectPointer(1, TouchPhase::Began, at);
  StepSeconds(0.05f);
  Image* cue = Press(VehicleSlotType::Skill1)->fillImage.get();
  EXPECT_FALSE(cue->gameObject().activeSelf()) << "no cue flashes on a quick tap";
  StepSeconds(0.25f);
  ASSERT_TRUE(cue->gameObject().activeSelf());
  // Only a wide range is asked for, since the exact fill depends on the delay before the cue
  // appears.
  const float halfway = cue->fillAmount;
  EXPECT_GT(halfway, 0.2f);
  EXPECT_LT(halfway, 0.8f);
  EXPECT_TRUE(Popups().empty());
  StepSeconds(0.1f);
  EXPECT_GT(cue->fillAmount, halfway);
  StepSeconds(0.2f);
  EXPECT_FALSE(cue->gameObject().activeSelf());
  // The popup is there while the finger is still down: the hold opens it, not the release.
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(Haptics::count(HapticKind::LightTap), 1);
  // The backdrop now covers the button, so the release arrives over something other than what was
  // pressed.
  Input::InjectPointer(1, TouchPhase::Ended, at);
  Step();
  Settle();
  VehicleItemSelectorCanvas* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->closing()) << "lifting the finger over the popup's backdrop closes nothing";
  EXPECT_EQ(popup->gameObject().name(), "VehicleItemSelectorCanvas");
  EXPECT_EQ(popup->slotType, VehicleSlotType::Skill1);
  EXPECT_EQ(popup->titleText->text(), "SKILL 1");
  EXPECT_EQ(IconTitles(), (std::vector<std::string>{"Flare", "Smoke"}));
  // After settling, the popup has finished growing to its full size.
  EXPECT_EQ(popup->insideBgr->localScale(), Vector3::one());
  EXPECT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Skill1);

  // A tap beside the panel closes it and reaches nothing behind the backdrop.
  Tap(Slot(VehicleSlotType::Skill2));
  EXPECT_TRUE(Popups().empty());
  // Had the tap gone through, the slot would now be Skill2.
  EXPECT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Skill1);
  ExpectNoErrors();
}

TEST_F(SelectorTest, APressThatSlidesOffTheButtonOpensNothing) {
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  Vector2 at = Middle(Slot(VehicleSlotType::Skill1));
  Input::InjectPointer(1, TouchPhase::Began, at);
  StepSeconds(0.2f);
  // The finger leaves the button at 0.2 s but stays down for another 0.6 s, longer than a hold
  // needs. It is the slide that calls the press off, not a lack of time.
  Input::InjectPointer(1, TouchPhase::Moved, at + Vector2{0.f, 400.f});
  StepSeconds(0.6f);
  Input::InjectPointer(1, TouchPhase::Ended, at + Vector2{0.f, 400.f});
  Step();
  EXPECT_TRUE(Popups().empty());
  EXPECT_FALSE(Press(VehicleSlotType::Skill1)->fillImage->gameObject().activeSelf());
}

TEST_F(SelectorTest, TwoFingersHeldOnTwoSlotsOpenOnePopupAndTheScreenFollowsIt) {
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  Input::InjectPointer(1, TouchPhase::Began, Middle(Slot(VehicleSlotType::Skill2)));
  // Both presses start in the same frame and so come due together. The test doesn't say which
  // wins, only that one popup opens and the screen agrees with it.
  Input::InjectPointer(2, TouchPhase::Began, Middle(Slot(VehicleSlotType::Skill1)));
  StepSeconds(0.6f);
  Input::InjectPointer(1, TouchPhase::Ended, Middle(Slot(VehicleSlotType::Skill2)));
  Input::InjectPointer(2, TouchPhase::Ended, Middle(Slot(VehicleSlotType::Skill1)));
  Step();
  Settle();
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(shop->currentVehicleSlotType, Popup()->slotType) << "the screen shows the slot the popup fits";
}

// The long press counts in every frame a finger stays down, and the popup sits open over the screen for
// as long as the player looks at it: neither may allocate once warm.
TEST_F(SelectorTest, HeldAndOpenFramesAllocateNothing) {
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  Vector2 at = Middle(Slot(VehicleSlotType::Skill2));
  Input::InjectPointer(1, TouchPhase::Began, at);
  StepSeconds(0.15f);  // the cue is up
  uint64_t held = 0;
  {
    ::ih::testing::AllocationScope scope;
    // Covers 0.15 to 0.45 s of the press. Showing the cue may allocate, so it is left outside, and
    // so is the opening of the popup.
    StepSeconds(0.3f);
    held = scope.count();
  }
  // A count of zero would mean little if the press had been lost along the way.
  ASSERT_TRUE(Press(VehicleSlotType::Skill2)->held());
  StepSeconds(0.2f);
  Input::InjectPointer(1, TouchPhase::Ended, at);
  Step();
  // Lets the popup finish opening, so the second count sees only frames in which it sits still.
  Settle();
  ASSERT_EQ(Popups().size(), 1u);
  uint64_t open = 0;
  {
    ::ih::testing::AllocationScope scope;
    StepSeconds(1.f);
    open = scope.count();
  }
  // Compared after both scopes have closed, so the checks and the popup lookup are not counted
  // themselves.
  EXPECT_EQ(held, 0u);
  EXPECT_EQ(open, 0u);
}

// ---- the card ----------------------------------------------------------------------------------------

// What the card offers for the slot's own item: a slot that came with an item never offers to empty it.
TEST_F(SelectorTest, ASlotWithADefaultItemNeverOffersUnequip) {
  CurrentGame::set_money(1000);
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  // Owned without a purchase, so the card can offer it and the money plays no part.
  Item("Cannon")->set_Owned(true);
  LongPress(VehicleSlotType::Top);
  EXPECT_EQ(Card()->defRef.get(), Item("Gun")) << "opens on the slot's item";
  // The F stands alone: the Gun is fitted, and there is no U because Top came with an item.
  EXPECT_EQ(CardButtons(), "F");
  EXPECT_TRUE(Icon("Gun")->equipped());
  EXPECT_TRUE(Icon("Gun")->selected());
  EXPECT_FALSE(Card()->upgradeButton->gameObject().activeSelf()) << "left as the template has it";

  Tap(Icon("Cannon"));
  EXPECT_EQ(CardButtons(), "E");
  Tap(Card()->equipButton.get());
  // The Cannon takes the Gun's entry over; no second one is added for the same slot.
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Cannon"}]})");
  LongPress(VehicleSlotType::Top);
  EXPECT_EQ(Card()->defRef.get(), Item("Cannon"));
  EXPECT_EQ(CardButtons(), "F") << "whatever item the slot holds";

  // Against it, a slot without one offers to empty it.
  Tap(CloseButton(Popup()));
  Item("Flare")->set_Owned(true);
  TapTab(CustomVehicleCategoryType::Utility);
  LongPress(VehicleSlotType::Skill1);
  Tap(Icon("Flare"));
  Tap(Card()->equipButton.get());
  LongPress(VehicleSlotType::Skill1);
  // Skill1 came empty, so emptying it again is allowed and the card shows both F and U.
  EXPECT_EQ(CardButtons(), "FU");
}

// What the counter would not fit on this body the popup does not fit either; the card says why.
TEST_F(SelectorTest, WhatTheCounterWouldNotFitIsShownFadedWithTheReason) {
  // 3 is 0-based and means level 4, one short of the level 5 that the Laser asks for.
  CurrentGame::set_unlockedLevel(3);
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  Item("Flare")->set_Owned(true);
  Item("Smoke")->set_Owned(true);
  // Flare goes into Skill1 first, so that it is already taken when Skill2 is tried below.
  LongPress(VehicleSlotType::Skill1);
  Tap(Icon("Flare"));
  Tap(Card()->equipButton.get());
  TapTab(CustomVehicleCategoryType::Equipment);

  struct Case {
    VehicleSlotType slot;
    const char* item;
    // The expected card, written the way CardButtons gives it.
    std::string card;
  } cases[] = {
      {VehicleSlotType::Top, "Cannon", "-Buy it in the shop first"},
      {VehicleSlotType::Top, "Laser", "-Will Unlocked\nAt Level 5"},
      {VehicleSlotType::Skill2, "Flare", "-Fitted in another slot"},
      {VehicleSlotType::Skill2, "Smoke", "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The first two cases use the Equipment tab chosen above; the Skill2 button is on the other
    // one.
    if (c.slot == VehicleSlotType::Skill2) TapTab(CustomVehicleCategoryType::Utility);
    LongPress(c.slot);
    ASSERT_EQ(Popups().size(), 1u);
    VehicleItemSelectorItem* icon = Icon(c.item);
    Tap(icon);
    EXPECT_EQ(Card()->defRef.get(), Item(c.item)) << "a faded icon still shows its card";
    EXPECT_EQ(CardButtons(), c.card);
    // Only Smoke can be fitted, and the fading and the lock mark must agree with that.
    const bool fits = c.card == "E";
    EXPECT_EQ(icon->available(), fits);
    EXPECT_FLOAT_EQ(icon->GetComponent<CanvasGroup>()->alpha, fits ? 1.f : VehicleItemSelectorItem::kUnavailableAlpha);
    EXPECT_EQ(icon->lockMark->activeSelf(), !fits);
    // Closed without fitting, so no case leaves anything behind for the next.
    Tap(CloseButton(Popup()));
  }
  // Only the Flare fitted during the preparation was added; looking at the four cards saved
  // nothing.
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"},{"slotType":7,"itemName":"Flare"}]})");
}

// ---- equipping -----------------------------------------------------------------------------------------

TEST_F(SelectorTest, EquipAndUnequipAreSavedAndTheScreenShowsThemOnceThePopupHasGone) {
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  Item("Flare")->set_Owned(true);
  // Three units, so the slot button has a count to show once Flare is fitted.
  Item("Flare")->set_OwnedCount(3);
  LongPress(VehicleSlotType::Skill1);
  // An empty slot has no item to open on, so the popup shows its message in place of the card.
  EXPECT_EQ(CardButtons(), "no card");
  EXPECT_TRUE(Popup()->noItemSelected->activeSelf());
  EXPECT_EQ(Popup()->noItemText->text(), VehicleItemSelectorCanvas::kEmptySlotText);

  Tap(Icon("Flare"));
  EXPECT_EQ(CardButtons(), "E");
  EXPECT_FALSE(Popup()->noItemSelected->activeSelf());
  EXPECT_EQ(Card()->titleText->text(), "Flare");
  EXPECT_EQ(Card()->levelText->text(), "LEVEL 1");
  Tap(Card()->equipButton.get());
  // Equip closes the popup by itself; no close button is pressed.
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"},{"slotType":7,"itemName":"Flare"}]})");
  // The screen, built again from the store: the slot button, the counter and the list.
  VehicleSlotItem* skill1 = Slot(VehicleSlotType::Skill1);
  // The slot button stays the same object when the screen is refreshed, which is why skill1 is
  // used again after the unequip.
  EXPECT_FALSE(skill1->addIcon->activeSelf());
  EXPECT_EQ(skill1->itemImage->sprite.get(), Item("Flare")->icon.get());
  EXPECT_EQ(skill1->countText->text(), "3");
  EXPECT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Skill1);
  EXPECT_EQ(panel->defRef.get(), Item("Flare"));
  EXPECT_TRUE(panel->isVisible);
  EXPECT_TRUE(panel->unequipButton->gameObject().activeSelf());
  EXPECT_FALSE(panel->equipButton->gameObject().activeSelf());
  EXPECT_EQ(Entry("Flare")->statusText->text(), "EQUIPPED");

  LongPress(VehicleSlotType::Skill1);
  EXPECT_EQ(Card()->defRef.get(), Item("Flare"));
  EXPECT_TRUE(Icon("Flare")->equipped());
  Tap(Card()->unequipButton.get());
  EXPECT_TRUE(Popups().empty());
  // Emptying a slot removes its entry; no entry with an empty name stays behind.
  EXPECT_EQ(Saved("Rover"), kGunOnly);
  EXPECT_TRUE(skill1->addIcon->activeSelf());
  EXPECT_FALSE(skill1->itemImage->gameObject().activeSelf());
  // Flare heads the list of Flare and Smoke, so the counter offers it again although the slot is
  // now empty.
  EXPECT_EQ(panel->defRef.get(), Item("Flare")) << "an empty slot's counter shows its first item";
  EXPECT_TRUE(panel->equipButton->gameObject().activeSelf());
  EXPECT_EQ(Entry("Flare")->statusText->text(), "OWNED");
  EXPECT_EQ(Item("Flare")->OwnedCount(), 3) << "still owned, units and all";
  ExpectNoErrors();
}

// The counter previews the item it shows on the body without saving it. The popup saves the loadout when
// it fits a slot, and must not save a preview of another slot along with it (a long press chooses its
// own slot, whose preview the fitting replaces; another opener need not).
TEST_F(SelectorTest, FittingFromThePopupDoesNotSaveTheCountersPreview) {
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  Tap(Entry("Cannon"));
  // Makes sure a preview is really pending: the vehicle in memory has the Cannon while the saved
  // one still has the Gun.
  ASSERT_EQ(shop->selectedVehicle->vehicleData.slots.at(0).itemName, "Cannon") << "previewed, not bought";
  Item("Smoke")->set_Owned(true);
  // Opened directly and not by a long press, so the screen stays on Top and the preview of the
  // Cannon stays in place.
  ASSERT_NE(VehicleItemSelectorCanvas::show(shop, VehicleSlotType::Skill2, nullptr), nullptr);
  Settle();
  Tap(Icon("Smoke"));
  Tap(Card()->equipButton.get());
  EXPECT_TRUE(Popups().empty());
  // Top still says Gun and only Smoke is new. Saving the vehicle as it stood in memory would have
  // given the Cannon away unpaid.
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"},{"slotType":8,"itemName":"Smoke"}]})");
}

TEST_F(SelectorTest, EquipPressedTwiceQuicklyClosesOnceAndCallsBackOnce) {
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  Item("Flare")->set_Owned(true);
  // Goes up by 1 for an accepted callback and by 100 for the refused one, so the total tells which
  // of them ran.
  int calls = 0;
  VehicleItemSelectorCanvas* popup =
      VehicleItemSelectorCanvas::show(shop, VehicleSlotType::Skill1, [&calls] { ++calls; });
  ASSERT_NE(popup, nullptr);
  // While a popup is open a second request returns that same one, still for its first slot, and
  // drops the new callback.
  EXPECT_EQ(VehicleItemSelectorCanvas::show(shop, VehicleSlotType::Skill2, [&calls] { calls += 100; }), popup)
      << "one popup at a time";
  Settle();
  Tap(Icon("Flare"));
  // Unequip takes Equip's place once the item is in: the second tap lands on it.
  QuickTap(Card()->equipButton.get());
  // Both are needed for the second tap to mean anything: the popup is on its way out, and Unequip
  // is active under the finger.
  ASSERT_TRUE(popup->closing());
  ASSERT_TRUE(Card()->unequipButton->gameObject().activeSelf());
  // Aimed at the hidden Equip button, whose place Unequip has taken. If a closing popup still took
  // orders, this would remove Flare again.
  QuickTap(Card()->equipButton.get());
  Settle();
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"},{"slotType":7,"itemName":"Flare"}]})");
  int fitted = 0;
  // Adds 1 for each log message that contains the text, so being fitted twice would show as 2.
  for (const LogEntry& e : log_->entries()) fitted += e.message.find("fitted with Flare") != std::string::npos;
  EXPECT_EQ(fitted, 1);

  // Opened again while the last one is still shrinking away: a new one, and each calls back once.
  popup = VehicleItemSelectorCanvas::show(shop, VehicleSlotType::Skill1, [&calls] { ++calls; });
  Settle();
  // Unequip closes the popup as Equip does, and brings the second callback.
  Tap(Card()->unequipButton.get());
  ASSERT_TRUE(Popups().empty());
  EXPECT_EQ(calls, 2);
  // Closed with a quick tap, this one is still shrinking when the next is asked for. A closing
  // popup doesn't count as open, so a new object is made.
  VehicleItemSelectorCanvas* closingOne = VehicleItemSelectorCanvas::show(shop, VehicleSlotType::Skill1, [&calls] { ++calls; });
  Settle();
  QuickTap(CloseButton(closingOne));
  VehicleItemSelectorCanvas* next = VehicleItemSelectorCanvas::show(shop, VehicleSlotType::Skill1, [&calls] { ++calls; });
  EXPECT_NE(next, closingOne);
  Settle();
  // The third call comes from the popup that closed; the one still open hasn't called back yet, or
  // this would be 4.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Popups().size(), 1u);
}

// The long press also chooses its slot, so the screen is still building that slot's list when an Equip
// pressed at once closes the popup; the screen ends up built once, from the saved loadout.
TEST_F(SelectorTest, ThePopupClosedWhileTheScreensListIsStillBuilding) {
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  Item("Flare")->set_Owned(true);
  TapTab(CustomVehicleCategoryType::Utility);
  // Moves the screen off Skill1, so that the long press below really changes the slot and starts a
  // new list.
  Tap(Slot(VehicleSlotType::Skill2));
  // Just long enough to open the popup, with no settling afterwards, so the list is still under
  // way.
  Hold(Slot(VehicleSlotType::Skill1), 0.55f);
  ASSERT_EQ(Popups().size(), 1u);
  QuickTap(Icon("Flare"));
  QuickTap(Card()->equipButton.get());
  bool buildingAtClose = false;
  // Stops when the popup has gone, or after 60 frames. The flag keeps its value from just before
  // the last Step, the frame in which the popup disappeared.
  for (int i = 0; i < 60 && !Popups().empty(); ++i) {
    buildingAtClose = shop->listBuilding();
    Step();
  }
  ASSERT_TRUE(Popups().empty());
  // Guards the set-up: if the list had finished in time, the checks below would pass without
  // testing anything.
  EXPECT_TRUE(buildingAtClose) << "the case this test is about did not come up";
  Settle();
  EXPECT_FALSE(shop->listBuilding());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Flare", "Smoke"}));
  // Counts the objects themselves, so an entry left by the stopped build would show here even if
  // Titles missed it.
  EXPECT_EQ(shop->itemSelectorContents->childCount(), 2) << "the entries of the build that was stopped are gone";
  EXPECT_EQ(panel->defRef.get(), Item("Flare"));
  EXPECT_TRUE(panel->unequipButton->gameObject().activeSelf());
  EXPECT_EQ(Slot(VehicleSlotType::Skill1)->itemImage->sprite.get(), Item("Flare")->icon.get());
  ExpectNoErrors();
}

// A slot the body does not have, or one nothing is sold for: the popup opens empty, fits nothing, and
// closes as any other.
struct EmptyCase {
  // The vehicle to choose, the slot to hold, and the tab on which that slot's button is found.
  const char* body;
  VehicleSlotType slot;
  CustomVehicleCategoryType tab;
};
class SelectorEmptyTest : public SelectorTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(SelectorEmptyTest, ASlotWithNothingToFitOpensEmptyAndChangesNothing) {
  const EmptyCase& c = GetParam();
  // Written before the screen is made, so the Hauler counts as owned when the screen first reads
  // the store.
  Prefs::SetInt("Hauler Hauler_Owned", 1);
  Open();
  Tap(Entry(c.body));
  TapTab(c.tab);
  const std::string before = Saved(c.body);
  // The comparison at the end needs a saved loadout; two empty strings would match without proving
  // anything.
  ASSERT_FALSE(before.empty());
  LongPress(c.slot);
  VehicleItemSelectorCanvas* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->slotType, c.slot);
  EXPECT_TRUE(popup->items().empty());
  EXPECT_EQ(CardButtons(), "no card");
  EXPECT_TRUE(popup->noItemSelected->activeSelf());
  EXPECT_EQ(popup->noItemText->text(), VehicleItemSelectorCanvas::kNothingFitsText);
  // Flare is sold for the skill slots, yet the Hauler has no Skill2 and the Rover's Rear takes
  // nothing, so both cases refuse it.
  EXPECT_FALSE(popup->Equip(Item("Flare"))) << "not even when asked directly";
  // A null item is refused in the same way and must not crash.
  EXPECT_FALSE(popup->Equip(nullptr));
  Tap(CloseButton(popup));
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(Saved(c.body), before);
  ExpectNoErrors();
}

// The two ways to have nothing to fit: a body without the slot, and a slot whose list is empty.
INSTANTIATE_TEST_SUITE_P(Slots, SelectorEmptyTest,
                         ::testing::Values(EmptyCase{"Hauler", VehicleSlotType::Skill2, CustomVehicleCategoryType::Utility},
                                           EmptyCase{"Rover", VehicleSlotType::Rear, CustomVehicleCategoryType::Equipment}));

}  // namespace
}  // namespace ih
