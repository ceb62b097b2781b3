/*
 * Drives ActorQueue and ActorQueuePath with figures that really walk over the test floor: figures
 * are added, game time is stepped until they stand in their slots, and then order, position,
 * facing and pulling are checked. In the straight line, slot i lies i times arangeOffset from the
 * queue's object, while the path variant spaces its slots along a WalkPath. Long waits go through
 * StepUntil with a time limit, so a figure that never arrives fails the test instead of hanging
 * it.
 */
#include <gtest/gtest.h>

#include "arcade/base/VertexPath.h"
#include "arcade/main/ActorQueue.h"
#include "arcade/main/ActorQueuePath.h"
#include "arcade/main/testing/ActorTown.h"

namespace ih {
namespace {

// A line at the origin growing towards -z, 1.5 apart.
class QueueTest : public ActorTown {
 protected:
  void SetUp() override {
    ActorTown::SetUp();
    queue_ = GameObject::Create("Line")->AddComponent<ActorQueue>();
    queue_->capacity = -1;
    queue_->arangeOffset = {0, 0, -1.5f};
    Step(5);
  }
  // Repeats the offset given in SetUp for a queue at the origin, so the two must change together;
  // slot 2 is at z = -3.
  Vector3 Slot(int i) const { return {0, 0, -1.5f * static_cast<float>(i)}; }
  // An empty queue counts as settled, so add the figures before waiting on this.
  bool AllSettled(ActorQueue& q) {
    for (const Ref<ActorBase>& a : q.actors)
      if (!q.settled(a.get())) return false;
    return true;
  }

