/*
 * Checks the life of a tween: its timing, delay, loops, pause, kill and completion, and what its
 * handle reports along the way. Tests usually tween a plain float, tick the world in 0.1 s frames
 * and compare the value and the callback counts at known frames. Later groups change the set of
 * tweens from inside callbacks, let coroutines await a tween, and pass bad input. Callbacks
 * capture test locals by reference, so tweens that could outlive a loop pass are killed before it
 * ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tween/testing/TweenScene.h"

namespace ih {
namespace {

class TweenTest : public testing::TweenScene {};

TEST_F(TweenTest, ReachesItsEndOnTheFrameItsTimeIsUp) {
  // A start other than 0 shows that the end is absolute: half way, out-quad gives 0.75, so the
  // value is 1 + 2 * 0.75 = 2.5 on its way to 3.
  value = 1;
  int completes = 0;
  Tween t = ValueTo(3, 1).OnComplete([&] { ++completes; });
  Run(5);
  EXPECT_NEAR(value, 1 + 2 * 0.75f, 1e-5f);  // out-quad by default
  Run(4);
  EXPECT_LT(value, 3.f);
  EXPECT_TRUE(t.IsActive());
  Run(1);
  EXPECT_EQ(value, 3.f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
  // Extra frames after the end show that the completion callback is not repeated.
  Run(3);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayHoldsTheValueAndTheStartCallback) {
  int sets = 0, starts = 0;
  // The setter counts its calls, so the test can tell "not written" from "written with the same
  // value".
  Tween t = Tweens::To([&] { return value; }, [&](float v) { value = v, ++sets; }, 10.f, 1)
                .SetDelay(0.5f)
                .SetEase(Ease::Linear)
                .OnStart([&] { ++starts; });
  Run(4);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(starts, 0);
  // Waiting out a delay counts as playing.
  EXPECT_TRUE(t.IsPlaying());
  value = 5;  // changed during the delay: the tween starts from here
  // The fifth frame uses up the 0.5 s delay. The tween starts with no time of its own elapsed, so
  // the value is still 5.
  Run(1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(value, 5.f);
  Run(5);
  // Half of the way from 5 to 10, which confirms that the start was read after the delay and not
  // at creation.
  EXPECT_NEAR(value, 7.5f, 1e-4f);
  Run(5);
  EXPECT_EQ(value, 10.f);
  EXPECT_EQ(starts, 1);
}

// Made during an update, a tween has existed for no time at that frame's tween pass.
TEST_F(TweenTest, TweenMadeInUpdateFirstMovesNextFrame) {
  struct Starter : Behaviour {
    float* value = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      // The lambdas copy the pointer to the float, so they do not depend on the component that
      // made them.
      Tweens::To([v = value] { return *v; }, [v = value](float x) { *v = x; }, 3.f, 0.3f).SetEase(Ease::Linear);
    }
  };
  go->AddComponent<Starter>()->value = &value;
  Run(1);
  EXPECT_EQ(value, 0.f);
  // Frames 2 and 3 give 0.2 s of 0.3 s, so the value is 3 * 2 / 3 = 2; frame 4 ends it.
  Run(2);
  EXPECT_NEAR(value, 2.f, 1e-4f);
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  Run(1);
  EXPECT_EQ(value, 3.f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  struct Case {
    const char* name;
    float delay;
    bool complete;
    float valueAfter;
    int starts, completes;
  };
  // Completing during the delay still runs the start callback once before the tween ends at 10,
  // while a plain kill there runs no callback and leaves the value at 0.
  const std::vector<Case> cases = {
      {"kill half way", 0, false, 5, 1, 0},
      {"complete half way", 0, true, 10, 1, 1},
      {"kill in the delay", 1, false, 0, 0, 0},
      {"complete in the delay", 1, true, 10, 1, 1},
  };
  for (const Case& c : cases) {
    value = 0;
    int starts = 0, completes = 0;
    Tween t = ValueTo(10, 1)
                  .SetEase(Ease::Linear)
                  .SetDelay(c.delay)
                  .OnStart([&] { ++starts; })
                  .OnComplete([&] { ++completes; });
    Run(5);
    t.Kill(c.complete);
    EXPECT_NEAR(value, c.valueAfter, 1e-4f) << c.name;
    EXPECT_FALSE(t.IsActive()) << c.name;
    t.Kill(true);  // a dead handle is ignored
    // Long enough for a delayed tween that survived the kill to pass its 1 s delay and show up in
    // the value and the start count.
    Run(12);
    EXPECT_NEAR(value, c.valueAfter, 1e-4f) << c.name;
    EXPECT_EQ(starts, c.starts) << c.name;
    EXPECT_EQ(completes, c.completes) << c.name;
  }
}

TEST_F(TweenTest, KillByTargetReachesOnlyThatTarget) {
  for (bool complete : {false, true}) {
    GameObject* other = new GameObject("other");
    float a = 0, b = 0, c = 0;
    int completes = 0;
    // Each tween holds a reference to the float passed in, so a, b and c must stay in scope while
    // it runs.
    auto tween = [&](Object* target, float& v) {
      return Tweens::To(target, [&v] { return v; }, [&v](float x) { v = x; }, 1.f, 1)
          .SetEase(Ease::Linear)
          .OnComplete([&] { ++completes; });
    };
    tween(go, a);
    tween(go, b);
    tween(other, c);
    Tweens::DelayedCall(5, [] {});  // no target: untouched by kill-by-target
    Run(5);
    EXPECT_TRUE(Tweens::IsTweening(go));
    // Both tweens on go are counted. The one on the other object and the delayed call are not.
    EXPECT_EQ(Tweens::Kill(go, complete), 2);
    EXPECT_FALSE(Tweens::IsTweening(go));
    EXPECT_TRUE(Tweens::IsTweening(other));
    EXPECT_EQ(completes, complete ? 2 : 0);
    Run(5);
    EXPECT_NEAR(a, complete ? 1.f : 0.5f, 1e-4f) << complete;
    EXPECT_NEAR(b, complete ? 1.f : 0.5f, 1e-4f) << complete;
    EXPECT_EQ(c, 1.f);
    // The tween on the other object finishes at 1 s and adds one completion: 2 + 1 after a
    // completing kill, 0 + 1 after a plain one.
    EXPECT_EQ(completes, complete ? 3 : 1);
    // What remains is the delayed call, which has no target. KillAll does reach it, and that
    // leaves the next pass with an empty set.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    EXPECT_EQ(Tweens::KillAll(), 1);
    DestroyImmediate(other);
  }
}

TEST_F(TweenTest, KillAllCompletingRunsEveryCompletion) {
  float a = 0, b = 0;
  int completes = 0;
  Tweens::To([&] { return a; }, [&](float x) { a = x; }, 2.f, 1).OnComplete([&] { ++completes; });
  // With a 4 s delay this tween has not started after one frame, yet a completing KillAll must
  // still bring it to its end value.
  Tweens::To([&] { return b; }, [&](float x) { b = x; }, 3.f, 1).SetDelay(4).OnComplete([&] { ++completes; });
  Run(1);
  EXPECT_EQ(Tweens::KillAll(true), 2);
  EXPECT_EQ(a, 2.f);
  EXPECT_EQ(b, 3.f);
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetDiesSilently) {
  struct Case {
    const char* name;
    float delay;
    bool completeAfter;  // try Kill(true) once the target is gone
    bool paused;
  };
  for (const Case& c : {Case{"playing", 0, false, false}, Case{"in its delay", 0.5f, false, false},
                        Case{"completed", 0, true, false}, Case{"paused", 0, false, true}}) {
    GameObject* target = new GameObject("target");
    int sets = 0, starts = 0, updates = 0, completes = 0;
    // The setter writes to the fixture's float and not to the target, so its calls can be counted
    // after the target is gone.
    Tween t = Tweens::To(target, [&] { return value; }, [&](float v) { value = v, ++sets; }, 1.f, 1)
                  .SetDelay(c.delay)
                  .OnStart([&] { ++starts; })
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completes; });
    Run(2);
    if (c.paused) t.Pause();
    DestroyImmediate(target);
    // No tick lies between the destruction and this check: the handle has to notice the dead
    // target by itself.
    EXPECT_FALSE(t.IsActive()) << c.name;
    // The counts so far differ by case (none in the delay, some while playing), so later checks
    // compare with this snapshot.
    const int setsBefore = sets, startsBefore = starts, updatesBefore = updates;
    if (c.completeAfter) t.Complete();
    // Playing a paused tween again must not revive it once its target is destroyed.
    if (c.paused) t.Play();
    Run(12);
    EXPECT_EQ(sets, setsBefore) << c.name;
    EXPECT_EQ(starts, startsBefore) << c.name;
    EXPECT_EQ(updates, updatesBefore) << c.name;
    EXPECT_EQ(completes, 0) << c.name;
    EXPECT_FALSE(t.IsActive()) << c.name;
  }
}

// The shortcuts capture raw transforms; the target check is what keeps them off freed memory.
TEST_F(TweenTest, TransformShortcutOnADestroyedObjectLeavesItAlone) {
  GameObject* mover = new GameObject("mover");
  Tween t = Tweens::Move(&mover->transform(), {5, 0, 0}, 1);
  // This handle is dropped, so the active count at the end is what shows that the punch ended too.
  Tweens::PunchScale(&mover->transform(), Vector3::one(), 1);
  Run(3);
  Destroy(mover);
  Run(10);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeOnesFreeze) {
  float game = 0, real = 0;
  Tweens::To([&] { return game; }, [&](float v) { game = v; }, 1.f, 1).SetEase(Ease::Linear);
  Tweens::To([&] { return real; }, [&](float v) { real = v; }, 1.f, 1).SetEase(Ease::Linear).SetUpdate(true);
  Time::set_timeScale(0);
  Run(5);
  // At time scale 0 five frames add nothing to the game-time tween, while the real-time one gains
  // 0.5 s.
  EXPECT_EQ(game, 0.f);
  EXPECT_NEAR(real, 0.5f, 1e-4f);
  Time::set_timeScale(2);
  Run(2);
  // Two frames at double speed are worth 0.4 s of game time but 0.2 s of real time, taking the
  // other tween from 0.5 to 0.7.
  EXPECT_NEAR(game, 0.4f, 1e-4f);
  EXPECT_NEAR(real, 0.7f, 1e-4f);
  Time::set_timeScale(1);
  world.Tick(1.f);  // a hitch: game time takes at most a third of a second, real time all of it
  EXPECT_NEAR(game, 0.4f + 1.f / 3.f, 1e-4f);
  EXPECT_EQ(real, 1.f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<int, float>> samples;  // frames run so far, value (0 -> 1 linear over 0.4 s)
    int framesToComplete;  // -1: never
  };
  // One loop lasts 4 frames. Restart at frame 5 is one frame into loop two, so 0.25; yoyo at frame
  // 5 is one frame into the way back, so 0.75. An even number of yoyo loops therefore ends at 0
  // and an odd number at 1. Frame 41 of the endless case follows ten whole loops and runs forwards
  // again, so 0.25.
  const std::vector<Case> cases = {
      {"restart x3", 3, LoopType::Restart, {{2, 0.5f}, {5, 0.25f}, {11, 0.75f}, {12, 1}}, 12},
      {"yoyo x2", 2, LoopType::Yoyo, {{2, 0.5f}, {4, 1}, {5, 0.75f}, {7, 0.25f}, {8, 0}}, 8},
      {"yoyo x3", 3, LoopType::Yoyo, {{6, 0.5f}, {10, 0.5f}, {12, 1}}, 12},
      {"yoyo forever", -1, LoopType::Yoyo, {{6, 0.5f}, {41, 0.25f}, {45, 0.75f}}, -1},
      {"zero loops is one", 0, LoopType::Restart, {{2, 0.5f}, {4, 1}}, 4},
  };
  for (const Case& c : cases) {
    value = 0;
    int completes = 0, frames = 0, completedAt = -1;
    Tween t = ValueTo(1, 0.4f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      ++completes;
      completedAt = frames;
    });
    for (auto [frame, expected] : c.samples) {
      while (frames < frame) {
        // Counted before the tick, so a completion callback inside the tick records the number of
        // the frame being run.
        ++frames;
        world.Tick(kStep);
      }
      EXPECT_NEAR(value, expected, 1e-4f) << c.name << " at frame " << frame;
    }
    Run(20);
    EXPECT_EQ(completedAt, c.framesToComplete) << c.name;
    EXPECT_EQ(t.IsActive(), c.framesToComplete < 0) << c.name;
    // The endless case is still running here; left alive, it would go on writing to the value the
    // next case uses.
    t.Kill();
  }
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsTheLoopItIsIn) {
  int completes = 0;
  Tween t = ValueTo(1, 0.4f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  Run(6);  // in the second loop, playing backwards
  t.Complete();
  // The second yoyo loop runs from 1 back to 0, so its end is 0, not the tween's target of 1.
  EXPECT_EQ(value, 0.f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  value = 2;
  ValueTo(3, 1).SetRelative().SetDelay(0.2f);
  Run(1);
  value = 4;  // the start is read when the delay ends
  // Two frames of delay and ten of tweening make twelve in all. The start is read as 4, so the end
  // is 4 + 3 = 7; reading it at creation would give 5.
  Run(11);
  EXPECT_EQ(value, 7.f);
}

TEST_F(TweenTest, PauseHoldsTheClock) {
  Tween t = ValueTo(1, 1).SetEase(Ease::Linear);
  Run(2);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  Run(5);
  EXPECT_NEAR(value, 0.2f, 1e-4f);
  // The five paused frames count for neither the value nor the elapsed time.
  EXPECT_NEAR(t.Elapsed(), 0.2f, 1e-4f);
  t.Play();
  // Two frames before the pause and seven after it make 0.9 s; one more completes the tween.
  Run(7);
  EXPECT_NEAR(value, 0.9f, 1e-4f);
  Run(1);
  EXPECT_EQ(value, 1.f);
}

TEST_F(TweenTest, AStaleHandleNeverReachesTheRecordsNextTween) {
  Tween old = ValueTo(1, 0.1f);
  Run(2);  // completes, then its record goes back to the pool
  Tween fresh = ValueTo(2, 1);
  ASSERT_EQ(old.id(), fresh.id());  // same record: the checks below mean something
  old.Kill();
  old.Pause();
  // If this reached the new tween, it would be held back for 5 s and miss its end in the ten
  // frames below.
  old.SetDelay(5);
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(fresh.IsPlaying());
  Run(10);
  EXPECT_EQ(value, 2.f);

  // A handle that refers to no tween accepts the same chain of calls and ignores it.
  Tween empty;
  empty.SetEase(Ease::InBack).OnComplete([] {}).Kill(true);
  EXPECT_FALSE(empty.IsActive());
  EXPECT_EQ(empty.Duration(), 0.f);
}

// ---- callbacks that change the tween set while the pass runs --------------------------------------

TEST_F(TweenTest, TweenKilledByAnotherOnesCallbackNeverRunsAgain) {
  for (bool killerFirst : {true, false}) {
    float a = 0, b = 0;
    int victimSets = 0;
    // Declared before either tween exists and captured by reference, so the killer's callback
    // finds the victim even when the killer is made first.
    Tween victim;
    auto makeKiller = [&] {
      Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 0.2f).OnComplete([&] { victim.Kill(); });
    };
    auto makeVictim = [&] {
      victim = Tweens::To([&] { return b; }, [&](float v) { b = v, ++victimSets; }, 1.f, 1);
    };
    if (killerFirst) {
      makeKiller();
      makeVictim();
    } else {
      makeVictim();
      makeKiller();
    }
    Run(2);
    // The killer completes in frame 2: a victim behind it in the list is stopped before its own step.
    EXPECT_EQ(victimSets, killerFirst ? 1 : 2);
    // Ten more frames show that the killed tween gets no further setter calls in either order.
    Run(10);
    EXPECT_EQ(victimSets, killerFirst ? 1 : 2);
    EXPECT_FALSE(victim.IsActive());
  }
}

TEST_F(TweenTest, CallbacksMayStartManyTweensMidPass) {
  // Sized once and not grown afterwards, because the tweens keep pointers to its elements.
  std::vector<float> spawned(300, 0.f);
  size_t next = 0;
  // The host updates in each of its 3 frames, the last included, and makes 100 tweens each time,
  // which fills all 300 slots.
  Tween host = ValueTo(1, 0.3f).SetEase(Ease::Linear).OnUpdate([&] {
    // Enough to grow the pool and the active list several times over while the pass walks them.
    for (int i = 0; i < 100 && next < spawned.size(); ++i, ++next) {
      float* v = &spawned[next];
      Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.f, 0.2f).SetEase(Ease::Linear);
    }
  });
  Run(1);
  EXPECT_NEAR(value, 1.f / 3.f, 1e-4f);
  EXPECT_EQ(next, 100u);
  EXPECT_EQ(spawned[0], 0.f);  // made during the pass: first step next frame
  Run(2);
  EXPECT_EQ(value, 1.f);
  EXPECT_FALSE(host.IsActive());
  // The last batch is made in frame 3 and steps in frames 4 and 5, so three more frames are enough
  // for it to finish.
  Run(3);
  for (float v : spawned) EXPECT_EQ(v, 1.f);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TweenEndingItselfFromItsCallbacksEndsOnce) {
  struct Case {
    const char* name;
    bool complete;
    bool fromStart;
  };
  for (const Case& c : {Case{"complete from update", true, false}, Case{"kill from update", false, false},
                        Case{"complete from start", true, true}}) {
    value = 0;
    int updates = 0, completes = 0;
    // Declared ahead of the callbacks that capture it by reference; they run during later ticks,
    // when it already holds the tween made below.
    Tween t;
    auto end = [&] { t.Kill(c.complete); };
    t = ValueTo(1, 1).OnComplete([&] {
      ++completes;
      t.Complete();  // already completing: nothing more happens
    });
    if (c.fromStart)
      t.OnStart(end);
    else
      t.OnUpdate([&] {
        // The third update falls at 0.3 s, where out-quad gives 1 - 0.7 * 0.7 = 0.51. A kill
        // leaves the value there, while completing moves it to 1.
        if (++updates == 3) end();
      });
    Run(12);
    EXPECT_EQ(completes, c.complete ? 1 : 0) << c.name;
    EXPECT_NEAR(value, c.complete ? 1.f : Eases::Evaluate(Ease::OutQuad, 0.3f), 1e-6f) << c.name;
    EXPECT_FALSE(t.IsActive()) << c.name;
  }
}

// ---- routines awaiting tweens ---------------------------------------------------------------------

struct Host : Behaviour {};

class TweenAwaitTest : public TweenTest {
 protected:
  // Runs the routines and is separate from the tweened object, so a test can destroy the waiting
  // side or the tweened side alone.
  GameObject* owner = new GameObject("owner");
  Host* host = owner->AddComponent<Host>();
  std::vector<std::string> log;

  // The handle is taken by value, so the suspended coroutine keeps its own copy. The log is taken
  // by reference and must outlive the routine.
  static Routine AwaitCR(Tween t, std::vector<std::string>& log) {
    co_await t;
    log.push_back(Str("resumed in frame ", Time::frameCount()));
  }
};

TEST_F(TweenAwaitTest, ResumesWhenTheTweenEnds) {
  struct Case {
    const char* name;
    std::function<void(Tween)> afterFirstFrame;
    std::vector<std::string> log;
  };
  // Neither a kill nor a lost target logs a completion, yet both must wake the routine. The
  // destroyed target is noticed one frame later than a kill: frame 3 instead of 2.
  const std::vector<Case> cases = {
      // Right after the completion callback, inside the tween pass of frame 3.
      {"completes", [](Tween) {}, {"completed", "resumed in frame 3"}},
      {"completed by hand", [](Tween t) { t.Complete(); }, {"completed", "resumed in frame 1"}},
      // A kill wakes it at the next update pass, never inside the call that killed.
      {"killed", [](Tween t) { t.Kill(); }, {"resumed in frame 2"}},
      {"target destroyed", [this](Tween) { DestroyImmediate(go); }, {"resumed in frame 3"}},
  };
  for (const Case& c : cases) {
    World w;  // fresh: one case destroys the target
    Log::SetConsole(false);
    GameObject* target = new GameObject("target");
    // ValueTo uses the fixture's go as its target, and the last case destroys whatever go points
    // to, so it must refer to this case's object.
    go = target;
    Host* h = (new GameObject("owner"))->AddComponent<Host>();
    log.clear();
    Tween t = ValueTo(1, 0.3f).OnComplete([this] { log.push_back("completed"); });
    h->StartCoroutine(AwaitCR(t, log));
    // The routine has run as far as its co_await and is waiting there.
    EXPECT_TRUE(log.empty()) << c.name;
    w.Tick(kStep);
    c.afterFirstFrame(t);
    for (int i = 0; i < 4; ++i) w.Tick(kStep);
    EXPECT_EQ(log, c.log) << c.name;
  }
}

TEST_F(TweenAwaitTest, AnEndedTweenDoesNotWait) {
  host->StartCoroutine(AwaitCR(Tween(), log));
  // Awaiting an empty handle does not suspend: the line is logged before StartCoroutine returns,
  // while the frame count is still 0.
  EXPECT_EQ(log, std::vector<std::string>{"resumed in frame 0"});
}

TEST_F(TweenAwaitTest, StoppedRoutineIsNotWokenByTheTween) {
  Tween t = ValueTo(1, 0.3f);
  host->StartCoroutine(AwaitCR(t, log));
  // Two routines wait on the same tween, so dropping just one waiter would not be enough.
  host->StartCoroutine(AwaitCR(t, log));
  Run(1);
  DestroyImmediate(owner);  // ends both routines while they wait
  // The tween targets another object and runs on to its end at frame 3, when it must not resume
  // the destroyed routines.
  Run(5);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenAwaitTest, RoutineChainsTweens) {
  // Captures nothing and takes its inputs as parameters, because a coroutine stores its parameters
  // but not the captures of the lambda that started it.
  auto chain = [](Transform* tf, std::vector<std::string>& log) -> Routine {
    co_await Tweens::Move(tf, {1, 0, 0}, 0.2f);
    log.push_back(Str("moved in frame ", Time::frameCount()));
    co_await Tweens::Scale(tf, 2.f, 0.2f);
    log.push_back(Str("scaled in frame ", Time::frameCount()));
  };
  host->StartCoroutine(chain(tf, log));
  Run(5);
  // The second tween is made inside the pass that ended the first, so it moves from the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"moved in frame 2", "scaled in frame 4"}));
  EXPECT_EQ(tf->localScale(), (Vector3{2, 2, 2}));
}

// ---- bad input ------------------------------------------------------------------------------------

TEST_F(TweenTest, ThrowingSetterKillsItsTweenWithAnError) {
  LogCapture log;
  int completes = 0;
  // Out-quad gives 0.19 at frame 1 and 0.36 at frame 2, so the setter works once and throws on its
  // second call. The exception must not leave the tick; it becomes a log line that ends with its
  // text.
  Tween t = Tweens::To([] { return 0.f; }, [](float v) {
              if (v > 0.3f) throw std::runtime_error("bar is gone");
            }, 1.f, 1).OnComplete([&] { ++completes; });
  Run(12);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(log.Contains("The setter of a tween threw: bar is gone"));
}

TEST_F(TweenTest, BadTimesAreWarnedAndTreatedAsZero) {
  LogCapture log;
  for (float bad : {-1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    value = 0;
    int completes = 0;
    // The bad number is used as both duration and delay. With both taken as zero, the tween starts
    // and completes within the first frame.
    ValueTo(5, bad).SetDelay(bad).OnComplete([&] { ++completes; });
    Run(1);
    EXPECT_EQ(value, 5.f) << bad;
    EXPECT_EQ(completes, 1) << bad;
  }
  EXPECT_TRUE(log.Contains("duration must be a finite number of seconds"));
  EXPECT_TRUE(log.Contains("delay must be a finite number of seconds"));
}

TEST_F(TweenTest, NullTransformGivesAnEmptyHandle) {
  LogCapture log;
  EXPECT_FALSE(Tweens::Move(nullptr, Vector3::one(), 1).IsActive());
  EXPECT_FALSE(Tweens::ShakeRotation(nullptr, 1).IsActive());
  EXPECT_TRUE(log.Contains("Tweens::Move needs a transform"));
  // The refused calls must not leave a tween behind in the system.
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// A plain test without the fixture, since the fixture would create the world whose absence is
// checked here.
TEST(TweenWithoutWorldTest, CallsLogAndDoNothing) {
  Log::SetConsole(false);
  LogCapture log;
  float v = 0;
  Tween t = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1);
  EXPECT_FALSE(t.IsActive());
  // Calls that return a count give 0 when there is no world.
  EXPECT_EQ(Tweens::KillAll(), 0);
  EXPECT_TRUE(log.Contains("Tweens need a world"));
}

}  // namespace
}  // namespace ih
