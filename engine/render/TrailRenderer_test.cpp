/*
 * Checks the points a trail records, the ribbons built from them, and the ribbons of line
 * renderers. The trail tests build an object with MakeTrail, move it and step the world with Move,
 * then look at the recorded points or at a frame from BuildFrame. The expected numbers rest on the
 * 1/60 second step and the 0.5 spacing MakeTrail sets.
 */
#include "engine/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/testing/RenderScene.h"

namespace ih {
namespace {

class TrailTest : public testing::RenderScene {
 protected:
  TrailRenderer* MakeTrail(float seconds) {
    auto* go = new GameObject("Bullet");
    auto* t = go->AddComponent<TrailRenderer>();
    t->time = seconds;
    t->minVertexDistance = 0.5f;
    return t;
  }
  // Moves the object `step` along x every frame.
  void Move(TrailRenderer* t, int frames, float step) {
    for (int i = 0; i < frames; ++i) {
      // The move comes before the tick, so the first recorded point lies one step from the origin.
      t->transform().Translate({step, 0, 0}, true);
      world.Tick(kStep);
    }
  }
};

TEST_F(TrailTest, RecordsMovementForItsTimeAndClearForgetsIt) {
  TrailRenderer* t = MakeTrail(0.5f);
  Move(t, 20, 0.2f);
  // Points at least 0.5 apart: every third frame of movement (0.6 apart).
  int count = t->positionCount();
  // Frames 1, 4, 7 and so on to 19 give 7 points; the margin of one allows for float rounding in
  // the summed steps. 20 frames last a third of a second, so none expire yet.
  EXPECT_GE(count, 6);
  EXPECT_LE(count, 8);
  for (int i = 1; i < count; ++i) EXPECT_GE(Vector3::Distance(t->GetPosition(i - 1), t->GetPosition(i)), 0.5f);
  EXPECT_NEAR(t->GetPosition(0).x, 0.2f, 1e-5f) << "oldest first";
  EXPECT_LT(Vector3::Distance(t->GetPosition(count - 1), t->transform().position()), 0.5f);

  // Standing still for longer than the trail's time lets it run out.
  Run(40);
  // 40 frames are about 0.67 seconds, more than the 0.5 the trail keeps.
  EXPECT_EQ(t->positionCount(), 0);

  Move(t, 30, 0.2f);
  ASSERT_GT(t->positionCount(), 0);
  t->Clear();
  EXPECT_EQ(t->positionCount(), 0);
  // Not emitting: nothing new is recorded.
  t->emitting = false;
  Move(t, 10, 0.2f);
  EXPECT_EQ(t->positionCount(), 0);
}

TEST_F(TrailTest, LongTrailsKeepEveryPointInOrderAcrossGrowth) {
  TrailRenderer* t = MakeTrail(100.f);
  // Zero distance records a point on each frame, and 300 frames are only 5 of the 100 seconds, so
  // none expire.
  t->minVertexDistance = 0.f;
  Move(t, 300, 1.f);  // more points than the ring starts with
  ASSERT_EQ(t->positionCount(), 300);
  for (int i = 0; i < 300; ++i) ASSERT_FLOAT_EQ(t->GetPosition(i).x, static_cast<float>(i + 1));
}

TEST_F(TrailTest, RibbonsNarrowAndFadeTowardsTheOldestPoint) {
  TrailRenderer* t = MakeTrail(1.f);
  t->startWidth = 2.f;
  t->endWidth = 0.f;
  t->autodestruct = true;
  // The first point is 29 frames old at the end, an age of about 0.48, so its width is near 1.03
  // against 2 at the object.
  Move(t, 30, 0.2f);
  RenderFrame f;
  render().BuildFrame(f);
  ASSERT_EQ(f.ribbons.size(), 1u);
  const Ribbon& r = f.ribbons[0];
  ASSERT_GE(r.pointCount, 2u);
  const RibbonPoint& oldest = f.ribbonPoints[r.firstPoint];
  const RibbonPoint& newest = f.ribbonPoints[r.firstPoint + r.pointCount - 1];
  EXPECT_LT(oldest.position.x, newest.position.x);
  EXPECT_LT(oldest.width, newest.width);
  EXPECT_LT(oldest.color.a, newest.color.a);
  EXPECT_NEAR(newest.width, 2.f, 0.1f);

  // Autodestruct: once the trail has run out, the object goes.
  Ref<GameObject> go = &t->gameObject();
  Run(90);
  EXPECT_FALSE(go);
}

TEST_F(TrailTest, LinesDrawTheirPointsInWorldOrLocalSpace) {
  auto* go = new GameObject("Aim");
  go->transform().set_position({0, 0, 10});
  auto* line = go->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  line->startWidth = 0.5f;
  line->endWidth = 0.1f;
  line->SetPosition(7, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->GetPosition(7), Vector3::zero());

  struct Case {
    bool world, loop;
    uint32_t points;
    float firstZ;
  };
  // The object sits at z = 10, so only the local-space case starts there. Looping repeats the
  // first point at the end, which turns 3 points into 4.
  for (const Case& c : {Case{true, false, 3, 0.f}, Case{false, false, 3, 10.f}, Case{true, true, 4, 0.f}}) {
    line->useWorldSpace = c.world;
    line->loop = c.loop;
    RenderFrame f;
    render().BuildFrame(f);
    ASSERT_EQ(f.ribbons.size(), 1u);
    EXPECT_EQ(f.ribbons[0].pointCount, c.points);
    EXPECT_FLOAT_EQ(f.ribbonPoints[0].position.z, c.firstZ);
    EXPECT_FLOAT_EQ(f.ribbonPoints[0].width, 0.5f);
    EXPECT_FLOAT_EQ(f.ribbonPoints.back().width, 0.1f);
    if (c.loop) {
      EXPECT_EQ(f.ribbonPoints.back().position, f.ribbonPoints.front().position);
    }
  }
  line->set_positionCount(1);
  RenderFrame f;
  render().BuildFrame(f);
  EXPECT_TRUE(f.ribbons.empty()) << "one point is no line";
}

}  // namespace
}  // namespace ih
