/*
 * Checks the order and lifetime rules of UI events: listeners added in code, calls written in
 * data, and what happens when one of them changes the list, destroys its owner, names a missing
 * method or throws. The first tests use bare events and mostly log a letter per listener, so order
 * and skipped calls show in one string. The scene tests run in the 1920 x 1080 test world, where a
 * tap is two frames, press then release. Logs and totals carry over from one step to the next, so
 * the order of statements within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/reflect/Instantiate.h"
#include "engine/ui/UIEventTraits.h"
#include "engine/ui/testing/Recorder.h"
#include "engine/ui/testing/UiScene.h"

namespace ih {
namespace {

using testing::Counter;
using testing::UiScene;

// The first Invoke logs "ab". With `a` removed the second adds "b", giving "abb", and after
// RemoveAllListeners the third adds nothing. A null listener gets id 0, which is never a removable
// one.
TEST(UIEventTest, ListenersRunInOrderAndGoById) {
  UIEvent e;
  std::string log;
  int a = e.AddListener([&] { log += "a"; });
  e.AddListener([&] { log += "b"; });
  EXPECT_EQ(e.AddListener(nullptr), 0);
  e.Invoke();
  EXPECT_TRUE(e.RemoveListener(a));
  EXPECT_FALSE(e.RemoveListener(a));
  EXPECT_FALSE(e.RemoveListener(0));
  e.Invoke();
  EXPECT_EQ(log, "abb");
  e.RemoveAllListeners();
  e.Invoke();
  EXPECT_EQ(log, "abb");
  EXPECT_EQ(e.listenerCount(), 0);
}

TEST(UIEventTest, ListenersMayChangeTheListWhileItRuns) {
  UIEvent e;
  std::string log;
  int self = 0, later = 0;
  // `self` is captured by reference because the id is known only once AddListener has returned; it
  // is set by the time Invoke runs the lambda.
  self = e.AddListener([&] {
    log += "s";
    e.RemoveListener(self);
  });
  e.AddListener([&] {
    log += "r";
    e.RemoveListener(later);  // not run yet: skipped
    e.AddListener([&] { log += "n"; });  // waits for the next Invoke
  });
  later = e.AddListener([&] { log += "L"; });
  e.Invoke();
  EXPECT_EQ(log, "sr");
  // The list now holds the "r" listener and one "n". This pass logs "rn" and adds a second "n" for
  // later, so three listeners remain.
  e.Invoke();
  EXPECT_EQ(log, "srrn");
  EXPECT_EQ(e.listenerCount(), 3);

  // Removing everything from inside stops the rest of this Invoke too.
  log.clear();
  UIEvent f;
  f.AddListener([&] {
    log += "1";
    f.RemoveAllListeners();
  });
  f.AddListener([&] { log += "2"; });
  // The first Invoke logs "1" and empties the list before "2" is reached; the second finds nothing
  // to run.
  f.Invoke();
  f.Invoke();
  EXPECT_EQ(log, "1");
}

TEST(UIEventTest, OneValueEventsPassTheirValue) {
  UIEvent1<float> e;
  float got = 0;
  e.AddListener([&](float v) { got = v; });
  e.Invoke(0.75f);
  EXPECT_EQ(got, 0.75f);
}

class UIEventSceneTest : public UiScene {};

TEST_F(UIEventSceneTest, AListenerMayDestroyTheButtonItRunsFor) {
  Canvas* canvas = MakeCanvas();
  Button* b = ButtonBox("Button", canvas, {0, 0}, {100, 100});
  int after = 0;
  // The event is a member of the button being destroyed, so Invoke must cope with its owner going
  // away in the middle of the loop.
  b->onClick.AddListener([&] { DestroyImmediate(&b->gameObject()); });
  b->onClick.AddListener([&] { ++after; });
  b->onClick.Invoke();
  EXPECT_EQ(after, 0);  // the button went; its other listeners with it
  EXPECT_EQ(FindObjectOfType<Button>(), nullptr);

  // The same through a click, scheduled destruction this time.
  Button* c = ButtonBox("Other", canvas, {0, 0}, {100, 100});
  int clicks = 0;
  c->onClick.AddListener([&] {
    ++clicks;
    Destroy(&c->gameObject());
  });
  // (960, 540) is the screen centre, where the box sits. By the second tap the scheduled
  // destruction has happened, so the count stays at 1.
  Tap(1, {960, 540});
  Tap(1, {960, 540});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIEventSceneTest, CallsWrittenInDataReachTheNamedMethods) {
  Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "engine/ui/testdata/good");
  auto* hud = Resources::Load<GameObject>("templates/Hud");
  ASSERT_NE(hud, nullptr);
  // The test works on a live copy; the template stays as loaded, which is why the call targets are
  // compared with the copy's own counter.
  GameObject* live = Instantiate(*hud);
  auto* button = live->GetComponentInChildren<Button>();
  auto* counter = live->GetComponent<Counter>();
  ASSERT_TRUE(button && counter);
  ASSERT_EQ(button->onClick.persistentCalls().size(), 2u);
  // The copy's calls point into the copy, not at the template.
  EXPECT_EQ(button->onClick.persistentCalls()[0].target.get(), counter);

  int inCode = 0;
  // Reading the total inside the listener records the moment it ran: a value of 5 means the data's
  // calls had already changed the counter.
  button->onClick.AddListener([&] { inCode = counter->total; });
  Tap(0, {1920 - 100, 1080 - 60});
  EXPECT_EQ(counter->total, 5);
  EXPECT_EQ(counter->bumps, 1);  // found on another component of the object named
  EXPECT_EQ(inCode, 5);          // code listeners run after the data's calls
}

TEST_F(UIEventSceneTest, BadCallsInDataAreReportedWithTheirPlace) {
  struct Case {
    const char* onClick;
    const char* error;
  };
  const Case cases[] = {
      {R"("onClick": {"method": "Add"})", "/components/1/onClick: expected a list of calls"},
      {R"("onClick": [{"method": "Add"}])", "/components/1/onClick/0: a call needs a \"target\""},
      {R"("onClick": [{"target": {"ref": "."}}])", "/components/1/onClick/0: a call needs a \"method\""},
      {R"("onClick": [{"target": {"ref": "."}, "method": "Add", "argument": true}])",
       "/components/1/onClick/0/argument: expected a number or a string"},
      {R"("onClick": [{"target": {"ref": "."}, "method": "Add", "when": 1}])", "/components/1/onClick/0/when: unknown key"},
      {R"("onClick": [{"target": {"ref": "Nowhere"}, "method": "Add"}])", "no object 'Nowhere'"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The Image is component 0 and the Button component 1, which is where the index in the
    // expected paths comes from.
    std::string json = std::string(R"({"components": [{"type": "Image"}, {"type": "Button", )") + c.onClick + "}]}";
    try {
      // Each case loads under its own path, "templates/Bad0" onwards. Getting past this call is
      // the failure; the error only has to contain the expected text.
      AssetStore::Current().LoadFromText("templates/Bad" + std::to_string(n++), json, "Bad.json");
      ADD_FAILURE() << "accepted: " << c.onClick;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// Leaves the argument kind at its default, so a one-value event passes its own value to the
// method.
UIPersistentCall Call(Object* target, const char* method) {
  UIPersistentCall c;
  c.target = target;
  c.method = method;
  return c;
}

TEST_F(UIEventSceneTest, ACallToAMissingMethodLogsAndTheRestStillRun) {
  auto* go = new GameObject("Target");
  auto* counter = go->AddComponent<Counter>();
  UIEvent e;
  e.persistentCalls().push_back(Call(counter, "Missing"));
  UIPersistentCall scale = Call(counter, "Scale");
  scale.argument = UIPersistentCall::Argument::Float;
  scale.floatArgument = 3.f;
  counter->total = 2;
  e.persistentCalls().push_back(scale);
  LogCapture log;
  // The missing method comes first in the list, so a total going from 2 to 2 x 3 = 6 shows that
  // the later call still ran.
  e.Invoke();
  EXPECT_TRUE(log.Contains("'Target' has no method 'Missing'")) << (log.entries().empty() ? "" : log.entries()[0].message);
  EXPECT_EQ(counter->total, 6);

  // A one-value event hands its value to a call without an argument of its own.
  UIEvent1<float> f;
  f.persistentCalls().push_back(Call(counter, "Scale"));
  // No argument was set on this call, so the event's 0.5 is used: 6 x 0.5 = 3.
  f.Invoke(0.5f);
  EXPECT_EQ(counter->total, 3);

  // A destroyed target is skipped quietly.
  DestroyImmediate(go);
  log.Clear();
  // Even the call to "Missing" logs nothing now, because a call whose target is gone is dropped
  // before its method matters.
  e.Invoke();
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(UIEventSceneTest, AListenerOrCallThatThrowsIsLoggedAndTheFrameGoesOn) {
  Canvas* canvas = MakeCanvas();
  Button* b = ButtonBox("Play", canvas, {0, 0}, {100, 100});
  auto* counter = b->gameObject().AddComponent<Counter>();
  // The throwing call and the throwing listener each have a working neighbour after them, so the
  // counts show that one exception ends neither list.
  b->onClick.persistentCalls().push_back(Call(counter, "Fail"));
  b->onClick.persistentCalls().push_back(Call(counter, "Bump"));
  int before = 0, after = 0;
  b->onClick.AddListener([&] { ++before; });
  b->onClick.AddListener([] { throw std::runtime_error("no level to play"); });
  b->onClick.AddListener([&] { ++after; });
  LogCapture log;
  Tap(0, {960, 540});
  EXPECT_TRUE(log.Contains("A call of a UI event of 'Play' threw: the counter broke"));
  EXPECT_TRUE(log.Contains("A listener of a UI event threw: no level to play"));
  EXPECT_EQ(counter->bumps, 1);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);

  // The game goes on: the next click is served too, on a one-value event as well.
  Tap(0, {960, 540});
  EXPECT_EQ(after, 2);
  UIEvent1<float> slid;
  int got = 0;
  // An int carries no message, so this takes the path for exceptions that are not std::exception.
  slid.AddListener([](float) { throw 7; });
  slid.AddListener([&](float) { ++got; });
  slid.Invoke(0.5f);
  EXPECT_EQ(got, 1);
  EXPECT_TRUE(log.Contains("A listener of a UI event threw an unknown exception"));
}

}  // namespace
}  // namespace ih
