/*
 * Tests where the layouts put a container's products and how the items travel there. Container
 * builds an object with a layout and a ProductContainer; pulling an item starts a timed move to
 * the place the layout chooses, and the tests step game time to look at the item during the move
 * and after it lands. Carried stacks take their timing from the shared SequencerHelper, while rows
 * and shelves use their own tweenDuration. Two tests call the helper directly to check callbacks
 * and competing moves without a container.
 */
#include <gtest/gtest.h>

#include "arcade/base/SequencerHelper.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/ProductContainer.h"
#include "arcade/main/ShelfSequencer.h"
#include "arcade/main/SimpleProductContainerSequencer.h"
#include "engine/device/Haptics.h"

namespace ih {
namespace {

class SequencerTest : public ArcadeTest {
 protected:
  template <typename Layout>
  ProductContainer* Container(const std::string& name, Layout** layout = nullptr) {
    GameObject* go = GameObject::Create(name);
    auto* l = go->AddComponent<Layout>();
    if (layout) *layout = l;
    return go->AddComponent<ProductContainer>();
  }
  // An apple whose stacking box is `height` high.
  ProductItem* Item(float height, Vector3 at = {}) {
    ProductItem* item = Apple()->Generate(nullptr);
    item->transform().set_position(at);
    // The centre sits at half the height, so the box stands on the item's origin: a height of 0.5
    // spans y from 0 to 0.5.
    item->set_bounds(Bounds({0, height / 2, 0}, {1, height, 1}));
    return item;
  }
  // Read from the helper's settings so that the waits follow the configured duration.
  float AnimDuration() { return SequencerHelper::Instance().Stacking().AnimDuration; }
};

TEST_F(SequencerTest, ACarriedStackRisesByEachItemsHeight) {
  CarryProductSequencer* layout = nullptr;
  ProductContainer* stack = Container<CarryProductSequencer>("Stack", &layout);
  layout->offset = {0, 1, 0};
  std::vector<ProductItem*> items = {Item(1, {3, 0, 0}), Item(0.5f, {0, 0, 3}), Item(2, {-3, 2, 0})};
  for (ProductItem* i : items) stack->Pull(i, nullptr);

  Step();
  EXPECT_FALSE(items[0]->isStacked) << "still flying";
  StepSeconds(AnimDuration() + 0.05f);
  // Each place is the offset plus the heights below it: 1, then 1 + 1 = 2, then 2 + 0.5 = 2.5. The
  // last item's own height of 2 moves nothing here.
  const float heights[] = {1, 2, 2.5f};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->transform().localPosition(), (Vector3{0, heights[i], 0})) << i;
    EXPECT_TRUE(items[i]->isStacked) << i;
  }
  EXPECT_EQ(SequencerHelper::Instance().movingCount(), 0);
}

TEST_F(SequencerTest, TheMoveHopsOnTheWay) {
  ProductContainer* stack = Container<CarryProductSequencer>("Stack");
  ProductItem* item = Item(1, {4, 0, 0});
  stack->Pull(item, nullptr);
  float highest = 0;
  // The 20 frames have to outlast the move, because the last check expects the item to have
  // landed. Sampling after each frame can miss the exact peak, which is why 80 per cent of
  // MaxElevation is enough.
  for (int i = 0; i < 20; ++i) {
    Step();
    highest = std::max(highest, item->transform().localPosition().y);
  }
  const float elevation = SequencerHelper::Instance().Stacking().MaxElevation;
  EXPECT_GT(highest, elevation * 0.8f) << "the hop peaks near MaxElevation above the straight line";
  EXPECT_EQ(item->transform().localPosition(), Vector3::zero());
}

