/*
 * Exercises coroutine routines through the calls a behaviour makes to start and stop them, with
 * world.Tick moving frames and time on by hand. Routine bodies report through a log, counter or
 * flag passed by reference, so those variables have to outlive every resumption. Tests compare
 * what was written before a tick with what was written after it, which pins down whether a routine
 * ran inside the starting call, in the next frame or not at all. Where routines are stopped or
 * fail, the scheduler's activeCount shows that they have also left its list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {
namespace {

struct Host : Behaviour {};

class RoutineTest : public ::testing::Test {
 protected:
  // Declared before host: members are initialised in order, so the world exists when the host's
  // object is made.
  World world;
  Host* host = (new GameObject("host"))->AddComponent<Host>();
  std::vector<std::string> log;
};

TEST_F(RoutineTest, RunsSynchronouslyToItsFirstWait) {
  // The log is a parameter and not a capture because a coroutine frame keeps its parameters, while
  // captures stay behind in the lambda object.
  auto r = [](std::vector<std::string>& log) -> Routine {
    log.push_back("before");
    co_await Wait::Frame();
    log.push_back("after");
  };
  host->StartCoroutine(r(log));
  EXPECT_EQ(log, std::vector<std::string>{"before"});
  world.Tick(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(RoutineTest, SecondsResumeOnTheFrameGameTimeHasGrownByThatMuch) {
  int resumedAtFrame = -1;
  auto r = [](int& at) -> Routine {
    co_await Wait::Seconds(1.f);
    at = static_cast<int>(Time::frameCount());
  };
  // Starting from 0.1 and not 0 shows that the wait counts from its own start: 0.1 + 1.0 = 1.1,
  // reached on frame 11. The loop allows twelve more ticks, so a late resume shows as 12 or 13 and
  // a missing one as -1.
  world.Tick(0.1f);  // frame 1
  host->StartCoroutine(r(resumedAtFrame));
  for (int i = 0; i < 12 && resumedAtFrame < 0; ++i) world.Tick(0.1f);
  EXPECT_EQ(resumedAtFrame, 11);  // started at t = 0.1, resumes at t = 1.1
}

TEST_F(RoutineTest, WaitsOfEveryKind) {
  struct Case {
    const char* name;
    std::function<Routine(int&)> make;
    int framesUntilDone;  // at 1/60 s frames
  };
  std::vector<Case> cases = {
      {"frame", [](int& n) -> Routine { co_await Wait::Frame(); ++n; }, 1},
      {"two frames", [](int& n) -> Routine { co_await Wait::Frame(); co_await Wait::Frame(); ++n; }, 2},
      {"seconds 0.1", [](int& n) -> Routine { co_await Wait::Seconds(0.1f); ++n; }, 6},
      {"realtime 0.1", [](int& n) -> Routine { co_await Wait::Realtime(0.1f); ++n; }, 6},
      {"fixed step", [](int& n) -> Routine { co_await Wait::FixedStep(); ++n; }, 2},
      {"end of frame", [](int& n) -> Routine { co_await Wait::EndOfFrame(); ++n; }, 1},
  };
  for (auto& c : cases) {
    // A new world per case keeps one case's clock from shifting the next. The 0.1 s waits then
    // need six frames, as 6 x 1/60 = 0.1.
    World w;
    auto* h = (new GameObject("h"))->AddComponent<Host>();
    int done = 0;
    h->StartCoroutine(c.make(done));
    int frames = 0;
    // The cap turns a wait that never ends into a failed count of 100 instead of a hang.
    while (!done && frames < 100) {
      w.Tick(1.f / 60.f);
      ++frames;
    }
    EXPECT_EQ(frames, c.framesUntilDone) << c.name;
  }
}

TEST_F(RoutineTest, UntilAndWhileCheckEachFrame) {
  bool flag = false;
  int done = 0;
  auto until = [](bool& f, int& d) -> Routine {
    co_await Wait::Until([&f] { return f; });
    ++d;
  };
  auto whileR = [](bool& f, int& d) -> Routine {
    // The condition is negated, so this wait ends on the same change of flag as the Until above,
    // and one tick finishes both.
    co_await Wait::While([&f] { return !f; });
    ++d;
  };
  host->StartCoroutine(until(flag, done));
  host->StartCoroutine(whileR(flag, done));
  for (int i = 0; i < 5; ++i) world.Tick(0.016f);
  EXPECT_EQ(done, 0);
  flag = true;
  world.Tick(0.016f);
  EXPECT_EQ(done, 2);
}

TEST_F(RoutineTest, NestedRoutineResumesTheParentWhenItEnds) {
  struct R {
    static Routine Child(std::vector<std::string>& log) {
      log.push_back("child start");
      co_await Wait::Frame();
      log.push_back("child end");
    }
    static Routine Parent(std::vector<std::string>& log) {
      log.push_back("parent start");
      // The child runs to its own first wait inside this expression, so "child start" is logged
      // before StartCoroutine returns. When the child ends, the parent goes on in that same tick.
      co_await Child(log);
      log.push_back("parent end");
    }
    static Routine Instant(std::vector<std::string>& log) {
      log.push_back("instant");
      co_return;
    }
    static Routine ParentOfInstant(std::vector<std::string>& log) {
      // The child ends without ever suspending, so the parent must carry on at once; no tick
      // follows to wake it.
      co_await Instant(log);
      log.push_back("went straight on");
    }
  };
  host->StartCoroutine(R::Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  world.Tick(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
  log.clear();
  host->StartCoroutine(R::ParentOfInstant(log));
  EXPECT_EQ(log, (std::vector<std::string>{"instant", "went straight on"}));
}

TEST_F(RoutineTest, AwaitingAHandleAndStoppingEitherSide) {
  struct R {
    static Routine Worker(int frames, std::vector<std::string>& log) {
      for (int i = 0; i < frames; ++i) co_await Wait::Frame();
      log.push_back("worker done");
    }
    static Routine Waiter(RoutineHandle h, std::vector<std::string>& log) {
      co_await h;
      log.push_back("waiter resumed");
    }
  };
  // The awaited routine finishing resumes the waiter in the same pass.
  RoutineHandle w = host->StartCoroutine(R::Worker(2, log));
  // The worker still has two frame waits ahead, so the waiter really suspends here. The second
  // tick ends the worker and must log both lines.
  host->StartCoroutine(R::Waiter(w, log));
  world.Tick(0.016f);
  world.Tick(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"worker done", "waiter resumed"}));

  // Stopping the waiter leaves the awaited routine running.
  log.clear();
  w = host->StartCoroutine(R::Worker(2, log));
  RoutineHandle waiter = host->StartCoroutine(R::Waiter(w, log));
  host->StopCoroutine(waiter);
  EXPECT_FALSE(waiter.running());
  // The worker now ends with its waiter already gone, so it must not try to resume it.
  world.Tick(0.016f);
  world.Tick(0.016f);
  EXPECT_EQ(log, std::vector<std::string>{"worker done"});

  // Stopping the awaited routine lets the waiter go on at the next frame.
  log.clear();
  w = host->StartCoroutine(R::Worker(10, log));
  host->StartCoroutine(R::Waiter(w, log));
  host->StopCoroutine(w);
  // Stopping the worker must not run the waiter inside the StopCoroutine call; its line appears
  // only after the tick below.
  EXPECT_TRUE(log.empty());
  world.Tick(0.016f);
  EXPECT_EQ(log, std::vector<std::string>{"waiter resumed"});
}

TEST_F(RoutineTest, StoppingAParentStopsItsDirectChild) {
  struct R {
    static Routine Child(bool& ended) {
      co_await Wait::Seconds(10.f);
      ended = true;
    }
    static Routine Parent(bool& ended) { co_await Child(ended); }
  };
  bool ended = false;
  RoutineHandle h = host->StartCoroutine(R::Parent(ended));
  host->StopCoroutine(h);
  // Checked before any tick: the stop takes both parent and child out of the scheduler
  // immediately.
  EXPECT_EQ(world.routines().activeCount(), 0u);
  // Twenty ticks of 1 s against the child's 10 s wait give a surviving child time to set the flag.
  for (int i = 0; i < 20; ++i) world.Tick(1.f);
  EXPECT_FALSE(ended);
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndItsOwnerGoingAwayEndsIt) {
  struct R {
    static Routine SelfStop(Behaviour* b, int& n) {
      for (;;) {
        ++n;
        // The stop comes from inside the running body, which continues to its next co_await and is
        // never resumed from there. n is 1 after the start, 2 and 3 after two ticks, and stays 3
        // for the other eight.
        if (n == 3) b->StopAllCoroutines();
        co_await Wait::Frame();
      }
    }
    static Routine Forever(int& n) {
      for (;;) {
        co_await Wait::Frame();
        ++n;
      }
    }
  };
  int n = 0;
  host->StartCoroutine(R::SelfStop(host, n));
  for (int i = 0; i < 10; ++i) world.Tick(0.016f);
  EXPECT_EQ(n, 3);

  int m = 0;
  auto* other = (new GameObject("other"))->AddComponent<Host>();
  other->StartCoroutine(R::Forever(m));
  world.Tick(0.016f);
  Destroy(&other->gameObject());
  world.Tick(0.016f);
  // Sampled after the tick that follows Destroy, so an increment during that tick is allowed but
  // none later.
  int after = m;
  world.Tick(0.016f);
  EXPECT_EQ(m, after);
  EXPECT_EQ(world.routines().activeCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionInTheBodyOrTheWaitConditionEndsTheRoutineWithALogLine) {
  auto body = []() -> Routine {
    co_await Wait::Frame();
    throw std::runtime_error("bad wave");
  };
  auto condition = [](bool& after) -> Routine {
    // This throws while the condition is being evaluated, outside the routine's body, so it takes
    // a different path from the throw above and has its own log message.
    co_await Wait::Until([]() -> bool { throw std::runtime_error("no such enemy"); });
    after = true;
  };
  bool after = false;
  // Keeps the expected errors off the console; the capture still receives them.
  Log::SetConsole(false);
  LogCapture cap;
  host->StartCoroutine(body());
  host->StartCoroutine(condition(after));
  world.Tick(0.016f);
  world.Tick(0.016f);
  Log::SetConsole(true);
  EXPECT_TRUE(cap.Contains("A routine of 'host' threw: bad wave"));
  EXPECT_TRUE(cap.Contains("The wait condition of a routine of 'host' threw: no such enemy"));
  EXPECT_FALSE(after);
  EXPECT_EQ(world.routines().activeCount(), 0u);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectIsRefused) {
  host->gameObject().SetActive(false);
  Log::SetConsole(false);
  LogCapture cap;
  auto r = []() -> Routine { co_await Wait::Frame(); };
  // Calling r() only creates the suspended coroutine. The refusal happens in StartCoroutine, which
  // returns a handle that is not running.
  RoutineHandle h = host->StartCoroutine(r());
  Log::SetConsole(true);
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(cap.Contains("inactive"));
}

// Stopping an owner's routines ends exactly its own (children included), whatever else runs, and a waiter
// of another owner whose awaited routine was stopped goes on at the next frame.
TEST_F(RoutineTest, StoppingAllOfAnOwnersRoutinesLeavesEveryOtherOwnersRunning) {
  struct R {
    static Routine Ticks(const char* who, std::vector<std::string>& log) {
      for (;;) {
        // Waiting before logging means that starting this routine writes nothing.
        co_await Wait::Frame();
        log.push_back(who);
      }
    }
    static Routine Parent(std::vector<std::string>& log) { co_await Ticks("child", log); }
    static Routine Waiter(RoutineHandle h, std::vector<std::string>& log) {
      co_await h;
      log.push_back("waiter resumed");
    }
  };
  Host* other = (new GameObject("other"))->AddComponent<Host>();
  std::vector<Host*> crowd;
  for (int i = 0; i < 50; ++i) crowd.push_back((new GameObject("crowd"))->AddComponent<Host>());
  for (Host* c : crowd) c->StartCoroutine(R::Ticks("crowd", log));
  RoutineHandle mine = host->StartCoroutine(R::Ticks("host", log));
  host->StartCoroutine(R::Parent(log));
  other->StartCoroutine(R::Ticks("other", log));
  other->StartCoroutine(R::Waiter(mine, log));
  // 50 crowd + 2 of the host + the host's child + 2 of other = 55. Stopping the host's removes
  // three, leaving 52.
  EXPECT_EQ(world.routines().activeCount(), 55u);

  host->StopAllCoroutines();
  EXPECT_EQ(world.routines().activeCount(), 52u) << "its two routines and the child";
  log.clear();
  world.Tick(0.016f);
  std::vector<std::string> seen;
  // Crowd lines are counted separately, so only the order of the remaining lines matters.
  for (const std::string& l : log)
    if (l != "crowd") seen.push_back(l);
  EXPECT_EQ(seen, (std::vector<std::string>{"other", "waiter resumed"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "crowd"), 50);
  // The waiter has ended by itself, so this removes just the ticking routine: 51 becomes 50.
  other->StopAllCoroutines();
  EXPECT_EQ(world.routines().activeCount(), 50u);
}

}  // namespace
}  // namespace ih
