/*
 * Runs a small shop in simulated time and follows customers from the door to the shelf, into the
 * line, to the counter and out again. The life cycle ties those places together and says whether
 * another customer is wanted, the requester spawns the figure under the door, and a listener on
 * the counter counts what is consumed. The tests stock the shelf, wait with StepUntil for a state
 * to appear and then compare product counts. The seconds given to StepUntil are limits, not
 * expected durations.
 */
#include <gtest/gtest.h>

#include "arcade/main/ActorMarkers.h"
#include "arcade/main/ActorQueue.h"
#include "arcade/main/ActorRequester.h"
#include "arcade/main/CustomerLifeCycle.h"
#include "arcade/main/testing/ActorTown.h"

namespace ih {
namespace {

// A shelf customers buy apples from (workers would fill it too), a counter with its line, a door.
class CustomerTest : public ActorTown {
 protected:
  void SetUp() override {
    ActorTown::SetUp();
    shelf_ = Place("Shelf", {-6, 0, 6}, {{Apple()}, 4, true, true});
    counter_ = Place("Counter", {6, 0, 6}, {{Apple()}, -2, true, false});
    consumed_ = 0;
    counter_->ProductConsumed.AddListener([this](ProductDefinitionBase*) { ++consumed_; });
    line_ = GameObject::Create("Line", &shop_->transform())->AddComponent<ActorQueue>();
    line_->transform().set_position({6, 0, 4});
    line_->capacity = 3;
    line_->arangeOffset = {0, 0, -1.5f};

    GameObject* people = GameObject::Create("Customers", &shop_->transform());
    GameObject* door = GameObject::Create("Door", &people->transform());
    door->transform().set_position({0, 0, -12});
    requester_ = people->AddComponent<ActorRequester>();
    GameObject* customer = FigureTemplate("Customer", 3);
    // Added before the requester is given its template below, since that line looks the Actor up
    // on this object.
    customer->AddComponent<DemanderActor>();
    requester_->actorTemplate = customer->GetComponent<Actor>();
    requester_->spawnTransform = &door->transform();
    cycle_ = GameObject::Create("Buyers", &people->transform())->AddComponent<CustomerLifeCycle>();
    cycle_->shelf = shelf_->GetComponent<ActorSupplyJob>();
    cycle_->counter = counter_->GetComponent<ActorDemandJob>();
    cycle_->queue = line_;
    // An equal minimum and maximum fix the demand at two apples; the product and consumption
    // counts in the tests rely on it.
    cycle_->minProducts = cycle_->maxProducts = 2;
  }
  // Waits up to 5 simulated seconds for the customer count to rise above its value at the call,
  // then returns the door's last child, which is the newest arrival. Returns null when nobody
  // comes, so callers assert on the result.
  ActorBase* NextCustomer() {
    const int before = requester_->customerCount();
    if (!StepUntil([&] { return requester_->customerCount() > before; }, 5)) return nullptr;
    Transform& door = *requester_->spawnTransform;
    return door.GetChild(door.childCount() - 1)->gameObject().GetComponent<ActorBase>();
  }

