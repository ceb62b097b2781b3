/*
 * Plays actors, their manager and the customer spawner in a small simulated town, stepping frames
 * and checking where figures stand and what they carry. ActorTest covers a single walking figure,
 * WorkerTest adds a manager with a worker template, and RequesterTest builds a spawner whose life
 * cycles are test doubles. Most checks wait on a condition with a time limit instead of counting
 * frames. Order matters in the worker tests: the manager empties its job pools when it starts, so
 * a frame is stepped before demands are raised by hand.
 */
#include <gtest/gtest.h>

#include "arcade/main/ActorMarkers.h"
#include "arcade/main/ActorRequester.h"
#include "arcade/main/testing/ActorTown.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {
namespace {

class ActorTest : public ActorTown {};

// ---- walking ----

TEST_F(ActorTest, AWalkSetsOutOnItsSecondFrameAndEndsAFrameAfterItsIdleTrigger) {
  Actor* a = Figure("Walker", {0, 0, 0});
  Step(5);  // the mesh is built and the figure stands on it
  RoutineHandle walk = a->Walk({6, 0, 0}, "Walk", "Idle", false);
  EXPECT_FALSE(a->animator->GetBool("Walk")) << "first frame: nothing";
  Step();
  EXPECT_TRUE(a->animator->GetBool("Walk"));
  EXPECT_LT(VectorExtensions::DistanceXZ(a->agent->destination(), {6, 0, 0}), 0.01f);
  ASSERT_TRUE(StepUntil([&] { return a->animator->GetBool("Idle"); }, 10));
  EXPECT_LE(Flat(*a, {6, 0, 0}), ActorBase::kArriveDistance);
  EXPECT_TRUE(walk.running()) << "one more frame after the idle trigger";
  Step();
  EXPECT_FALSE(walk.running());
}

TEST_F(ActorTest, AWalkToWhereTheActorStandsIdlesAtTheFirstCheckAfterSettingOut) {
  Actor* a = Figure("Walker", {2, 0, 2});
  Step(5);
  // The target is only about 0.36 away (0.3 in x and 0.2 in z), which already counts as arrived.
  // The walk still sets Walk first and looks for arrival one frame later.
  RoutineHandle walk = a->Walk({2.3f, 0, 2.2f}, "Walk", "Idle", false);
  Step();
  EXPECT_TRUE(a->animator->GetBool("Walk"));
  EXPECT_FALSE(a->animator->GetBool("Idle"));
  Step();
  EXPECT_TRUE(a->animator->GetBool("Idle"));
  EXPECT_TRUE(walk.running());
  Step();
  EXPECT_FALSE(walk.running());
}

TEST_F(ActorTest, AWalkToATargetTheMeshCannotReachEndsWhereThePathEnds) {
  // The target sits in the middle of a carved block: the nearest the figure gets is its edge, about two
  // units off (half the block and the clearance the mesh keeps).
  auto* block = GameObject::Create("Block")->AddComponent<NavMeshObstacle>();
  block->transform().set_position({8, 1, 0});
  block->size = {3, 2, 3};
  block->carving = true;
  Actor* a = Figure("Walker", {-4, 0, 0});
  // The block has to be carved out of the mesh before the walk begins, or the path could lead
  // right to the target.
  Step(10);
  RoutineHandle walk = a->Walk({8, 0, 0}, "Walk", "Idle", false);
  EXPECT_TRUE(StepUntil([&] { return !walk.running(); }, 15)) << "the walk ends instead of waiting for ever";
  EXPECT_TRUE(a->animator->GetBool("Idle"));
  // The block's near face is at x = 6.5, 1.5 from the target. The two limits catch a figure that
  // walked into the block as well as one that gave up far from it.
  EXPECT_GT(Flat(*a, {8, 0, 0}), 1.2f) << "it stopped at the block";
  EXPECT_LT(Flat(*a, {8, 0, 0}), 2.5f);
}

TEST_F(ActorTest, AFigureHoldsItsCarryingPoseWhileItsStackHoldsAnything) {
  Actor* a = Figure("Walker", {0, 0, 0});
  EXPECT_EQ(a->animator->GetLayerWeight(1), 0.f);
  Give(*a->container, Apple());
  EXPECT_EQ(a->animator->GetLayerWeight(1), 1.f);
  // No frame is stepped between these changes, so the pose has to follow the stack at once, both
  // when the apple arrives and when the last one goes.
  a->container->UseProduct(Apple(), nullptr);
  EXPECT_EQ(a->animator->GetLayerWeight(1), 0.f);
}

// ---- the manager and its workers ----

class WorkerTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // Each worker copied from this template carries two products and, with the component added
    // below, is marked as a supplier.
    worker_ = FigureTemplate("Worker", 2);
    worker_->AddComponent<SupplierActor>();
    workers_ = Manager({-10, 0, -10}, {Apple(), Bread()}, worker_);
  }
  // Adds one worker directly, without going through the wanted count that ChangeActorCount works
  // with.
  Actor* Hire() { return workers_->CreateActor(); }

  GameObject* worker_ = nullptr;
  ActorManager* workers_ = nullptr;
};