TEST_F(SequencerTest, ASecondReorderRestartsFlyingItemsAndLeavesLandedOnesAlone) {
  ProductContainer* stack = Container<CarryProductSequencer>("Stack");
  ProductItem* landed = Item(1);
  stack->Pull(landed, nullptr);
  StepSeconds(AnimDuration() + 0.05f);
  ASSERT_TRUE(landed->isStacked);
  landed->transform().set_localPosition({0, 0, 7});  // a landed item is never moved again

  ProductItem* flying = Item(1, {6, 0, 0});
  stack->Pull(flying, nullptr);
  StepSeconds(AnimDuration() * 0.6f);
  ASSERT_FALSE(flying->isStacked);
  stack->Pull(Item(1, {-6, 0, 0}), nullptr);  // reorders again while `flying` is on its way
  // The first move is now 1.2 durations old and would have landed, but the restarted one is only
  // at 0.6. The 0.5 that follows brings it to 1.1, past its end.
  StepSeconds(AnimDuration() * 0.6f);
  EXPECT_FALSE(flying->isStacked) << "its move started over from where it was";
  StepSeconds(AnimDuration() * 0.5f);
  EXPECT_TRUE(flying->isStacked);
  // The height of 1 comes from the landed item's box, not from where that item is now, as it was
  // shifted to z = 7.
  EXPECT_EQ(flying->transform().localPosition(), (Vector3{0, 1, 0}));
  EXPECT_EQ(landed->transform().localPosition(), (Vector3{0, 0, 7}));
}

TEST_F(SequencerTest, RotationIsLeftAloneUnlessStacksAreScrambled) {
  ProductContainer* stack = Container<CarryProductSequencer>("Stack");
  ProductItem* plain = Item(1);
  stack->Pull(plain, nullptr);
  const Quaternion tilted = Quaternion::Euler(0, 30, 0);
  // Tilted after the move has begun, so a move that wrote the rotation would wipe this out before
  // the check.
  plain->transform().set_localRotation(tilted);
  StepSeconds(AnimDuration() + 0.05f);
  EXPECT_LT(Quaternion::Angle(plain->transform().localRotation(), tilted), 0.01f);

  SequencerHelper::Instance().Stacking().ScrambleCharacterStacks = true;
  for (int i = 0; i < 8; ++i) {
    ProductItem* item = Item(1);
    stack->Pull(item, nullptr);
    StepSeconds(AnimDuration() + 0.05f);
    const Vector3 e = item->transform().localEulerAngles();
    // Euler angles come back in the range up to 360, so DeltaAngle folds them first: 355 becomes
    // -5 and passes a limit of 5. Angles near a half turn pass too, as 178 is 2 away from 180.
    auto within = [](float degrees, float limit) {
      const float d = std::fabs(Mathf::DeltaAngle(0, degrees));
      return d <= limit + 1e-3f || std::fabs(d - 180) <= limit + 1e-3f;
    };
    EXPECT_TRUE(within(e.x, 5) && within(e.y, 10) && within(e.z, 5)) << e.x << " " << e.y << " " << e.z;
  }
}

TEST_F(SequencerTest, AnItemDestroyedInFlightStopsWithoutItsCallback) {
  ProductItem* item = Item(1, {5, 0, 0});
  int landed = 0;
  SequencerHelper::Instance().MoveObjectTo(nullptr, item, Vector3::zero(), Quaternion::identity(), false, true,
                                           [&] { ++landed; }, true);
  // A few frames in, so the item is destroyed during its move and not before it starts. The helper
  // must then drop the move, leaving movingCount at 0.
  Step(3);
  Destroy(&item->gameObject());
  StepSeconds(AnimDuration() + 0.1f);
  EXPECT_EQ(landed, 0);
  EXPECT_EQ(SequencerHelper::Instance().movingCount(), 0);
}

TEST_F(SequencerTest, AMoveAlreadyRunningIgnoresANewOneUnlessItOverrides) {
  ProductItem* item = Item(1, {5, 0, 0});
  SequencerHelper& helper = SequencerHelper::Instance();
  int first = 0, second = 0;
  helper.MoveObjectTo(nullptr, item, {0, 0, 0}, Quaternion::identity(), false, false, [&] { ++first; }, false);
  // Asked for while the first move is still running and without overriding it, so the whole call
  // is dropped: neither its target at z = 9 nor its callback takes effect.
  helper.MoveObjectTo(nullptr, item, {0, 0, 9}, Quaternion::identity(), false, false, [&] { ++second; }, false);
  StepSeconds(AnimDuration() + 0.05f);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(item->transform().localPosition(), Vector3::zero());
}

