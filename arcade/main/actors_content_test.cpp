// The shipped worker, customer, manager, counter line and spawner templates, played together with the
// town's tree, shelf and counter as the town places them.
#include <gtest/gtest.h>

#include "arcade/main/ActorMarkers.h"
#include "arcade/main/ActorQueuePath.h"
#include "arcade/main/ActorRequester.h"
#include "arcade/main/CustomerLifeCycle.h"
#include "arcade/main/testing/ActorTown.h"

namespace ih {
namespace {

class ActorsContentTest : public ActorTown {
 protected:
  void SetUp() override {
    ActorTown::SetUp();
    // Loads from here on read the assets folder of the source tree, so the tests see the real
    // templates.
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
  }
  GameObject* Put(const char* path, const char* name, Vector3 at) {
    auto* model = Resources::Load<GameObject>(path);
    // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
    // here and null is returned for the caller's own ASSERT to stop on.
    EXPECT_NE(model, nullptr) << path;
    if (!model) return nullptr;
    // Placed below the shop because managers and places look for their shop among their parents.
    GameObject* go = Instantiate(*model, at, Quaternion::identity(), &shop_->transform());
    go->set_name(name);
    return go;
  }
};

TEST_F(ActorsContentTest, TheFiguresAreWorkersAndCustomers) {
  auto* worker = Resources::Load<GameObject>("templates/arcade/actors/Worker");
  auto* customer = Resources::Load<GameObject>("templates/arcade/actors/Customer");
  ASSERT_TRUE(worker && customer);
  for (GameObject* figure : {worker, customer}) {
    SCOPED_TRACE(figure->name());
    EXPECT_TRUE(figure->GetComponent<Actor>());
    EXPECT_TRUE(figure->GetComponent<NavMeshAgent>());
    ASSERT_TRUE(figure->GetComponent<CarryProductSequencer>());
    // A figure with no capacity could walk its rounds but never carry anything.
    EXPECT_GT(figure->GetComponent<CarryProductSequencer>()->capactiy, 0);
    auto* animator = figure->GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->controller);
    for (const char* trigger : {"Walk", "Idle"}) EXPECT_TRUE(animator->HasParameter(trigger)) << trigger;
    // The carrying pose is shown by raising the weight of layer 1, so the layer's position matters
    // as much as its name.
    EXPECT_EQ(animator->GetLayerName(1), "Carry");
  }
  EXPECT_TRUE(worker->GetComponent<SupplierActor>()) << "hands over at a shelf that customers buy from";
  EXPECT_TRUE(customer->GetComponent<DemanderActor>()) << "only takes at such a shelf";
}

TEST_F(ActorsContentTest, WorkersStockTheShelfThatCustomersBuyFromAndPayAtTheCounter) {
  GameObject* tree = Put("templates/arcade/places/AppleTree", "AppleTree", {-9, 0, 9});
  GameObject* shelf = Put("templates/arcade/places/AppleShelf", "AppleShelf", {-3, 0, 9});
  GameObject* counter = Put("templates/arcade/places/Counter", "Counter", {5, 0, 10});
  ASSERT_TRUE(tree && shelf && counter);
  // Makes the shelf ask for workers by itself; no Request is made in this test.
  shelf->AddComponent<SupplyDemander>();
  int sold = 0;
  // The counter consumes what customers hand over, so each event is one product sold.
  counter->GetComponent<ProductAllocater>()->ProductConsumed.AddListener([&](ProductDefinitionBase*) { ++sold; });

  GameObject* workers = Put("templates/arcade/actors/WorkerManager", "Workers", {-12, 0, 4.5f});
  GameObject* line = Put("templates/arcade/actors/CounterQueue", "CounterLine", {5, 0, 8.5f});
  GameObject* door = Put("templates/arcade/actors/CustomerSpawner", "Customers", {13, 0, -8});
  ASSERT_TRUE(workers && line && door);
  // Created below the spawner so that it registers there and is offered the new customers. Shelf,
  // line and counter are set before any frame runs.
  auto* buyers = GameObject::Create("AppleBuyers", &door->transform())->AddComponent<CustomerLifeCycle>();
  buyers->shelf = shelf->GetComponent<ActorSupplyJob>();
  buyers->queue = line->GetComponent<ActorQueuePath>();
  buyers->counter = counter->GetComponent<ActorDemandJob>();

  auto* manager = workers->GetComponent<ActorManager>();
  manager->ChangeActorCount(2);
  ProductContainerBase* stock = shelf->GetComponent<ProductContainerBase>();
  // Stock is awaited before sales, so a failure shows which half of the chain broke: the workers'
  // supply or the customers' purchases.
  ASSERT_TRUE(StepUntil([&] { return stock->productCount() >= 3; }, 60)) << "the workers bring apples";
  ASSERT_TRUE(StepUntil([&] { return sold >= 3; }, 90)) << "customers buy them and pay at the counter";
  EXPECT_GT(door->GetComponent<ActorRequester>()->customerCount(), 0);
  // Another minute must bring sales past 6, which shows that the round repeats after the first few
  // customers.
  StepSeconds(60);
  EXPECT_GT(sold, 6) << "and it goes on";
  // Customers have to leave after paying: the head count is still no more than 4 after all that
  // time.
  EXPECT_LE(door->GetComponent<ActorRequester>()->customerCount(), 4);
  // This message in the log would mean that a figure was placed where it cannot walk.
  EXPECT_FALSE(log_->Contains("is not on the navigation mesh"));
}

}  // namespace
}  // namespace ih