TEST_F(WorkerTest, AWorkerFillsAShelfFromATreeAndWalksBackToItsPlaceInLine) {
  // The values after the position are the products, the capacity, whether the place asks for
  // workers, and whether it supplies. A fifth number, as on the shelf below, is how often the
  // place asks by itself; shelves without it are asked for through Request.
  Place("Tree", {8, 0, 8}, {{Apple()}, -2, false, true});
  ProductAllocater* shelf = Place("Shelf", {-6, 0, 6}, {{Apple()}, 3, true, false, 0.5f});
  workers_->ChangeActorCount(1);
  ActorBase* w = workers_->actors[0].get();
  ASSERT_TRUE(StepUntil([&] { return shelf->container->productCount() == 3; }, 60));
  EXPECT_TRUE(workers_->demandJobsPool.empty()) << "the full shelf asks no more";
  ASSERT_TRUE(StepUntil([&] { return !w->demandJob && Flat(*w, workers_->WaitPlace(w)) <= 0.5f; }, 20));
  EXPECT_EQ(w->container->productCount(), 1) << "two a trip: the apple that did not fit stays with it";
  // Four seconds cover about eight of the shelf's half-second intervals, so a full shelf that
  // still asked would send the worker out again.
  StepSeconds(4);
  EXPECT_EQ(shelf->container->productCount(), 3);
  EXPECT_FALSE(w->demandJob) << "nobody sends it out again";
}

TEST_F(WorkerTest, AFreeWorkerTakesTheOldestPendingDemandThatHasRoom) {
  Place("Tree", {12, 0, 12}, {{Apple()}, -2, false, true});
  ProductAllocater* full = Place("Full", {-6, 0, 6}, {{Apple()}, 1, true, false});
  ProductAllocater* open = Place("Open", {6, 0, 6}, {{Apple()}, 2, true, false});
  // One apple fills this shelf's single place. Its demand is raised first and is therefore the
  // oldest, so the worker has to pass over it without dropping it from the pool.
  Give(*full->container, Apple());
  Actor* w = Hire();
  Step();  // the manager starts: its pools are emptied, so the demands come after
  workers_->Request(&full->gameObject());
  workers_->Request(&open->gameObject());
  workers_->Request(&open->gameObject());
  ASSERT_EQ(workers_->demandJobsPool.size(), 2u) << "a demand is pending once";
  ASSERT_TRUE(StepUntil([&] { return bool(w->demandJob); }, 1.5f));
  EXPECT_EQ(w->demandJob.get(), open->GetComponent<ActorDemandJob>());
  ASSERT_EQ(workers_->demandJobsPool.size(), 1u);
  EXPECT_EQ(workers_->demandJobsPool[0].get(), full->GetComponent<ActorDemandJob>()) << "the full one stays pending";
}