TEST_F(SequencerTest, TheHelperSurvivesSceneLoadsAndStacksWithoutARecordUseDefaults) {
  SequencerHelper& helper = SequencerHelper::Instance();
  EXPECT_EQ(helper.gameObject().name(), "SequencerHelper");
  EXPECT_EQ(helper.Stacking().AnimDuration, 0.3f);
  world().LoadSceneNow("NoSuchScene");
  Step();
  EXPECT_TRUE(SequencerHelper::Exists());

  Restart();
  // The root must change before Instance() is next called, since that call creates the new world's
  // helper, which then finds no record and falls back to a default StackingConfig. Exists() only
  // asks and creates nothing.
  Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "arcade/main");  // no StackingConfig there
  EXPECT_FALSE(SequencerHelper::Exists()) << "one per world";
  EXPECT_EQ(SequencerHelper::Instance().Stacking().AnimDuration, StackingConfig().AnimDuration);
  EXPECT_TRUE(log_->Contains("no StackingConfig record"));
}

TEST_F(SequencerTest, ARowSlidesEachItemToItsPlace) {
  SimpleProductContainerSequencer* layout = nullptr;
  ProductContainer* row = Container<SimpleProductContainerSequencer>("Row", &layout);
  layout->offset = {1, 0, 0};
  layout->arrangeOffset = {0, 0, 2};
  for (int i = 0; i < 3; ++i) row->Pull(Item(1, {0, 5, 0}), nullptr);
  // The next Pull lays the row out again, and that must bring this scale back to one as well as
  // move the items. Item i ends at offset plus i times arrangeOffset, so the fourth is at (1, 0,
  // 6).
  row->products[0]->transform().set_localScale(Vector3::zero());
  row->Pull(Item(1), nullptr);
  StepSeconds(layout->tweenDuration + 0.05f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(row->products[i]->transform().localPosition(), (Vector3{1, 0, 2.f * i})) << i;
    EXPECT_EQ(row->products[i]->transform().localScale(), Vector3::one()) << i;
  }
  row->UseProduct(0, nullptr);
  StepSeconds(layout->tweenDuration + 0.05f);
  EXPECT_EQ(row->products[0]->transform().localPosition(), (Vector3{1, 0, 0})) << "the rest move up";
}

TEST_F(SequencerTest, AShelfFillsTheNearestFreeSlotFirst) {
  ShelfSequencer* layout = nullptr;
  ProductContainer* shelf = Container<ShelfSequencer>("Shelf", &layout);
  Transform* a = &GameObject::Create("A", &shelf->transform())->transform();
  Transform* b = &GameObject::Create("B", &shelf->transform())->transform();
  a->set_position({2, 0, 0});
  b->set_position({0, 0, 1});
  // A is listed first but lies farther from the items, so filling the nodes in list order would
  // fail the first check.
  layout->nodes = {a, b};
  layout->jumpHeight = 1;
  EXPECT_EQ(layout->GetCapacity(), 2);

  ProductItem* first = Item(1, {0, 0, 0});
  shelf->Pull(first, nullptr);
  EXPECT_EQ(first->transform().parent(), b) << "B is nearer (1 against 2)";
  ProductItem* second = Item(1, {0, 0, 0});
  shelf->Pull(second, nullptr);
  EXPECT_EQ(second->transform().parent(), a) << "the only free slot, though farther";
  StepSeconds(layout->tweenDuration + 0.05f);
  EXPECT_EQ(second->transform().position(), (Vector3{2, 0, 0}));

  ProductItem* extra = Item(1);
  // A full shelf does not refuse the item: it joins the container and is parented to the shelf
  // itself instead of a node.
  shelf->Pull(extra, nullptr);
  EXPECT_EQ(extra->transform().parent(), &shelf->transform()) << "no slot left: it waits on the shelf";
  shelf->UseProduct(first, nullptr);
  shelf->UseProduct(extra, nullptr);
  // From (5, 0, 5) A is nearer, about 5.8 against 6.4 for B, but the second item still holds it,
  // so B, freed by taking the first item, is the one left.
  ProductItem* again = Item(1, {5, 0, 5});
  shelf->Pull(again, nullptr);
  EXPECT_EQ(again->transform().parent(), b) << "a slot is free again once its item is taken";
}

}  // namespace
}  // namespace ih