  ProductAllocater* shelf_ = nullptr;
  ProductAllocater* counter_ = nullptr;
  int consumed_ = 0;
  ActorQueue* line_ = nullptr;
  ActorRequester* requester_ = nullptr;
  CustomerLifeCycle* cycle_ = nullptr;
};

TEST_F(CustomerTest, ACustomerBuysAtTheShelfQueuesIsServedAtTheCounterAndLeaves) {
  // One apple against a demand of two, so the customer has to stay at the shelf until more arrive.
  Give(*shelf_->container, Apple(), 1);
  cycle_->customerLimit = 1;
  // A Ref turns false once its object is destroyed, which is how the end of the visit is detected
  // below; a raw pointer could not tell.
  Ref<ActorBase> c = NextCustomer();
  ASSERT_TRUE(c);
  ASSERT_TRUE(StepUntil([&] { return c->container->productCount() == 1; }, 15)) << "takes what there is";
  StepSeconds(3);
  EXPECT_EQ(c->container->productCount(), 1) << "and waits at the shelf for the second";
  EXPECT_TRUE(line_->actors.empty());
  EXPECT_LE(Flat(*c, {-6, 0, 6}), 0.6f);
  Give(*shelf_->container, Apple(), 2);
  ASSERT_TRUE(StepUntil([&] { return !line_->actors.empty(); }, 5));
  EXPECT_EQ(c->container->productCount(), 2);
  // 1 + 2 apples were supplied and 2 were bought, which leaves 1.
  EXPECT_EQ(shelf_->container->productCount(), 1) << "it takes no more than it came for";
  ASSERT_TRUE(StepUntil([&] { return consumed_ == 2; }, 15));
  EXPECT_LE(Flat(*c, {6, 0, 4}), ActorQueue::kSettleDistance) << "served at the head of the line";
  ASSERT_TRUE(StepUntil([&] { return !c; }, 20)) << "out through the door, and gone";
  EXPECT_TRUE(line_->actors.empty());
  EXPECT_EQ(cycle_->customerCount(), 0);
  EXPECT_TRUE(cycle_->IsRequesting()) << "room for the next one";
}

TEST_F(CustomerTest, TheNextInLineIsServedOnlyOnceTheHeadHasGone) {
  // Exactly enough for two customers at two apples apiece, so neither waits at the shelf for lack
  // of stock.
  Give(*shelf_->container, Apple(), 4);
  cycle_->customerLimit = 2;
  Ref<ActorBase> first = NextCustomer();
  Ref<ActorBase> second = NextCustomer();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(cycle_->IsRequesting()) << "two in the shop";
  StepSeconds(3);
  EXPECT_EQ(requester_->customerCount(), 2);
  ASSERT_TRUE(StepUntil([&] { return consumed_ == 2; }, 20));
  EXPECT_EQ(second->container->productCount(), 2) << "still waiting while the first is served";
  ASSERT_TRUE(StepUntil([&] { return consumed_ == 4; }, 20));
  EXPECT_TRUE(StepUntil([&] { return !first && !second; }, 20));
}

TEST_F(CustomerTest, WithoutItsPlacesALifeCycleAsksForNoCustomers) {
  // Each pass leaves out one of shelf, queue and counter and takes the other two from the working
  // life cycle, so a refusal can only come from the missing one.
  for (int missing = 0; missing < 3; ++missing) {
    SCOPED_TRACE(missing);
    auto* c = GameObject::Create("Incomplete", &requester_->transform())->AddComponent<CustomerLifeCycle>();
    c->shelf = missing == 0 ? nullptr : cycle_->shelf;
    c->queue = missing == 1 ? nullptr : cycle_->queue;
    c->counter = missing == 2 ? nullptr : cycle_->counter;
    EXPECT_FALSE(c->IsRequesting());
  }
  EXPECT_TRUE(cycle_->IsRequesting());

  // A shelf named by its path below the shop counts once its building stands.
  auto* later = GameObject::Create("BreadBuyers", &requester_->transform())->AddComponent<CustomerLifeCycle>();
  later->shelfPath = "Bakery/Shelf";
  later->queue = cycle_->queue;
  later->counter = cycle_->counter;
  EXPECT_FALSE(later->IsRequesting());
  GameObject* bakery = GameObject::Create("Bakery", &shop_->transform());
  ProductAllocater* breads = Place("Shelf", {0, 0, -6}, {{Bread()}, 2, true, true});
  // Moving the shelf under Bakery is what makes the path "Bakery/Shelf" resolve below the shop.
  breads->transform().SetParent(&bakery->transform(), true);
  EXPECT_TRUE(later->IsRequesting());
  // The path has been resolved into the shelf field by now, although only shelfPath was set by
  // hand.
  EXPECT_EQ(later->shelf.get(), breads->GetComponent<ActorSupplyJob>());
}

}  // namespace
}  // namespace ih
