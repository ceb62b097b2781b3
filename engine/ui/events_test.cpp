/*
 * Drives pointer input through a small UI scene and checks who receives which event, and in what
 * order. The scene helpers inject a pointer phase and run a frame, the UI system raycasts and
 * dispatches, and Recorder components keep a text log that is compared whole, so a missing, extra
 * or misplaced event fails the test. Logs build up during a test and are cleared where a fresh
 * start is wanted. Pointer 0 is the mouse, which goes on hovering after a release; other ids are
 * fingers, which count as over something only while they touch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/testing/AllocCounter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/testing/Recorder.h"
#include "engine/ui/testing/UiScene.h"

namespace ih {
namespace {

using testing::Recorder;
using testing::UiScene;

// Two overlapping boxes on one canvas: "back" first, "front" later, so front is on top where they
// overlap (x 950..1050 around the centre).
class PointerTest : public UiScene {
 protected:
  Recorder* Target(const char* name, Component* parent, Vector2 pos, Vector2 size) {
    return ImageBox(name, parent, pos, size)->gameObject().AddComponent<Recorder>();
  }

  Canvas* canvas = MakeCanvas();
  Recorder* back = Target("Back", canvas, {-50, 0}, {200, 200});
  Recorder* front = Target("Front", canvas, {50, 0}, {200, 200});
  // The screen centre, in screen pixels, while the boxes are placed relative to it. Back is
  // centred on x 910 and spans 810 to 1010, front is centred on 1010 and spans 910 to 1110. So x
  // 960 is inside both and x 880 is inside back alone.
  const Vector2 overlap{960, 540};
};

TEST_F(PointerTest, PressDragAndReleaseGoToTheTopMostTarget) {
  Down(0, overlap);
  Move(0, overlap + Vector2{4, 0});  // under the drag threshold
  EXPECT_EQ(front->Joined(), "down 0");
  // Crossing the threshold sends both begin and the first drag in the same move, which is why two
  // moves give one begin and two drags.
  Move(0, overlap + Vector2{30, 0});
  Move(0, overlap + Vector2{40, 5});
  // The delta is measured from the previous move, not from the press: 40 - 30 = 10 and 5 - 0 = 5.
  EXPECT_EQ(front->lastDelta, (Vector2{10, 5}));
  Up(0, overlap + Vector2{40, 5});
  // The release at x 1000 is still over front, so the drag does not cost it the click. The end of
  // the drag comes after up and click.
  EXPECT_EQ(front->Joined(), "down 0, begin 0, drag 0, drag 0, up 0, click 0, end 0");
  EXPECT_TRUE(back->events.empty()) << back->Joined();

  Tap(0, {880, 540});  // only the back box is there
  EXPECT_EQ(back->Joined(), "down 0, up 0, click 0");
}

TEST_F(PointerTest, WhatDoesNotTakeRaycastsLetsThePointerThrough) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // The lambdas capture by reference, so they read front when they run and work on the box rebuilt
  // for their own case.
  const Case cases[] = {
      {"graphic not a raycast target", [&] { front->GetComponent<Image>()->raycastTarget = false; }},
      {"graphic disabled", [&] { front->GetComponent<Image>()->set_enabled(false); }},
      {"object inactive", [&] { front->gameObject().SetActive(false); }},
      {"group not blocking", [&] { front->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
      {"group above not blocking", [&] {
         // The holder is only 10 by 10, but a group acts on its whole subtree whatever its size.
         // Passing true keeps front where it was on screen.
         front->transform().SetParent(Box("Holder", canvas, {0, 0}, {10, 10}), true);
         front->transform().parent()->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
       }},
      {"front on a canvas sorted below", [&] {
         // Order -1 puts front's new canvas beneath the first one, so back is now the top-most
         // target although front is still hit.
         Canvas* low = MakeCanvas("Low", -1);
         front->transform().SetParent(&low->transform(), true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the change, since the change may move the object to another parent or
    // deactivate it.
    GameObject* saved = &front->gameObject();
    c.change();
    Tap(1, overlap);
    EXPECT_EQ(back->Joined(), "down 1, up 1, click 1");
    EXPECT_TRUE(front->events.empty()) << front->Joined();
    back->events.clear();
    DestroyImmediate(saved);
    // Created last under the canvas, the new box is drawn over back again, as the next case
    // expects.
    front = Target("Front", canvas, {50, 0}, {200, 200});
  }
}

TEST_F(PointerTest, AGroupIgnoringItsParentsBlocksAgain) {
  RectTransform* holder = Box("Holder", canvas, {0, 0}, {10, 10});
  holder->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  front->transform().SetParent(holder, true);
  // Without ignoreParentGroups the holder's false would carry down and the tap would reach back
  // instead.
  front->gameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
  Tap(0, overlap);
  EXPECT_EQ(front->Joined(), "down 0, up 0, click 0");
  EXPECT_TRUE(back->events.empty());
}

TEST_F(PointerTest, HigherSortingOrderWinsWhateverTheCreationOrder) {
  Canvas* top = MakeCanvas("Top", 5);
  Canvas* mid = MakeCanvas("Mid", 1);
  Recorder* a = Target("OnTop", top, {0, 0}, {50, 50});
  Recorder* b = Target("OnMid", mid, {0, 0}, {50, 50});
  Tap(0, overlap);
  // Three events are one tap: down, up and click.
  EXPECT_EQ(a->events.size(), 3u);
  EXPECT_TRUE(b->events.empty());
  EXPECT_TRUE(front->events.empty());

  // A nested canvas sorts on its own only when it says so.
  Canvas* nested = Box("Nested", mid, {0, 0}, {100, 100})->gameObject().AddComponent<Canvas>();
  // Order 9 would beat Top's 5, but it has no effect until overrideSorting is set, so the next tap
  // still goes to Top and brings its count to 6.
  nested->sortingOrder = 9;
  Recorder* c = Target("InNested", nested, {0, 0}, {50, 50});
  Tap(0, overlap);
  EXPECT_EQ(a->events.size(), 6u);
  nested->overrideSorting = true;
  Tap(0, overlap);
  // The log holds a single tap, which also shows that the tap before the override did not reach
  // this box.
  EXPECT_EQ(c->Joined(), "down 0, up 0, click 0");
}

TEST_F(PointerTest, TheFirstObjectUpTheHierarchyWithAHandlerGetsTheEvent) {
  // A picture inside the front box, with no handler of its own.
  Image* icon = ImageBox("Icon", front, {0, 0}, {40, 40});
  const Vector2 onIt{1010, 540};
  Tap(0, onIt);
  EXPECT_EQ(front->Joined(), "down 0, up 0, click 0");
  front->events.clear();

  // A disabled handler does not count: the search goes on upwards.
  Recorder* onIcon = icon->gameObject().AddComponent<Recorder>();
  // The icon's image is still the raycast hit; only the search for a handler skips the disabled
  // component and moves on to the parent.
  onIcon->set_enabled(false);
  Tap(0, onIt);
  EXPECT_EQ(front->Joined(), "down 0, up 0, click 0");
  onIcon->set_enabled(true);
  front->events.clear();
  Tap(0, onIt);
  EXPECT_EQ(onIcon->Joined(), "down 0, up 0, click 0");
  EXPECT_TRUE(front->events.empty());
}

TEST_F(PointerTest, AClickNeedsTheReleaseOverThePressedObject) {
  Down(0, overlap);
  Move(0, {1200, 900});  // off both boxes; front has a drag handler, so this drags
  Up(0, {1200, 900});
  // A drag goes on outside the box that began it, and up and end still go to the pressed object.
  // Only the click is missing.
  EXPECT_EQ(front->Joined(), "down 0, begin 0, drag 0, up 0, end 0");

  front->events.clear();
  Down(0, overlap);
  // The pointer jumps 80 pixels with no move in between. A release does not start a drag, so
  // neither begin nor end appears.
  Up(0, {880, 540});  // over the back box
  EXPECT_EQ(front->Joined(), "down 0, up 0");
  EXPECT_TRUE(back->events.empty()) << back->Joined();

  // Leaving and coming back before the release still clicks.
  front->events.clear();
  Down(0, overlap);
  Move(0, {1200, 900});
  Move(0, overlap);
  Up(0, overlap);
  EXPECT_EQ(front->Joined(), "down 0, begin 0, drag 0, drag 0, up 0, click 0, end 0");
}

TEST_F(PointerTest, DraggingAParentCancelsTheClickOfTheButtonPressed) {
  // A list that scrolls by dragging, with a button in it that only clicks.
  Recorder* list = Target("List", canvas, {0, 300}, {600, 300});
  // The button handles the press itself, so the list gets no down. It has no drag handler, so a
  // drag goes up the hierarchy to the list.
  Button* item = ButtonBox("Item", list, {0, 0}, {200, 80});
  int clicks = 0;
  item->onClick.AddListener([&] { ++clicks; });
  Down(0, {960, 840});
  EXPECT_TRUE(item->IsPressed());
  Move(0, {960, 870});
  EXPECT_FALSE(item->IsPressed());  // the press was handed back when the drag began
  // Back at the exact point of the press, so the missing click comes from the cancelled press and
  // not from where the finger was lifted.
  Up(0, {960, 840});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(list->Joined(), "begin 0, drag 0, end 0");

  Tap(0, {960, 840});
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, TwoFingersDriveTwoControlsAtOnce) {
  Recorder* stick = Target("Stick", canvas, {-700, -300}, {300, 300});
  Button* fire = ButtonBox("Fire", canvas, {700, -300}, {200, 200});
  int shots = 0;
  fire->onClick.AddListener([&] { ++shots; });

  // Both fingers land in the same frame.
  Input::BeginFrame();
  // Injected directly because Down runs a frame for each call, and both presses have to be
  // processed in one.
  Input::InjectPointer(1, TouchPhase::Began, {260, 240});
  Input::InjectPointer(2, TouchPhase::Began, {1660, 240});
  Frame();
  EXPECT_TRUE(fire->IsPressed());
  Move(1, {300, 240});
  Move(1, {340, 260});
  // The second finger lifts while the first is still dragging. Each pointer has its own press and
  // drag state, so the click on fire does not disturb the stick.
  Up(2, {1660, 240});
  EXPECT_EQ(shots, 1);
  Move(1, {360, 260});
  Up(1, {360, 260});
  // The move of 40 pixels gives begin and drag, and the next two give a drag each. The release at
  // x 360 is inside the stick, which spans 110 to 410, so it clicks too.
  EXPECT_EQ(stick->Joined(), "down 1, begin 1, drag 1, drag 1, drag 1, up 1, click 1, end 1");
  EXPECT_EQ(stick->lastPosition, (Vector2{360, 260}));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(PointerTest, EventsArriveWhenPausedAndWithoutAnEventSystemObject) {
  // Pointer input is processed whatever the time scale, so a scale of zero must not hold events
  // back.
  Time::set_timeScale(0.f);
  EXPECT_EQ(FindObjectOfType<EventSystem>(), nullptr);
  Tap(0, overlap);
  EXPECT_EQ(front->Joined(), "down 0, up 0, click 0");

  // Asked for, one is made; its threshold applies.
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  EXPECT_EQ(EventSystem::current(), es);
  es->pixelDragThreshold = 50;
  front->events.clear();
  Down(0, overlap);
  Move(0, overlap + Vector2{40, 0});
  Up(0, overlap + Vector2{40, 0});
  // 40 pixels is below the new threshold of 50, so this stays a press, and the release at x 1000
  // is still on front. At the default threshold a move of 30 already drags.
  EXPECT_EQ(front->Joined(), "down 0, up 0, click 0");
}

TEST_F(PointerTest, PointerOverGameObjectFollowsTheHoveringMouseAndHeldFingers) {
  EventSystem* es = EventSystem::current();
  Move(0, {100, 100});
  EXPECT_FALSE(es->IsPointerOverGameObject(0));
  Move(0, overlap);
  EXPECT_TRUE(es->IsPointerOverGameObject(0));
  // Finger 1 has not touched yet, so it is over nothing even though the mouse is.
  EXPECT_FALSE(es->IsPointerOverGameObject(1));
  Down(1, {880, 540});
  EXPECT_TRUE(es->IsPointerOverGameObject(1));
  std::vector<RaycastResult> hits;
  es->RaycastAll(overlap, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject.get(), &front->gameObject());
  EXPECT_EQ(hits[1].gameObject.get(), &back->gameObject());
  // The list is ordered top first, and a greater depth means nearer the top.
  EXPECT_GT(hits[0].depth, hits[1].depth);
  Up(1, {880, 540});
  EXPECT_FALSE(es->IsPointerOverGameObject(1));
}

TEST_F(PointerTest, EnterAndExitFollowTheBranchUnderThePointer) {
  front->recordHover = true;
  Recorder* inner = Target("Inner", front, {50, 0}, {50, 50});
  inner->recordHover = true;
  Move(0, {1060, 540});  // inner (and so front)
  EXPECT_EQ(inner->Joined(), "enter 0");
  // Entering a child enters its ancestors too, so front hears enter although the picture hit is
  // inner's.
  EXPECT_EQ(front->Joined(), "enter 0");
  Move(0, {990, 540});  // front only: the inner box is left, front stays entered
  EXPECT_EQ(inner->Joined(), "enter 0, exit 0");
  EXPECT_EQ(front->Joined(), "enter 0");
  Move(0, {1500, 540});
  EXPECT_EQ(front->Joined(), "enter 0, exit 0");

  // A finger enters with its touch and leaves when lifted.
  front->events.clear();
  Tap(3, {990, 540});
  // Enter comes before down and exit after click, so hover brackets the whole touch.
  EXPECT_EQ(front->Joined(), "enter 3, down 3, up 3, click 3, exit 3");
}

TEST_F(PointerTest, HandlersMayDestroyOrHideWhatTheyAreCalledOn) {
  front->onEvent = [&](const std::string& kind) {
    // The recorder is destroyed inside its own callback. From here on the front pointer is
    // dangling and must not be used by the rest of the test.
    if (kind == "down") DestroyImmediate(&front->gameObject());
  };
  Down(0, overlap);
  Move(0, overlap + Vector2{50, 0});
  Up(0, overlap + Vector2{50, 0});
  // With front gone, the move and the release are over back, but back was not pressed and so gets
  // neither an up nor a click.
  EXPECT_TRUE(back->events.empty());

  back->onEvent = [&](const std::string& kind) {
    if (kind == "down") back->gameObject().SetActive(false);
  };
  Down(0, {880, 540});
  Up(0, {880, 540});
  // An object hidden by its own down handler gets no up or click afterwards.
  EXPECT_EQ(back->Joined(), "down 0");
}

TEST_F(PointerTest, CancelledTouchesDoNotClickAndQuickTapsCount) {
  Down(2, overlap);
  Pointer(2, TouchPhase::Canceled, overlap);
  // A cancelled touch still sends up, so that a control can let go of its pressed state, but no
  // click.
  EXPECT_EQ(front->Joined(), "down 2, up 2");

  int lastCount = 0;
  front->events.clear();
  front->onEvent = [&](const std::string& kind) {
    // Read inside the handler, where the count already includes the click being delivered.
    if (kind == "click") lastCount = EventSystem::current()->GetPointer(0)->clickCount;
  };
  Tap(0, overlap);
  EXPECT_EQ(lastCount, 1);
  Tap(0, overlap);  // 2 frames later
  EXPECT_EQ(lastCount, 2);
  // Lets enough time pass that the next tap starts a new count instead of becoming the third.
  for (int i = 0; i < 30; ++i) Frame();
  Tap(0, overlap);
  EXPECT_EQ(lastCount, 1);
}

// Injects from its Update, as an autopilot playing through behaviours would.
class Autopilot : public Behaviour {
 public:
  Vector2 at;
  int frame = 0;
  // Runs after the UI has processed this frame's pointers, so what it injects is seen one frame
  // later.
  void Update() override {
    ++frame;
    if (frame == 1) Input::InjectPointer(4, TouchPhase::Began, at);
    if (frame == 2) Input::InjectPointer(4, TouchPhase::Ended, at);
  }
};

TEST_F(PointerTest, InputInjectedDuringAFrameReachesTheNextOne) {
  auto* pilot = (new GameObject("Autopilot"))->AddComponent<Autopilot>();
  pilot->at = overlap;
  Frame();
  EXPECT_TRUE(front->events.empty());
  Frame();
  // The second frame delivers the press from the first, and then Update injects the release, which
  // arrives in the third.
  EXPECT_EQ(front->Joined(), "down 4");
  Frame();
  EXPECT_EQ(front->Joined(), "down 4, up 4, click 4");
}

TEST_F(PointerTest, ButtonsClickOnlyWhenInteractable) {
  struct Case {
    const char* name;
    std::function<void(Button*)> setup;
    int clicks;
  };
  const Case cases[] = {
      {"interactable", [](Button*) {}, 1},
      {"not interactable", [](Button* b) { b->set_interactable(false); }, 0},
      {"under a group that is not", [](Button* b) {
         b->transform().parent()->gameObject().AddComponent<CanvasGroup>()->interactable = false;
       }, 0},
      {"button component disabled", [](Button* b) { b->set_enabled(false); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives the group case a parent to sit on, and lets one destroy at the end of the loop remove
    // the whole setup.
    RectTransform* holder = Box("Holder", canvas, {0, 0}, {10, 10});
    Button* b = ButtonBox("Button", holder, {50, 0}, {100, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    c.setup(b);
    back->events.clear();
    front->events.clear();
    Tap(0, overlap + Vector2{50, 0});
    EXPECT_EQ(clicks, c.clicks);
    // Whatever its state, the button's picture is on top: nothing below is reached.
    EXPECT_TRUE(front->events.empty()) << front->Joined();
    DestroyImmediate(&holder->gameObject());
  }
}

TEST_F(PointerTest, ButtonsTintTheirGraphicByState) {
  Button* b = ButtonBox("Button", canvas, {0, 300}, {100, 100});
  // With no fade the tint changes at once and can be compared exactly.
  b->fadeDuration = 0;
  Graphic* g = b->targetGraphic.get();
  ASSERT_EQ(g, b->GetComponent<Image>());
  Frame();
  EXPECT_EQ(g->tint(), b->normalColor);
  Down(0, {960, 840});
  EXPECT_EQ(g->tint(), b->pressedColor);
  Up(0, {960, 840});
  EXPECT_EQ(g->tint(), b->highlightedColor);  // the mouse is still over it
  b->set_interactable(false);
  EXPECT_EQ(g->tint(), b->disabledColor);

  // Fades take real time, so a paused menu still fades.
  b->set_interactable(true);
  b->fadeDuration = 0.1f;
  Time::set_timeScale(0.f);
  Move(0, {100, 100});
  // One frame is shorter than the 0.1 second fade, so the tint is still on its way. The ten frames
  // below are enough to finish it.
  EXPECT_NE(g->tint(), b->normalColor);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(g->tint(), b->normalColor);
}

TEST_F(PointerTest, EveryHandlerOfAnObjectIsServedAndOneThatThrowsStopsNoOther) {
  // More handlers on one object than any fixed table would hold.
  std::vector<Recorder*> extra;
  for (int i = 0; i < 11; ++i) extra.push_back(front->gameObject().AddComponent<Recorder>());
  extra[3]->onEvent = [](const std::string& kind) {
    if (kind == "click") throw std::runtime_error("the menu is gone");
  };
  LogCapture log;
  Tap(0, overlap);
  // The handler that throws records its click before calling onEvent, so its log is complete as
  // well.
  EXPECT_EQ(front->Joined(), "down 0, up 0, click 0");
  for (Recorder* r : extra) EXPECT_EQ(r->Joined(), "down 0, up 0, click 0");
  EXPECT_TRUE(log.Contains("A pointer event handler of 'Front' threw: the menu is gone"));

  // Warm, sending the events to all twelve allocates nothing.
  extra[3]->onEvent = nullptr;
  // Room for the three taps' nine entries, so the recorders' own vectors do not grow while
  // allocations are counted.
  for (Recorder* r : extra) r->events.reserve(64);
  front->events.reserve(64);
  // A tap outside the count, so that buffers the UI keeps between frames have reached their size.
  Tap(0, overlap);
  ::ih::testing::AllocationScope scope;
  Down(0, overlap);
  Up(0, overlap);
  EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
}  // namespace ih
