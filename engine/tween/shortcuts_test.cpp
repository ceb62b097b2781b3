/*
 * Checks the tween calls that act on transforms (move, rotate, scale, jump, punch, shake) and the
 * generic ones for fields, colours, values and delayed calls. Tests start a tween, tick the
 * fixture's world by hand and compare the result with numbers worked out for that moment.
 * Table-driven tests run their cases in one world, so they reset the transform or clear leftover
 * tweens between cases. The shake tests also seed the random generator, which makes their samples
 * repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/math/Random.h"
#include "engine/math/testing/MathMatchers.h"
#include "engine/tween/testing/TweenScene.h"

namespace ih {
namespace {

using testing::SameRotation;
using testing::Vec3Near;

// The tweened object sits under a parent at x = 10, so world and local positions differ: local (0,
// 0, 0) reads as world (10, 0, 0). A shortcut that mixed up the two spaces would miss its target.
class ShortcutTest : public testing::TweenScene {
 protected:
  ShortcutTest() {
    parent->transform().set_position({10, 0, 0});
    tf->SetParent(&parent->transform(), false);
  }
  GameObject* parent = new GameObject("parent");
};

TEST_F(ShortcutTest, MovesAndScaleReachTheirTargetsInTheirOwnSpace) {
  struct Case {
    const char* name;
    std::function<Tween()> make;
    std::function<Vector3()> read;
    Vector3 start, end;
  };
  const std::vector<Case> cases = {
      {"move", [&] { return Tweens::Move(tf, {1, 2, 3}, 1); }, [&] { return tf->position(); }, {10, 0, 0}, {1, 2, 3}},
      {"local move", [&] { return Tweens::LocalMove(tf, {1, 2, 3}, 1); }, [&] { return tf->localPosition(); },
       {0, 0, 0}, {1, 2, 3}},
      {"scale", [&] { return Tweens::Scale(tf, 3.f, 1); }, [&] { return tf->localScale(); }, {1, 1, 1}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    // The case before leaves the transform at its own target, so the start pose is put back first.
    tf->set_localPosition({0, 0, 0});
    tf->set_localScale({1, 1, 1});
    Tween t = c.make().SetEase(Ease::Linear);
    Run(5);
    // Linear ease puts half the way at frame 5 of 10; for the world move that is x = (10 + 1) / 2
    // = 5.5.
    EXPECT_THAT(c.read(), Vec3Near((c.start + c.end) * 0.5f, 1e-4f)) << c.name;
    Run(5);
    EXPECT_EQ(c.read(), c.end) << c.name;
    EXPECT_FALSE(t.IsActive()) << c.name;
    // A count of 0 shows that no finished tween is still found under this transform.
    EXPECT_EQ(Tweens::Kill(tf), 0) << c.name;
  }
}

// Reference, Ref and raw pointer must all lead to the same target: the three tweens are counted by
// it and killed before any tick.
TEST_F(ShortcutTest, ShortcutsTargetTheTransformHoweverItIsPassed) {
  Ref<Transform> ref = tf;
  Tweens::Move(*tf, {5, 0, 0}, 1);
  Tweens::LocalJump(ref, {5, 0, 0}, 1, 1, 1);
  Tweens::Scale(tf, 2.f, 1);
  EXPECT_TRUE(Tweens::IsTweening(tf));
  EXPECT_EQ(Tweens::Kill(tf), 3);
}

TEST_F(ShortcutTest, RotationsByEulerTarget) {
  struct Case {
    const char* name;
    std::function<Tween()> make;
    bool local;
    Quaternion half, end;
  };
  // With an unrotated parent, world and local rotation agree.
  parent->transform().set_rotation(Quaternion::identity());
  const std::vector<Case> cases = {
      // The short way: 270 degrees of yaw is reached by turning -90.
      {"fast", [&] { return Tweens::Rotate(tf, {0, 270, 0}, 1); }, false, Quaternion::Euler(0, -45, 0),
       Quaternion::Euler(0, 270, 0)},
      {"beyond 360", [&] { return Tweens::Rotate(tf, {0, 360, 0}, 1, RotateMode::FastBeyond360); }, false,
       Quaternion::Euler(0, 180, 0), Quaternion::identity()},
      {"local fast", [&] { return Tweens::LocalRotate(tf, {90, 0, 0}, 1); }, true, Quaternion::Euler(45, 0, 0),
       Quaternion::Euler(90, 0, 0)},
      {"local beyond 360", [&] { return Tweens::LocalRotate(tf, {0, 0, 540}, 1, RotateMode::FastBeyond360); }, true,
       Quaternion::Euler(0, 0, 270), Quaternion::Euler(0, 0, 180)},
      {"relative", [&] { return Tweens::Rotate(tf, {0, 90, 0}, 1).SetRelative(); }, false, Quaternion::Euler(0, 45, 0),
       Quaternion::Euler(0, 90, 0)},
  };
  for (const Case& c : cases) {
    tf->set_localRotation(Quaternion::identity());
    c.make().SetEase(Ease::Linear);
    Run(5);
    // The halfway check tells a full turn from no turn: 360 degrees of yaw ends on identity but
    // passes 180 at frame 5. Likewise 540 of roll is at 270 halfway and ends at 180.
    EXPECT_THAT(c.local ? tf->localRotation() : tf->rotation(), SameRotation(c.half, 0.01)) << c.name;
    Run(5);
    EXPECT_THAT(c.local ? tf->localRotation() : tf->rotation(), SameRotation(c.end, 0.01)) << c.name;
  }
}

TEST_F(ShortcutTest, LocalRotateTurnsInsideAParent) {
  parent->transform().set_rotation(Quaternion::Euler(0, 90, 0));
  tf->set_localRotation(Quaternion::identity());
  Tweens::LocalRotate(tf, {0, 45, 0}, 1);
  Run(10);
  EXPECT_THAT(tf->localRotation(), SameRotation(Quaternion::Euler(0, 45, 0), 0.01));
  // Yaws about the same axis add up: the parent's 90 plus the local 45.
  EXPECT_THAT(tf->rotation(), SameRotation(Quaternion::Euler(0, 135, 0), 0.01));
}

// The hops lie on a fixed path whatever the ease; the tween lands exactly on the target.
TEST_F(ShortcutTest, LocalJumpHopsAlongTheLineAndLands) {
  for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutCubic}) {
    tf->set_localPosition({0, 0, 0});
    Tweens::LocalJump(tf, {4, 0, 0}, 2, 2, 1).SetEase(ease);
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
      world.Tick(0.025f);
      Vector3 p = tf->localPosition();
      // Two hops span x from 0 to 4, so x = 1 gives 1 / 4 * 2 = 0.5, the middle of the first hop,
      // where the height is 2 * 4 * 0.5 * 0.5 = 2. Rounding near a landing does no harm, since the
      // height is zero at both ends of a hop.
      float hop = std::fmod(p.x / 4 * 2, 1.f);  // where in its hop the point is
      EXPECT_NEAR(p.y, 2 * 4 * hop * (1 - hop), 1e-3f) << Eases::Name(ease) << " at x " << p.x;
      highest = std::max(highest, p.y);
    }
    EXPECT_EQ(tf->localPosition(), (Vector3{4, 0, 0})) << Eases::Name(ease);
    // The samples may straddle the top of a hop, hence the wider tolerance.
    EXPECT_NEAR(highest, 2, 0.05f) << Eases::Name(ease);
  }
  // Start and target are the same point here, so x stays at 4 and only the height changes.
  Tweens::LocalJump(tf, {4, 0, 0}, 2, 1, 1).SetEase(Ease::Linear);
  Run(5);
  EXPECT_THAT(tf->localPosition(), Vec3Near(Vector3(4, 2, 0), 1e-4f));  // one hop: the top is half way
}

TEST_F(ShortcutTest, PunchScaleSpringsAroundTheStartScale) {
  struct Case {
    float elasticity;
    float lowest;  // the first swing back is three quarters of the punch, scaled by the elasticity
  };
  // The lowest values work out as 0.625 at full elasticity, 0.8125 at half, and 1 at zero, where
  // the scale does not dip below its start.
  for (const Case& c : {Case{1, 1 - 0.75f * 0.5f}, Case{0.5f, 1 - 0.75f * 0.25f}, Case{0, 1}}) {
    tf->set_localScale({1, 1, 1});
    Tween t = Tweens::PunchScale(tf, {0.5f, 0.5f, 0}, 1, 4, c.elasticity);
    float highest = 1, lowest = 1;
    for (int i = 0; i < 40; ++i) {
      world.Tick(0.025f);
      highest = std::max(highest, tf->localScale().x);
      lowest = std::min(lowest, tf->localScale().x);
      EXPECT_EQ(tf->localScale().z, 1.f);
    }
    EXPECT_NEAR(highest, 1.5f, 1e-4f) << c.elasticity;
    EXPECT_NEAR(lowest, c.lowest, 1e-3f) << c.elasticity;
    EXPECT_EQ(tf->localScale(), (Vector3{1, 1, 1})) << c.elasticity;
    EXPECT_FALSE(t.IsActive());
  }
}

class ShakeTest : public ShortcutTest {
 protected:
  // Local rotation at every 1/50 s over a one-second shake.
  std::vector<Quaternion> Shake(uint64_t seed, Vector3 strength, float randomness = 90, bool fade = true) {
    // Seeding before the tween is made ties the whole shake to the seed.
    Random::InitState(seed);
    tf->set_localRotation(start);
    Tweens::ShakeRotation(tf, 1, strength, 10, randomness, fade);
    std::vector<Quaternion> samples;
    // Fifty ticks of 0.02 s cover the full second, so the last sample is the end pose.
    for (int i = 0; i < 50; ++i) {
      world.Tick(0.02f);
      samples.push_back(tf->localRotation());
    }
    return samples;
  }
  Quaternion start = Quaternion::Euler(0, 30, 0);
};

TEST_F(ShakeTest, StaysWithinItsStrengthAndEndsOnTheStart) {
  std::vector<Quaternion> s = Shake(7, {0, 0, 20});
  double widest = 0;
  for (const Quaternion& q : s) {
    double gap = testing::RotationGapDegrees(q, start);
    widest = std::max(widest, gap);
    EXPECT_LE(gap, 20.01);
    // Only the roll axis has strength, so the forward direction never moves.
    EXPECT_THAT(q * Vector3::forward(), Vec3Near(start * Vector3::forward(), 1e-4f));
  }
  // Rules out a shake that keeps the upper limit by hardly moving.
  EXPECT_GT(widest, 10);
  EXPECT_THAT(s.back(), SameRotation(start, 1e-3));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(ShakeTest, FadesOutOnlyWhenAsked) {
  // Largest angle from the start over samples [from, to). Sample i is taken at (i + 1) * 0.02 s,
  // so 35 to 45 covers 0.72 s to 0.90 s.
  auto widestIn = [&](const std::vector<Quaternion>& s, size_t from, size_t to) {
    double w = 0;
    for (size_t i = from; i < to; ++i) w = std::max(w, testing::RotationGapDegrees(s[i], start));
    return w;
  };
  std::vector<Quaternion> faded = Shake(3, {15, 15, 15}, 0, true);
  // Same seed and strength as the faded run, so only the fade can account for a difference.
  std::vector<Quaternion> steady = Shake(3, {15, 15, 15}, 0, false);
  EXPECT_LT(widestIn(faded, 35, 45), 0.5 * widestIn(faded, 0, 10));
  EXPECT_GT(widestIn(steady, 35, 45), 0.8 * widestIn(steady, 0, 10));
}

TEST_F(ShakeTest, FollowsTheSeed) {
  EXPECT_EQ(Shake(11, {10, 20, 30}), Shake(11, {10, 20, 30}));
  EXPECT_NE(Shake(11, {10, 20, 30}), Shake(12, {10, 20, 30}));
}

// ---- generic calls the UI and render modules build on ---------------------------------------------

struct Bar : Behaviour {
  float fillAmount = 0;
  Color color = Color::white();
};

TEST_F(ShortcutTest, FieldTweenTargetsItsObject) {
  Bar* bar = go->AddComponent<Bar>();
  Tween t = Tweens::To(bar, &Bar::fillAmount, 1, 1).SetEase(Ease::Linear);
  Run(5);
  EXPECT_NEAR(bar->fillAmount, 0.5f, 1e-4f);
  // No SetTarget was needed: the object whose field is tweened is the target, and destroying it
  // ends the tween.
  EXPECT_TRUE(Tweens::IsTweening(bar));
  DestroyImmediate(bar);
  Run(1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(ShortcutTest, FadeKeepsTheRestOfTheColour) {
  Bar* bar = go->AddComponent<Bar>();
  Tweens::Fade([bar] { return bar->color; }, [bar](Color c) { bar->color = c; }, 0, 1).SetEase(Ease::Linear);
  Run(3);
  // The fade has to read the colour afresh and change alpha alone; writing back a colour stored at
  // the start would return g to 1.
  bar->color.g = 0;  // something else tints it meanwhile
  Run(2);
  EXPECT_EQ(bar->color.g, 0.f);
  EXPECT_NEAR(bar->color.a, 0.5f, 1e-4f);
  Run(5);
  EXPECT_EQ(bar->color, Color(1, 0, 1, 0));
}

TEST_F(ShortcutTest, ColourTweenBlendsEveryChannel) {
  Bar* bar = go->AddComponent<Bar>();
  Tweens::Color([bar] { return bar->color; }, [bar](Color c) { bar->color = c; }, Color(1, 0, 0, 0), 1)
      .SetEase(Ease::Linear)
      .SetTarget(bar);
  Run(5);
  EXPECT_NEAR(bar->color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(bar->color.a, 0.5f, 1e-4f);
  // Completing by target at half time jumps to the end colour and counts one tween.
  EXPECT_EQ(Tweens::Kill(bar, true), 1);
  EXPECT_EQ(bar->color, Color(1, 0, 0, 0));
}

TEST_F(ShortcutTest, ValueRunsFromAFixedStart) {
  std::vector<Vector2> seen;
  Tweens::Value(Vector2{2, 0}, Vector2{0, 4}, 0.2f, [&](Vector2 v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Run(3);
  // Two 0.1 s frames fill the 0.2 s, and the third adds no call. The start value itself is not
  // reported: the first call already has the midpoint (1, 2).
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0].x, 1, 1e-4f);
  EXPECT_NEAR(seen[0].y, 2, 1e-4f);
  EXPECT_EQ(seen[1], (Vector2{0, 4}));
}

TEST_F(ShortcutTest, DelayedCallFiresOnceOnItsClock) {
  struct Case {
    const char* name;
    bool realtime;
    float timeScale;
    int firesAtFrame;  // -1: not within 10 frames
  };
  // At double speed each frame is worth 0.2 s, so 0.3 s is passed in frame 2; at normal speed it
  // takes frame 3.
  for (const Case& c : {Case{"game time", false, 1, 3}, Case{"game time, frozen", false, 0, -1},
                        Case{"real time, frozen", true, 0, 3}, Case{"game time, doubled", false, 2, 2}}) {
    Time::set_timeScale(c.timeScale);
    int fired = 0, firedAt = -1;
    Tweens::DelayedCall(0.3f, [&] { ++fired; }).SetUpdate(c.realtime);
    for (int f = 1; f <= 10; ++f) {
      world.Tick(kStep);
      if (fired && firedAt < 0) firedAt = f;
    }
    EXPECT_EQ(firedAt, c.firesAtFrame) << c.name;
    EXPECT_EQ(fired, c.firesAtFrame < 0 ? 0 : 1) << c.name;
    // The frozen call is still pending and holds a reference to this pass's counter, so it must go
    // before the next case lets time run.
    Tweens::KillAll();
  }
  Time::set_timeScale(1);
}

}  // namespace
}  // namespace ih
