#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/AllocCounter.h"
#include "engine/tween/testing/TweenScene.h"

namespace ih {
namespace {

struct Gauge : Behaviour {
  float fillAmount = 0;
  Color color = Color::white();
};

class TweenAllocTest : public testing::TweenScene {
 protected:
  // A pick-up that flies in, and is sent again as soon as it lands.
  struct Flyer {
    TweenAllocTest* test;
    Transform* tf;
    int landings = 0;
    void Send() {
      tf->set_localPosition({0, 0, 0});
      Tweens::LocalMove(tf, {1, 2, 3}, 0.15f).OnComplete([this] {
        ++landings;
        Send();
      });
    }
  };
};

// Hundreds of live tweens of every kind, some of them ending and being replaced every few frames.
TEST_F(TweenAllocTest, SteadyFramesAllocateNothing) {
  std::vector<Gauge*> gauges;
  for (int i = 0; i < 60; ++i) {
    auto* g = (new GameObject("gauge"))->AddComponent<Gauge>();
    gauges.push_back(g);
    Transform* t = &g->transform();
    const float s = 0.3f + 0.01f * float(i);
    Tweens::To(g, &Gauge::fillAmount, 1, s).SetLoops(-1, LoopType::Yoyo);
    Tweens::Fade([g] { return g->color; }, [g](Color c) { g->color = c; }, 0, s).SetLoops(-1, LoopType::Yoyo);
    Tweens::Move(t, {1, 0, float(i)}, s).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutFlash);
    Tweens::Rotate(t, {0, 180, 0}, s).SetLoops(-1).SetUpdate(true);
    Tweens::PunchScale(t, {0.2f, 0.2f, 0.2f}, s).SetLoops(-1);
    Tweens::LocalJump(t, {0, 0, 2}, 1, 2, s).SetLoops(-1, LoopType::Yoyo).SetDelay(0.05f);
    if (i % 4 == 0) Tweens::ShakeRotation(t, s, 10.f).SetLoops(-1);
  }
  std::vector<Flyer> flyers;
  flyers.reserve(40);
  for (int i = 0; i < 40; ++i) flyers.push_back({this, &(new GameObject("flyer"))->transform()});
  for (Flyer& f : flyers) f.Send();
  Tweens::Sequence()
      .Append(Tweens::Scale(tf, 1.2f, 0.1f))
      .Append(Tweens::Scale(tf, 1.f, 0.1f))
      .AppendCallback([this] { value += 1; })
      .SetLoops(-1);
  const int live = Tweens::ActiveCount();
  ASSERT_GT(live, 400);

  for (int i = 0; i < 30; ++i) world.Tick(1 / 60.f);  // pools and lists reach their working size
  testing::AllocationScope scope;
  for (int i = 0; i < 120; ++i) world.Tick(1 / 60.f);
  EXPECT_EQ(scope.count(), 0u);

  EXPECT_EQ(Tweens::ActiveCount(), live);
  EXPECT_GT(flyers[0].landings, 10);  // the churn really happened
  EXPECT_GT(value, 5.f);
}

}  // namespace
}  // namespace ih