TEST_F(WorkerTest, AWorkerWithProductsLeftGoesStraightOnToAnotherDemandForThem) {
  ProductAllocater* apples = Place("Apples", {6, 0, -6}, {{Apple()}, 2, true, false});
  ProductAllocater* breads = Place("Breads", {6, 0, 6}, {{Bread()}, 2, true, false});
  Actor* w = Hire();
  Give(*w->container, Apple());
  Give(*w->container, Bread());
  Step();
  workers_->Request(&apples->gameObject());
  ASSERT_TRUE(StepUntil([&] { return bool(w->demandJob); }, 1.5f));
  // Raised only once the apple job is taken, so the worker cannot choose bread first and has to
  // pick it up after its delivery.
  workers_->Request(&breads->gameObject());
  ASSERT_TRUE(StepUntil([&] { return apples->container->productCount() == 1; }, 20));
  Step(2);
  EXPECT_EQ(w->demandJob.get(), breads->GetComponent<ActorDemandJob>()) << "taken on at once, not by the next request";
  EXPECT_TRUE(workers_->demandJobsPool.empty());
  // The condition below also records the closest approach to the line at each check. The apple
  // shelf is about 16.5 from the worker's place at (-10, -10) and the bread shelf about 22.6, so a
  // straight walk between them stays beyond 15 and a detour to the line would not.
  float nearestToLine = 1e9f;
  ASSERT_TRUE(StepUntil(
      [&] {
        nearestToLine = std::min(nearestToLine, Flat(*w, workers_->WaitPlace(w)));
        return breads->container->productCount() == 1;
      },
      20));
  EXPECT_GT(nearestToLine, 15.f) << "from the apple shelf straight to the bread shelf";
  EXPECT_TRUE(workers_->demandJobsPool.empty());
  ASSERT_TRUE(StepUntil([&] { return !w->demandJob && Flat(*w, workers_->WaitPlace(w)) <= 0.5f; }, 20));
}

TEST_F(WorkerTest, WithNoSupplyOfTheProductTheWorkerGoesBackAndThePlaceAsksAgain) {
  Place("Tree", {8, 0, 8}, {{Apple()}, -2, false, true});
  // The only supply offers apples and this shelf wants bread, so the job can be taken but never
  // loaded for.
  ProductAllocater* shelf = Place("Shelf", {-6, 0, 6}, {{Bread()}, 2, true, false, 0.5f});
  Actor* w = Hire();
  ASSERT_TRUE(StepUntil([&] { return !workers_->demandJobsPool.empty(); }, 2)) << "the shelf asks";
  // The worker takes the job, finds no bread anywhere and drops it at once; the shelf asks again.
  ASSERT_TRUE(StepUntil([&] { return workers_->demandJobsPool.empty(); }, 2));
  EXPECT_FALSE(w->demandJob);
  ASSERT_TRUE(StepUntil([&] { return !workers_->demandJobsPool.empty(); }, 1));
  EXPECT_EQ(workers_->demandJobsPool[0].get(), shelf->GetComponent<ActorDemandJob>());
  EXPECT_EQ(w->container->productCount(), 0);
  EXPECT_LE(Flat(*w, workers_->WaitPlace(w)), 0.5f) << "it never left the line";
}

TEST_F(WorkerTest, AWorkerSentToFetchWithAFullStackThrowsItsLoadAwayFirst) {
  Place("Tree", {8, 0, 8}, {{Apple()}, -2, false, true});
  ProductAllocater* shelf = Place("Shelf", {-6, 0, 6}, {{Apple()}, 2, true, false});
  Actor* w = Hire();
  // Two breads fill the stack of two, leaving no room for the apples the shelf wants.
  Give(*w->container, Bread(), 2);
  // Taken before the load is thrown, because the container no longer lists the items afterwards. A
  // Ref turns false once its object is destroyed, which is checked below.
  std::vector<Ref<ProductItem>> load(w->container->products.begin(), w->container->products.end());
  Step();
  workers_->Request(&shelf->gameObject());
  ASSERT_TRUE(StepUntil([&] { return bool(w->demandJob); }, 1.5f));
  Step(2);
  EXPECT_EQ(CountOf(*w->container, Bread()), 0);
  StepSeconds(0.5f);  // the thrown items shrink away
  for (const Ref<ProductItem>& item : load) EXPECT_FALSE(item);
  EXPECT_TRUE(StepUntil([&] { return shelf->container->productCount() == 2; }, 30));
}

