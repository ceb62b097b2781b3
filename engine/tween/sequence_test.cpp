/*
 * Exercises sequences by stepping a scene 0.1 s at a time and comparing what each frame leaves
 * behind. Tests build the timeline first, since a sequence refuses changes once started, then tick
 * the world and check either the sampled values or a log of callbacks stamped with their frame.
 * Together they cover placement, looping, nesting, killing and the loss of a target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/testing/TweenScene.h"

namespace ih {
namespace {

class SequenceTest : public testing::TweenScene {
 protected:
  float Scale() const { return tf->localScale().x; }
  // Scale up by half and back, 0.2 s each way, linear.
  TweenSequence PunchAndReturn() {
    // The sequence gets tf as its own target; the targets of the tweens inside do not make it
    // reachable through Tweens::Kill, as ItsTweensAreControlledThroughIt shows.
    return Tweens::Sequence()
        .Append(Tweens::Scale(tf, 1.5f, 0.2f).SetEase(Ease::Linear))
        .Append(Tweens::Scale(tf, 1.f, 0.2f).SetEase(Ease::Linear))
        .SetTarget(tf);
  }
  std::vector<std::string> log;
  // The text is copied into the callback, so temporaries may be passed. The frame is read when the
  // callback runs, not when Note is called, giving entries such as "a starts@1".
  auto Note(std::string s) {
    return [this, s] { log.push_back(Str(s, "@", Time::frameCount())); };
  }
};

TEST_F(SequenceTest, PunchAndReturn) {
  int completes = 0;
  TweenSequence s = PunchAndReturn().OnComplete([&] { ++completes; });
  EXPECT_NEAR(s.Duration(), 0.4f, 1e-6f);
  std::vector<float> seen;
  // The sequence lasts four ticks; the fifth shows that the scale stays put and completion does
  // not fire again.
  for (int i = 0; i < 5; ++i) {
    world.Tick(kStep);
    seen.push_back(Scale());
  }
  // The second tween starts from where the first left the scale.
  const std::vector<float> expected = {1.25f, 1.5f, 1.25f, 1.f, 1.f};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i + 1;
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, FadeInHoldThenOut) {
  float alpha = 0;
  auto fade = [&](float to) {
    return Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, to, 0.2f).SetEase(Ease::Linear);
  };
  // Both fades are built while alpha is 0. The second can only fade out because it reads its start
  // value when its turn comes, by which time alpha is 1.
  Tweens::Sequence().Append(fade(1)).AppendInterval(0.2f).Append(fade(0));
  std::vector<float> seen;
  for (int i = 0; i < 7; ++i) {
    world.Tick(kStep);
    seen.push_back(alpha);
  }
  const std::vector<float> expected = {0.5f, 1, 1, 1, 0.5f, 0, 0};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i + 1;
}

TEST_F(SequenceTest, PlacesTweensAndCallbacksOnItsTimeline) {
  float a = 0, b = 0, c = 0;
  auto tween = [&](float& v, float seconds, const char* name) {
    return Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.f, seconds)
        .SetEase(Ease::Linear)
        .OnStart(Note(Str(name, " starts")))
        .OnComplete(Note(Str(name, " ends")));
  };
  // a spans 0 to 0.4, and Join gives b the same start. Inserting c at 0.3 stretches the end to
  // 0.5, so the callback appended after it lands at 0.5 rather than 0.4.
  TweenSequence s = Tweens::Sequence()
                        .AppendCallback(Note("first"))
                        .Append(tween(a, 0.4f, "a"))
                        .Join(tween(b, 0.2f, "b"))
                        .Insert(0.3f, tween(c, 0.2f, "c"))
                        .InsertCallback(0.1f, Note("at 0.1"))
                        .AppendCallback(Note("last"))
                        .OnComplete(Note("sequence ends"));
  EXPECT_NEAR(s.Duration(), 0.5f, 1e-6f);
  Run(6);
  // Order within a frame matters as well: entries follow the timeline, and the sequence's own
  // completion comes after the last callback. The callback at 0 still fires, on the first tick.
  EXPECT_EQ(log, (std::vector<std::string>{"first@1", "a starts@1", "b starts@1", "at 0.1@1", "b ends@2", "c starts@3",
                                           "a ends@4", "c ends@5", "last@5", "sequence ends@5"}));
  EXPECT_EQ(a, 1.f);
  EXPECT_EQ(b, 1.f);
  EXPECT_EQ(c, 1.f);
}

TEST_F(SequenceTest, KillTakesItsTweensAlong) {
  // The fixture outlives both passes, so scale and log are reset for each.
  for (bool complete : {false, true}) {
    tf->set_localScale({1, 1, 1});
    log.clear();
    int sets = 0;
    Tween inner = Tweens::To([&] { return value; }, [&](float v) { value = v, ++sets; }, 1.f, 0.2f);
    TweenSequence s = PunchAndReturn().Append(inner).AppendCallback(Note("callback")).OnComplete(Note("done"));
    Run(1);
    // The playhead is at 0.1 and inner is not due until 0.4, yet it already counts as active while
    // it waits.
    EXPECT_TRUE(inner.IsActive());
    s.Kill(complete);
    EXPECT_FALSE(inner.IsActive());
    const int setsAtKill = sets;
    Run(8);
    EXPECT_EQ(sets, setsAtKill);
    if (complete) {
      // Played through to the end: every tween on its end value, every callback run once.
      EXPECT_EQ(Scale(), 1.f);
      EXPECT_EQ(value, 1.f);
      const uint64_t f = Time::frameCount();
      // Run(8) has passed since the kill, so f - 8 is the frame in which Kill was called: the
      // remaining callbacks run inside that call, not on the next tick.
      EXPECT_EQ(log, (std::vector<std::string>{Str("callback@", f - 8), Str("done@", f - 8)}));
    } else {
      EXPECT_NEAR(Scale(), 1.25f, 1e-5f);
      EXPECT_TRUE(log.empty());
    }
  }
}

TEST_F(SequenceTest, ItsTweensAreControlledThroughIt) {
  LogCapture capture;
  Tween up = Tweens::Scale(tf, 2.f, 0.2f);
  TweenSequence s = Tweens::Sequence().Append(up);
  // Both calls are refused with a log message. Had either taken effect, the scale could not reach
  // 2 in the two ticks below.
  up.Kill();
  up.Pause();
  EXPECT_TRUE(up.IsActive());
  EXPECT_TRUE(capture.Contains("through its sequence"));
  EXPECT_EQ(Tweens::Kill(tf), 0);  // the sequence has no target; its tween is out of reach
  Run(2);
  EXPECT_EQ(Scale(), 2.f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, RefusesWhatCannotJoin) {
  LogCapture capture;
  Tween started = Tweens::Scale(tf, 2.f, 1);
  Run(1);
  TweenSequence s = Tweens::Sequence();
  TweenSequence other = Tweens::Sequence();
  Tween fresh = Tweens::LocalMove(tf, {1, 0, 0}, 0.2f);
  // Only fresh is accepted: started has already played a frame, s is the sequence itself and
  // Tween() is an empty handle. A refusal leaves the chain usable, and the length comes to 0.2.
  s.Append(started).Append(s).Append(Tween()).Append(fresh);
  other.Append(fresh);  // already in s
  EXPECT_NEAR(s.Duration(), 0.2f, 1e-6f);
  EXPECT_EQ(other.Duration(), 0.f);
  EXPECT_TRUE(capture.Contains("before it starts"));
  EXPECT_TRUE(capture.Contains("cannot contain itself"));
  EXPECT_TRUE(capture.Contains("Only a live tween"));
  // One tick starts s without finishing it, so the interval below is refused and the length stays
  // 0.2 instead of growing to 1.2.
  Run(1);
  s.AppendInterval(1);
  EXPECT_TRUE(capture.Contains("cannot change once it has started"));
  EXPECT_NEAR(s.Duration(), 0.2f, 1e-6f);
}

TEST_F(SequenceTest, RestartLoopReplaysFromTheFirstValues) {
  int completes = 0;
  PunchAndReturn()
      .InsertCallback(0.2f, Note("top"))
      .SetLoops(2)
      .OnComplete([&] { ++completes; });
  std::vector<float> seen;
  for (int i = 0; i < 9; ++i) {
    world.Tick(kStep);
    seen.push_back(Scale());
  }
  const std::vector<float> expected = {1.25f, 1.5f, 1.25f, 1, 1.25f, 1.5f, 1.25f, 1, 1};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i + 1;
  // The callback sits at 0.2 within each 0.4 s loop, so it fires at 0.2 and 0.6, which are frames
  // 2 and 6. Completion waits for the last loop.
  EXPECT_EQ(log, (std::vector<std::string>{"top@2", "top@6"}));
  EXPECT_EQ(completes, 1);
}

// Going backwards, the tween placed first has the last word on a property both animate.
TEST_F(SequenceTest, YoyoLoopPlaysBackwards) {
  // Three tweens of 0.2 s make six ticks out and six back. The return runs 3 to 1, then 1 to 1.5,
  // then 1.5 to 1, each tween going from its end to its recorded start.
  PunchAndReturn().Append(Tweens::Scale(tf, 3.f, 0.2f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
  std::vector<float> seen;
  for (int i = 0; i < 12; ++i) {
    world.Tick(kStep);
    seen.push_back(Scale());
  }
  const std::vector<float> expected = {1.25f, 1.5f, 1.25f, 1, 2, 3, 2, 1, 1.25f, 1.5f, 1.25f, 1};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i + 1;
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, DiesSilentlyWithItsTarget) {
  GameObject* target = new GameObject("target");
  Transform* t = &target->transform();
  TweenSequence s = Tweens::Sequence()
                        .Append(Tweens::Scale(t, 2.f, 0.2f))
                        .AppendCallback(Note("callback"))
                        .SetTarget(t)
                        .OnComplete(Note("done"));
  Run(1);
  // The destroyed object is the target of the sequence itself, so the whole sequence ends, and
  // neither the pending callback nor OnComplete runs.
  DestroyImmediate(target);
  Run(5);
  EXPECT_FALSE(s.IsActive());
  EXPECT_TRUE(log.empty());
}

// A tween inside whose own target dies stops quietly; the rest of the sequence plays on.
TEST_F(SequenceTest, TweenWhoseTargetDiesLeavesTheRestPlaying) {
  GameObject* doomed = new GameObject("doomed");
  Tweens::Sequence()
      .Append(Tweens::Scale(&doomed->transform(), 2.f, 0.2f))
      .Join(Tweens::Scale(tf, 2.f, 0.2f).SetEase(Ease::Linear))
      .AppendCallback(Note("callback"));
  Run(1);
  DestroyImmediate(doomed);
  Run(3);
  EXPECT_EQ(Scale(), 2.f);
  // The callback keeps its place at 0.2, so losing the first tween does not bring it forward.
  EXPECT_EQ(log, std::vector<std::string>{"callback@2"});
}

TEST_F(SequenceTest, NestedSequenceRestartsWithItsParent) {
  TweenSequence inner = Tweens::Sequence().AppendCallback(Note("inner start")).Append(
      Tweens::Scale(tf, 2.f, 0.2f).SetEase(Ease::Linear));
  Tweens::Sequence().Append(inner).AppendInterval(0.1f).SetLoops(2);
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    world.Tick(kStep);
    seen.push_back(Scale());
  }
  // At 0.3 s the first loop ends and the second begins from the inner tween's start value.
  const std::vector<float> expected = {1.5f, 2, 1, 1.5f, 2, 2};
  // Frame 3 shows 1 because the next loop rewinds the inner tween at once. Frame 6 has no loop
  // after it, so the scale rests on 2 and "inner start" is not logged a third time.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "frame " << i + 1;
  EXPECT_EQ(log, (std::vector<std::string>{"inner start@1", "inner start@3"}));
}

}  // namespace
}  // namespace ih
