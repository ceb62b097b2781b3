/*
 * Pins down the numbers that easing has to produce. The first tests call Eases::Evaluate directly:
 * a table of quarter points, dense sampling for overshoot and flash peaks, and times outside the
 * valid range. The last two attach an AnimationCurve to a live tween and step the scene, so they
 * also cover how the eased fraction is applied between start and end value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/testing/TweenScene.h"

namespace ih {
namespace {

TEST(EaseTest, KnownPoints) {
  struct Case {
    Ease ease;
    float at[5];  // t = 0, 0.25, 0.5, 0.75, 1
  };
  // Each row follows from its formula: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375. InOutFlash,
  // with no parameter given, goes out and back, so it peaks at 0.5 and ends on 0.
  const std::vector<Case> cases = {
      {Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
      {Ease::InSine, {0, 0.0761205f, 0.2928932f, 0.6173166f, 1}},
      {Ease::OutSine, {0, 0.3826834f, 0.7071068f, 0.9238795f, 1}},
      {Ease::InOutSine, {0, 0.1464466f, 0.5f, 0.8535534f, 1}},
      {Ease::InQuad, {0, 0.0625f, 0.25f, 0.5625f, 1}},
      {Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
      {Ease::InOutQuad, {0, 0.125f, 0.5f, 0.875f, 1}},
      {Ease::InCubic, {0, 0.015625f, 0.125f, 0.421875f, 1}},
      {Ease::OutCubic, {0, 0.578125f, 0.875f, 0.984375f, 1}},
      {Ease::InOutCubic, {0, 0.0625f, 0.5f, 0.9375f, 1}},
      {Ease::InExpo, {0, 0.0055243f, 0.03125f, 0.1767767f, 1}},
      {Ease::OutExpo, {0, 0.8232233f, 0.96875f, 0.9944757f, 1}},
      {Ease::InOutExpo, {0, 0.015625f, 0.5f, 0.984375f, 1}},
      {Ease::InBack, {0, -0.0641366f, -0.0876975f, 0.1825903f, 1}},
      {Ease::OutBack, {0, 0.8174097f, 1.0876975f, 1.0641366f, 1}},
      {Ease::InOutBack, {0, -0.0996818f, 0.5f, 1.0996818f, 1}},
      {Ease::OutBounce, {0, 0.4726563f, 0.765625f, 0.9726563f, 1}},
      {Ease::OutElastic, {0, 0.9116117f, 1.015625f, 1.0055243f, 1}},
      {Ease::InOutFlash, {0, 0.5f, 1, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i) {
      float t = float(i) / 4.f;
      EXPECT_NEAR(Eases::Evaluate(c.ease, t), c.at[i], 1e-5f) << Eases::Name(c.ease) << " at " << t;
    }
    // Ends are exact, so a finished tween sits on its end value.
    if (c.ease != Ease::InOutFlash) {
      EXPECT_EQ(Eases::Evaluate(c.ease, 0.f), 0.f) << Eases::Name(c.ease);
      EXPECT_EQ(Eases::Evaluate(c.ease, 1.f), 1.f) << Eases::Name(c.ease);
    }
  }
}

TEST(EaseTest, BackEasesOvershootByAboutTenPercent) {
  // The seeds sit on the wrong side on purpose: the sample at t = 0 pulls the lows down and later
  // ones raise the highs.
  float lowest = 1, highest = 0, inOutLow = 1, inOutHigh = 0;
  for (int i = 0; i <= 1000; ++i) {
    float t = float(i) / 1000.f;
    lowest = std::min(lowest, Eases::Evaluate(Ease::InBack, t));
    highest = std::max(highest, Eases::Evaluate(Ease::OutBack, t));
    inOutLow = std::min(inOutLow, Eases::Evaluate(Ease::InOutBack, t));
    inOutHigh = std::max(inOutHigh, Eases::Evaluate(Ease::InOutBack, t));
  }
  EXPECT_NEAR(lowest, -0.1f, 0.001f);
  EXPECT_NEAR(highest, 1.1f, 0.001f);
  EXPECT_NEAR(inOutLow, -0.1f, 0.001f);
  EXPECT_NEAR(inOutHigh, 1.1f, 0.001f);
  // A larger overshoot goes further.
  EXPECT_LT(Eases::Evaluate(Ease::InBack, 0.5f, 3.f), Eases::Evaluate(Ease::InBack, 0.5f));
}

TEST(EaseTest, FlashStrokesDecideWhereItEnds) {
  struct Case {
    float strokes;
    float atEnd;
    int peaks;  // times it touches the end value
  };
  // An odd stroke count ends on 1, an even one on 0. Three strokes go up, down and up, touching
  // the end value twice. Zero strokes act like one, and 2.4 like 2.
  const std::vector<Case> cases = {{1, 1, 1}, {2, 0, 1}, {3, 1, 2}, {4, 0, 2}, {0, 1, 1}, {2.4f, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Eases::Evaluate(Ease::InOutFlash, 1.f, c.strokes), c.atEnd) << c.strokes << " strokes";
    int peaks = 0;
    bool high = false;
    // 1200 divides evenly by 1, 2, 3 and 4, so every peak lands on a sample; with 3 strokes they
    // are samples 400 and 1200. The flag makes neighbouring high samples count as one peak.
    for (int i = 0; i <= 1200; ++i) {
      bool now = Eases::Evaluate(Ease::InOutFlash, float(i) / 1200.f, c.strokes) > 0.999f;
      if (now && !high) ++peaks;
      high = now;
    }
    EXPECT_EQ(peaks, c.peaks) << c.strokes << " strokes";
  }
}

TEST(EaseTest, TimeOutsideZeroToOneIsClamped) {
  EXPECT_EQ(Eases::Evaluate(Ease::OutQuad, -0.5f), 0.f);
  EXPECT_EQ(Eases::Evaluate(Ease::OutQuad, 2.f), 1.f);
  // NaN fails every ordered comparison, so a clamp has to handle it deliberately; the expected
  // result is the start of the ease.
  EXPECT_EQ(Eases::Evaluate(Ease::InBack, std::numeric_limits<float>::quiet_NaN()), 0.f);
}

class CurveEaseTest : public testing::TweenScene {};

// Designer open/close curves: out to the end value at half time and back again.
TEST_F(CurveEaseTest, CurveDrivesTheTween) {
  // The curve's last key is 0, so this tween finishes on its start value: 2 + (4 - 2) * 0 = 2.
  AnimationCurve openClose({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
  value = 2;
  ValueTo(4, 1).SetEase(openClose);
  Run(5);
  EXPECT_NEAR(value, 4, 1e-4f);
  Run(5);
  EXPECT_NEAR(value, 2, 1e-4f);
}

TEST_F(CurveEaseTest, EmptyCurveFallsBackToLinear) {
  LogCapture log;
  ValueTo(1, 1).SetEase(AnimationCurve());
  Run(5);
  // Half way, linear gives 0.5, while OutQuad, the default in a tween record, would give 0.75.
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  EXPECT_TRUE(log.Contains("empty curve"));
}

}  // namespace
}  // namespace ih