TEST_F(WorkerTest, AWithdrawnDemandSendsItsWorkerBackCarryingWhatItHas) {
  Place("Tree", {12, 0, 12}, {{Apple()}, -2, false, true});
  ProductAllocater* shelf = Place("Shelf", {-6, 0, 6}, {{Apple()}, 2, true, false});
  Actor* w = Hire();
  Step();
  workers_->Request(&shelf->gameObject());
  // Stopping at one of two apples puts the withdrawal in the middle of the loading.
  ASSERT_TRUE(StepUntil([&] { return w->container->productCount() == 1; }, 20)) << "loading at the tree";
  workers_->Remove(&shelf->gameObject());
  EXPECT_FALSE(w->demandJob);
  ASSERT_TRUE(StepUntil([&] { return Flat(*w, workers_->WaitPlace(w)) <= 0.5f; }, 20));
  EXPECT_EQ(w->container->productCount(), 1) << "the interrupted load stays on the stack";
  EXPECT_EQ(shelf->container->productCount(), 0);
}

TEST_F(WorkerTest, WorkersFetchOnlyFromActivePlacesThatWouldLoadThem) {
  // Ahead of the tree in the pool: a hidden tree, and a stocked shelf that customers buy from, which
  // only takes from a worker marked as a supplier.
  ProductAllocater* hidden = Place("HiddenTree", {-4, 0, 4}, {{Apple()}, -2, false, true});
  hidden->gameObject().SetActive(false);
  ProductAllocater* stall = Place("Stall", {-6, 0, 6}, {{Apple()}, 4, true, true});
  // Three apples in four places make the stall a stocked supply that stands ahead of the tree in
  // the pool, so the worker has a real reason to be tempted.
  Give(*stall->container, Apple(), 3);
  Place("Tree", {8, 0, 8}, {{Apple()}, -2, false, true});
  ProductAllocater* shelf = Place("Shelf", {6, 0, -6}, {{Apple()}, 2, true, false});
  Actor* w = Hire();
  Step();
  ASSERT_EQ(workers_->supplyJobsPool.size(), 3u) << "every supply of its products below the shop, hidden too";
  EXPECT_EQ(workers_->supplyJobsPool[0].get(), hidden->GetComponent<ActorSupplyJob>());
  workers_->Request(&shelf->gameObject());
  // The straight way from the line to the tree runs along x = z, about 5.7 from the hidden tree
  // and 8.5 from the stall. Coming within 2 of either therefore means the worker went there on
  // purpose.
  float nearestHidden = 1e9f, nearestStall = 1e9f;
  ASSERT_TRUE(StepUntil(
      [&] {
        nearestHidden = std::min(nearestHidden, Flat(*w, {-4, 0, 4}));
        nearestStall = std::min(nearestStall, Flat(*w, {-6, 0, 6}));
        return shelf->container->productCount() == 2;
      },
      40));
  EXPECT_EQ(stall->container->productCount(), 3) << "the stall kept its apples";
  EXPECT_GT(nearestStall, 2.f);
  EXPECT_GT(nearestHidden, 2.f) << "a hidden tree gives nothing";
}