  ActorQueue* queue_ = nullptr;
};

TEST_F(QueueTest, PullingTheHeadMovesTheOthersUpAndKeepsTheirOrder) {
  std::vector<Actor*> people;
  for (int i = 0; i < 3; ++i) people.push_back(Figure("P" + std::to_string(i), {-8.f + 4.f * i, 0, -8}));
  for (Actor* p : people) {
    queue_->Add(p);
    StepSeconds(1.5f);  // each one settles before the next arrives
  }
  ASSERT_TRUE(StepUntil([&] { return AllSettled(*queue_); }, 15));
  // A copy, since Pull changes the queue's own list and the checks below compare against the order
  // before it.
  const std::vector<Ref<ActorBase>> before = queue_->actors;
  for (int i = 0; i < 3; ++i) EXPECT_LE(Flat(*before[static_cast<size_t>(i)], Slot(i)), ActorQueue::kSettleDistance);

  ActorBase* head = queue_->Pull();
  EXPECT_EQ(head, before[0].get());
  ASSERT_EQ(queue_->actors.size(), 2u);
  EXPECT_EQ(queue_->actors[0], before[1]);
  EXPECT_EQ(queue_->actors[1], before[2]);
  EXPECT_FALSE(queue_->settled(head));
  EXPECT_TRUE(queue_->CanPull(false)) << "the new head had settled before: it keeps its standing";
  EXPECT_TRUE(StepUntil([&] { return Flat(*before[1], Slot(0)) < 0.2f && Flat(*before[2], Slot(1)) < 0.2f; }, 10));
  EXPECT_LE(Flat(*head, Slot(0)), 1.f) << "the pulled one is no longer moved";
}

TEST_F(QueueTest, WalkersJoiningTogetherAreRankedByThePathTheyHaveLeft) {
  // Added in the order far, nowhere, near, so the expected ranking cannot come from the order of
  // arrival. Near starts about 4.2 units from the head slot and Far 20.
  Actor* far = Figure("Far", {0, 0, -20});
  Actor* nowhere = Figure("Nowhere", {100, 0, 0});  // off the mesh: no path at all
  Actor* near = Figure("Near", {3, 0, -3});
  Step(5);
  queue_->Add(far);
  queue_->Add(nowhere);
  queue_->Add(near);
  Step(8);  // one walker a frame, then the ranking
  ASSERT_EQ(queue_->actors.size(), 3u);
  EXPECT_EQ(queue_->actors[0].get(), near);
  EXPECT_EQ(queue_->actors[1].get(), far);
  EXPECT_EQ(queue_->actors[2].get(), nowhere) << "no usable path ranks last";
}

TEST_F(QueueTest, TheHeadCanBePulledOnceItHasReachedItsSlotAndTurned) {
  EXPECT_FALSE(queue_->CanPull(true)) << "nobody queued";
  Actor* a = Figure("A", {6, 0, 6});
  // Neither this heading, +x, nor the walk towards the origin points to +z, so the facing check
  // below passes only after a real turn. Its limit of 0.95 allows about 18 degrees of error.
  a->transform().set_eulerAngles({0, 90, 0});
  Step();
  queue_->Add(a);
  EXPECT_TRUE(queue_->CanPull(true));
  EXPECT_FALSE(queue_->CanPull(false)) << "still walking";
  ASSERT_TRUE(StepUntil([&] { return queue_->CanPull(false); }, 10));
  EXPECT_LE(Flat(*a, Slot(0)), ActorQueue::kSettleDistance);
  EXPECT_GT(Vector3::Dot(a->transform().forward(), {0, 0, 1}), 0.95f) << "facing the slot in front of the head";
  EXPECT_TRUE(a->animator->GetBool("Idle"));
}

TEST_F(QueueTest, RemovingSomeoneClosesTheGap) {
  Actor* a = Figure("A", {-3, 0, -3});
  Actor* b = Figure("B", {3, 0, -6});
  Actor* stranger = Figure("Stranger", {5, 0, 5});
  queue_->Add(a);
  StepSeconds(1.5f);
  queue_->Add(b);
  ASSERT_TRUE(StepUntil([&] { return AllSettled(*queue_); }, 10));
  EXPECT_FALSE(queue_->Remove(stranger));
  EXPECT_TRUE(queue_->Remove(a));
  a->Walk({8, 0, 8}, "Walk", "Idle", true);  // it leaves, as a customer who gave up would
  EXPECT_TRUE(StepUntil([&] { return Flat(*b, Slot(0)) < 0.2f; }, 10));
  EXPECT_EQ(queue_->Pull(), b);
  EXPECT_EQ(queue_->Pull(), nullptr);
}

TEST_F(QueueTest, AFullQueueIsNotAvailable) {
  // No time is stepped in this test: a figure takes up room from the moment it is added, not when
  // it arrives.
  queue_->capacity = 2;
  EXPECT_TRUE(queue_->available());
  queue_->Add(Figure("A", {2, 0, 2}));
  queue_->Add(Figure("B", {-2, 0, 2}));
  EXPECT_FALSE(queue_->available());
  queue_->Pull();
  EXPECT_TRUE(queue_->available());
}

// An L: 2 units towards -z, then 2 towards +x; slots every unit.
class QueuePathTest : public QueueTest {
 protected:
  ActorQueuePath* PathQueue() {
    // Set up as a template so that points and spacing are in place before the copy wakes. With the
    // copy at (4, 0, 4) the path's corners lie at (4, 0, 4), (4, 0, 2) and (6, 0, 2).
    GameObject* t = Template("Line");
    t->AddComponent<WalkPath>()->points = {{0, 0, 0}, {0, 0, -2}, {2, 0, -2}};
    auto* q = t->AddComponent<ActorQueuePath>();
    q->capacity = -1;
    q->actorDistance = 1;
    GameObject* line = Instantiate(*t, {4, 0, 4}, Quaternion::identity());
    return line->GetComponent<ActorQueuePath>();
  }
};

TEST_F(QueuePathTest, ALineLongerThanItsPathCarriesOnAlongTheLastHeading) {
  ActorQueuePath* q = PathQueue();
  std::vector<Actor*> people;
  for (int i = 0; i < 7; ++i) {
    people.push_back(Figure("P" + std::to_string(i), {-10.f + 2.f * i, 0, 14}));
    q->Add(people.back());
    StepSeconds(1.2f);
  }
  ASSERT_TRUE(StepUntil([&] { return AllSettled(*q); }, 20));
  // The path is 4 long with a slot every unit: indices 0 to 4 cover it, with 2 on the corner, and
  // 5 and 6 run on past its end to x = 7 and 8.
  const Vector3 slots[] = {{4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {5, 0, 2}, {6, 0, 2}, {7, 0, 2}, {8, 0, 2}};
  // Each faces back along the path: towards +z on the first leg, -x on the second and beyond.
  const Vector3 facing[] = {{0, 0, 1}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
  for (size_t i = 0; i < q->actors.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(Flat(*q->actors[i], slots[i]), ActorQueue::kSettleDistance);
    EXPECT_GT(Vector3::Dot(q->actors[i]->transform().forward(), facing[i]), 0.95f);
  }
  EXPECT_NEAR(q->arangeOffset.x, 1.f, 1e-4f) << "the step past the end follows the last leg";
  EXPECT_NEAR(q->arangeOffset.z, 0.f, 1e-4f);
}

TEST_F(QueuePathTest, ThePathMovesWithItsNode) {
  ActorQueuePath* q = PathQueue();
  // This copy is taken before the node is scaled and must still report the new size, so it has to
  // follow the node's transform.
  VertexPath path = q->path;
  EXPECT_FLOAT_EQ(path.length(), 4.f);
  // Distance 3 is the whole first leg of 2 plus 1 along the second: local (1, 0, -2), moved by the
  // node to (5, 0, 2).
  EXPECT_LT(Vector3::Distance(path.GetPointAtDistance(3), {5, 0, 2}), 1e-4f);
  EXPECT_LT(Vector3::Distance(path.GetPointAtDistance(-1), {4, 0, 4}), 1e-4f) << "clamped at the start";
  EXPECT_LT(Vector3::Distance(path.endPoint(), {6, 0, 2}), 1e-4f);
  // A building that grows in scales its contents from nothing.
  q->transform().set_localScale({2, 2, 2});
  EXPECT_FLOAT_EQ(path.length(), 8.f);
  // The local end (2, 0, -2) doubles to (4, 0, -4), and the node at (4, 0, 4) brings it to (8, 0,
  // 0).
  EXPECT_LT(Vector3::Distance(path.endPoint(), {8, 0, 0}), 1e-4f);
}

}  // namespace
}  // namespace ih