TEST_F(WorkerTest, UpgradesHireWorkersAndSetTheirSpeedAndLoad) {
  // Each case hires start workers, asks for level and expects workers at the end. Asking only ever
  // adds: with two there, a level of 3 hires one and a level of 1 changes nothing.
  const struct {
    const char* what;
    int start, level;
    int workers;
  } counts[] = {{"three wanted, two there: one hired", 2, 3, 3}, {"one wanted, two there: none dismissed", 2, 1, 2}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.what);
    // Destroyed workers stay listed until ChangeActorCount looks through the list. The step lets
    // the destruction take effect, and a count of 0 then clears the list without hiring.
    for (const Ref<ActorBase>& a : workers_->actors) Destroy(&a->gameObject());
    Step();
    workers_->ChangeActorCount(0);  // forgets the gone ones
    ASSERT_TRUE(workers_->actors.empty());
    for (int i = 0; i < c.start; ++i) Hire();
    workers_->ChangeActorCount(c.level);
    EXPECT_EQ(workers_->actors.size(), static_cast<size_t>(c.workers));
  }

  workers_->ChangeActorSpeed(5);
  workers_->ChangeActorCapacity(3);
  // Hired after both upgrades, so the manager has to give the stored speed and load to newcomers
  // as well as to the workers already there.
  Actor* late = Hire();
  for (const Ref<ActorBase>& a : workers_->actors) {
    EXPECT_FLOAT_EQ(a->agent->speed, 7.f) << "3.5 x (1 + 0.2 x 5), hired later too";
    EXPECT_EQ(a->container->capacity(), 5) << "two of its own and three more";
  }
  EXPECT_EQ(workers_->currentActorSpeed, 5);
  EXPECT_EQ(workers_->currentActorCapacity, 3);

  // Hired workers line up one unit apart along the line's forward (+x), in hiring order.
  ASSERT_TRUE(StepUntil([&] { return Flat(*late, workers_->WaitPlace(late)) <= 0.5f; }, 10));
  StepSeconds(1);
  // Three workers are left, two from the last case and the late one, so their places are at x =
  // -10, -9 and -8.
  for (size_t i = 0; i < workers_->actors.size(); ++i)
    EXPECT_LE(Flat(*workers_->actors[i], {-10.f + static_cast<float>(i), 0, -10}), 0.6f) << i;
}

TEST_F(WorkerTest, UpgradesReachTheManagerByName) {
  // The methods are found by their names as text, so renaming one breaks here at run time and not
  // when compiling.
  for (const char* method : {"ChangeActorCount", "ChangeActorCapacity", "ChangeActorSpeed"})
    EXPECT_TRUE(CallIntMethod(workers_, method, 2)) << method;
  EXPECT_TRUE(OrvoConfigurableAttribute::IsDefined(workers_));
  EXPECT_EQ(workers_->actors.size(), 2u);
}

// ---- asking for workers ----

TEST_F(WorkerTest, APlaceWithoutWhatItNeedsAsksForNoWorkersAndSaysWhy) {
  // Each case takes away one of the three things a place needs and leaves the other two, so the
  // logged reason can only be the missing one.
  const struct {
    const char* what;
    bool inShop, demand;
    int capacity;
    const char* missing;
  } cases[] = {
      {"outside any shop", false, true, 2, "a shop above it"},
      {"no demand job", true, false, 2, "a demand job"},
      {"a consumer: nothing to fill", true, true, -2, "a product container beside its demand job"},
  };
  Hire();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProductAllocater* p = Place(c.what, {0, 0, 5}, {{Apple()}, c.capacity, c.demand, false, 0.2f});
    // Moved out of the shop before the first step, so the place is already outside when it starts
    // and looks for a shop above it.
    if (!c.inShop) p->transform().SetParent(nullptr, true);
    Step();
    EXPECT_TRUE(log_->Contains(Str("SupplyDemander '", c.what, "' has no ", c.missing)));
    // At one request every 0.2 seconds, a place that asked after all would have had about five
    // chances.
    StepSeconds(1);
    EXPECT_TRUE(workers_->demandJobsPool.empty());
    // Switched off so that this place plays no part in the next case, which is built at the same
    // spot.
    p->gameObject().SetActive(false);
  }
}

// ---- customers ----

class Shopper : public ActorLifeCycle {
 public:
  bool wants = true;
  int begun = 0;
  bool IsRequesting() override { return wants; }
  // Only counts and remembers the customer. Nothing sends it on or removes it, so customers pile
  // up until a test destroys them, and the head counts below rely on that.
  void Begin(ActorBase* customer) override {
    ++begun;
    last = customer;
  }
  Ref<ActorBase> last;
};
IH_COMPONENT(Shopper, ActorLifeCycle) {}

class RequesterTest : public ActorTest {
 protected:
  // Builds a spawner below the shop with a door node as the parent of its customers. The tests
  // pass a positive limit, or -1 where customers must keep coming.
  ActorRequester* Requester(int limit) {
    GameObject* go = GameObject::Create("Customers", &shop_->transform());
    auto* r = go->AddComponent<ActorRequester>();
    r->actorTemplate = FigureTemplate("Customer")->GetComponent<Actor>();
    r->spawnTransform = &GameObject::Create("Door", &go->transform())->transform();
    r->actorLimit = limit;
    return r;
  }
  template <typename Cycle>
  Cycle* LifeCycle(ActorRequester* r, const char* name) {
    // Made below the requester, which is how the life cycle comes to be listed in its
    // actorLifeCycles.
    return GameObject::Create(name, &r->transform())->AddComponent<Cycle>();
  }
};

TEST_F(RequesterTest, AtItsLimitNoCustomerComesUntilOneLeaves) {
  ActorRequester* r = Requester(4);
  auto* cycle = LifeCycle<Shopper>(r, "Shopper");
  // Plain objects under the spawn node count as customers too. Three of them and the first spawned
  // one reach the limit of 4, so the test needs a single arrival.
  for (int i = 0; i < 3; ++i) GameObject::Create("Earlier", r->spawnTransform.get());
  StepSeconds(1.1f);
  ASSERT_EQ(cycle->begun, 1);
  EXPECT_EQ(cycle->last->transform().parent(), r->spawnTransform.get()) << "made under the spawn node";
  EXPECT_EQ(r->customerCount(), 4);
  StepSeconds(3);
  EXPECT_EQ(cycle->begun, 1) << "four inside";
  // Brings the count back to 3, which makes room for exactly one more.
  Destroy(&cycle->last->gameObject());
  StepSeconds(1.1f);
  EXPECT_EQ(cycle->begun, 2);
}

TEST_F(RequesterTest, CustomersGoToLifeCyclesThatAskForThem) {
  ActorRequester* r = Requester(-1);
  r->waitTime = 0.5f;
  auto* a = LifeCycle<Shopper>(r, "A");
  auto* b = LifeCycle<Shopper>(r, "B");
  auto* quiet = LifeCycle<Shopper>(r, "Quiet");
  quiet->wants = false;
  LifeCycle<ActorLifeCycle>(r, "Framework");
  ASSERT_EQ(r->actorLifeCycles.size(), 4u);
  // Switching the object off and on registers it again, and the list must neither lose it nor hold
  // it twice.
  a->gameObject().SetActive(false);
  a->gameObject().SetActive(true);
  EXPECT_EQ(r->actorLifeCycles.size(), 4u) << "registered once";

  // Twenty waits of half a second take 10 seconds; the extra 0.05 lets the last one finish without
  // starting a twenty-first customer.
  StepSeconds(10.05f);
  EXPECT_EQ(a->begun + b->begun, 20) << "one every half second";
  // How the twenty are shared between A and B is left open, so each only has to receive more than
  // three.
  EXPECT_GT(a->begun, 3);
  EXPECT_GT(b->begun, 3);
  EXPECT_EQ(quiet->begun, 0);

  b->set_enabled(false);
  EXPECT_EQ(r->actorLifeCycles.size(), 3u) << "a disabled life cycle is not asked";
  // With B disabled and Quiet not asking, A is the only taker: 2 seconds at half a second each
  // bring it four customers, and 20 + 4 makes the 24 below.
  const int before = a->begun;
  StepSeconds(2);
  EXPECT_EQ(a->begun, before + 4);
  EXPECT_EQ(r->customerCount(), 24);

  // This leaves Quiet, which refuses, and the plain ActorLifeCycle, so four more waits pass
  // without a customer.
  a->gameObject().SetActive(false);
  StepSeconds(2);
  EXPECT_EQ(r->customerCount(), 24) << "the framework's own life cycle asks for nobody";
}

}  // namespace
}  // namespace ih
