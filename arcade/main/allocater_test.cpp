/*
 * Runs product exchanges between places and carriers and checks how many items moved after a given
 * simulated time. A place is an allocater with optional container and jobs: with a container it
 * stores, without one a supply job makes it a generator and a demand job a consumer. Activate
 * starts an exchange for one carrier and Deactivate ends it; the zone tests reach the same
 * exchange through trigger colliders. The times checked fit a first pass at 0.3 s and further ones
 * 0.6 s apart, so most waits end just before or after a pass. The progress ring tests stand apart
 * and use only a canvas.
 */
#include <gtest/gtest.h>

#include "arcade/base/ActorBase.h"
#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorManagerBase.h"
#include "arcade/base/ActorMarkers.h"
#include "arcade/base/ActorSupplyJobBase.h"
#include "arcade/base/ShopBase.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/ActorJobs.h"
#include "arcade/main/AllocaterInteractor.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/Player.h"
#include "arcade/main/PlayerProductStackerCleaner.h"
#include "arcade/main/ProductAllocater.h"
#include "arcade/main/ProductContainer.h"
#include "arcade/main/ProductProgressCanvas.h"
#include "arcade/main/SalesCounter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "game/Lazy.h"

namespace ih {
namespace {

// Takes money the way the town's piles do: through a by-name AddMoney.
class Jar : public Behaviour {
 public:
  int total = 0;
  void AddMoney(int money) { total += money; }
};
// Registers the method under its name, which is what a by-name call looks up; the pile given to a
// price is reached that way.
IH_COMPONENT(Jar, Behaviour) { t.Method("AddMoney", &Jar::AddMoney); }

class AllocaterTest : public ArcadeTest {
 protected:
  // The manager is made as a child of the shop, so the shop comes first. It handles apples only,
  // which lets a test tell its pools from those of a bread manager.
  void SetUp() override {
    ArcadeTest::SetUp();
    shop_ = GameObject::Create("Shop")->AddComponent<ShopBase>();
    workers_ = GameObject::Create("Workers", &shop_->transform())->AddComponent<ActorManagerBase>();
    workers_->productDefinitions = {Apple()};
  }

  // The jobs and the container together decide the kind of place. For example {{Apple()}, 2, true,
  // false} is a shelf for two apples, and {{Apple()}, -2, false, true} is a generator of apples.
  struct PlaceSpec {
    std::vector<ProductDefinitionBase*> accepts;
    int capacity = -2;  // -2: no container of its own
    bool demand = false, supply = false;
  };
  // Made from a template, so every component wakes once the place is whole, as in a scene.
  ProductAllocater* Place(const std::string& name, const PlaceSpec& spec) {
    GameObject* t = Template(name);
    if (spec.capacity != -2) {
      t->AddComponent<CarryProductSequencer>()->capactiy = spec.capacity;
      t->AddComponent<ProductContainer>();
    }
    if (spec.demand) t->AddComponent<ActorDemandJob>();
    if (spec.supply) t->AddComponent<ActorSupplyJob>();
    t->AddComponent<ProductAllocater>()->definitions.assign(spec.accepts.begin(), spec.accepts.end());
    // The copy goes under the shop because a place looks there for the managers of its products.
    // It has found them by the time this returns: the supply pool test reads them without a step
    // in between.
    GameObject* place = Instantiate(*t, &shop_->transform());
    place->set_name(name);
    return place->GetComponent<ProductAllocater>();
  }
  // Fills the stack in the order given, so the last product listed is the newest. The items are
  // pulled straight in, without an exchange and its waiting time.
  ProductContainer* Carrier(const std::string& name, int capacity, std::initializer_list<ProductDefinitionBase*> held) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<CarryProductSequencer>()->capactiy = capacity;
    auto* c = go->AddComponent<ProductContainer>();
    for (ProductDefinitionBase* d : held) c->Pull(d->Generate(nullptr), nullptr);
    return c;
  }
  // Empty slots are skipped, and each comparison adds 0 or 1.
  static int CountOf(ProductContainerBase* c, ProductDefinitionBase* d) {
    int n = 0;
    for (auto& p : c->products) n += p && p->definition.get() == d;
    return n;
  }

  ShopBase* shop_ = nullptr;
  ActorManagerBase* workers_ = nullptr;
};

TEST_F(AllocaterTest, AShelfTakesOneItemPerPassUntilFullThenWithdrawsItsRequest) {
  ProductAllocater* shelf = Place("Shelf", {{Apple()}, 2, true, false});
  // Without this step the manager's start would come after the next line and clear the request
  // just put into its pool.
  Step();  // the manager starts with empty pools
  workers_->demandJobsPool = {shelf->GetComponent<ActorDemandJob>()};
  ProductContainer* player = Carrier("Player", 5, {Apple(), Apple(), Apple()});

  shelf->Activate(&player->gameObject());
  // Time runs on from Activate: nothing has moved at 0.25 s, the first apple has at 0.35 s and the
  // second at 0.95 s. The shelf's capacity of 2 is then reached, so the 3 s that follow change
  // nothing.
  StepSeconds(0.25f);
  EXPECT_EQ(player->productCount(), 3) << "each move waits its demandDuration";
  StepSeconds(0.1f);
  EXPECT_EQ(player->productCount(), 2);
  EXPECT_EQ(shelf->container->productCount(), 1);
  EXPECT_EQ(workers_->demandJobsPool.size(), 1u) << "room left: still pending";
  StepSeconds(0.6f);
  EXPECT_EQ(shelf->container->productCount(), 2);
  EXPECT_TRUE(workers_->demandJobsPool.empty()) << "full: the pending request is withdrawn";
  StepSeconds(3);
  EXPECT_EQ(player->productCount(), 1) << "the third apple stays with the player";
}

TEST_F(AllocaterTest, AGeneratorGivesARandomProductEachPassUntilTheStackIsFull) {
  // No container and a supply job make this a generator: the items are made for the carrier and
  // come from no stock.
  ProductAllocater* machine = Place("Machine", {{Apple(), Bread()}, -2, false, true});
  ProductContainer* player = Carrier("Player", 3, {});
  machine->Activate(&player->gameObject());
  StepSeconds(0.35f);
  EXPECT_EQ(player->productCount(), 1);
  StepSeconds(0.6f);
  EXPECT_EQ(player->productCount(), 2);
  StepSeconds(3);
  EXPECT_EQ(player->productCount(), 3) << "never past the stack's capacity";
  // Which product comes is random, so only the sum of both kinds can be checked.
  EXPECT_EQ(CountOf(player, Apple()) + CountOf(player, Bread()), 3);
  for (auto& p : player->products) EXPECT_EQ(p->transform().parent(), &player->transform());
}

TEST_F(AllocaterTest, AConsumerUsesUpOneAcceptedItemPerPassAndLeavesTheRest) {
  ProductAllocater* counter = Place("Counter", {{Bread()}, -2, true, false});
  ProductContainer* player = Carrier("Player", 5, {Bread(), Apple(), Bread()});
  // The reference turns false once its item is destroyed, which tells an item used up from one
  // merely taken off the stack. Index 2 is the newest of the three.
  Ref<ProductItem> eaten = player->products[2];
  counter->Activate(&player->gameObject());
  StepSeconds(0.35f);
  EXPECT_EQ(player->productCount(), 2);
  EXPECT_FALSE(eaten) << "the newest bread went, destroyed";
  // The second pass has to reach past the apple, now the newest item, to the bread below it. After
  // that nothing acceptable is left and the apple stays.
  StepSeconds(3);
  ASSERT_EQ(player->productCount(), 1);
  EXPECT_EQ(player->products[0]->definition.get(), Apple());
}

TEST_F(AllocaterTest, EachItemAConsumerUsesUpIsASaleIntoItsProductsPile) {
  ProductAllocater* counter = Place("Counter", {{Apple(), Bread()}, -2, true, false});
  Jar* jar = GameObject::Create("Jar")->AddComponent<Jar>();
  auto* till = counter->gameObject().AddComponent<SalesCounter>();
  // Only apples have a price, although the counter accepts bread too. The bread is still used up,
  // but it adds neither money nor a sale: 2 x 5 = 10 from three items.
  till->prices = {{Apple(), 5, jar}};
  ProductContainer* customer = Carrier("Customer", 5, {Apple(), Bread(), Apple()});
  Step();
  counter->Activate(&customer->gameObject());
  StepSeconds(3);
  EXPECT_EQ(customer->productCount(), 0);
  EXPECT_EQ(jar->total, 10) << "two apples at 5; bread has no price here";
  EXPECT_EQ(till->salesCount, 2);
  EXPECT_EQ(log_->Count("sale: Apple for 5 into Jar"), 2);
}

// Each row starts with one apple on the shelf and a bread below an apple on the carrier. Unloading
// moves the newest item, so the shelf has 2 apples and the carrier 1 bread. Receiving takes the
// shelf's apple, so the carrier has 2 apples and 1 bread and the shelf is empty.
TEST_F(AllocaterTest, AtAPlaceWithBothJobsMarkersSayWhichWayProductsGo) {
  const struct {
    const char* who;
    bool demander, supplier;
    int playerApples, playerBread, shelfApples, shelfBread;  // after one move
  } cases[] = {
      {"no marker: unloads first", false, false, 0, 1, 2, 0},
      {"demander: only receives", true, false, 2, 1, 0, 0},
      {"supplier: only hands over", false, true, 0, 1, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    ProductAllocater* shelf = Place("Shelf", {{Apple(), Bread()}, 5, true, true});
    shelf->container->Pull(Apple()->Generate(nullptr), nullptr);
    ProductContainer* carrier = Carrier("Carrier", 5, {Bread()});
    carrier->Pull(Apple()->Generate(nullptr), nullptr);
    if (c.demander) carrier->gameObject().AddComponent<DemanderActorBase>();
    if (c.supplier) carrier->gameObject().AddComponent<SupplierActorBase>();
    shelf->Activate(&carrier->gameObject());
    StepSeconds(0.35f);
    EXPECT_EQ(CountOf(carrier, Apple()), c.playerApples);
    EXPECT_EQ(CountOf(carrier, Bread()), c.playerBread);
    EXPECT_EQ(CountOf(shelf->container, Apple()), c.shelfApples);
    EXPECT_EQ(CountOf(shelf->container, Bread()), c.shelfBread);
    // Both go at once and not at the end of the frame, so no exchange of this row can run on into
    // the next.
    DestroyImmediate(&shelf->gameObject());
    DestroyImmediate(&carrier->gameObject());
  }
}

TEST_F(AllocaterTest, OneExchangePerCarrierThatLeavingStops) {
  ProductAllocater* machine = Place("Machine", {{Apple()}, -2, false, true});
  ProductContainer* player = Carrier("Player", 10, {});
  machine->Activate(&player->gameObject());
  StepSeconds(0.1f);
  machine->Activate(&player->gameObject());  // entering again restarts, it does not add a second one
  EXPECT_EQ(machine->containersDict.size(), 1u);
  // The clock now reads 1.05 s. The restart at 0.1 s puts the passes at 0.4 and 1.0 s, giving two
  // items. Had the first exchange gone on beside it, its passes at 0.3 and 0.9 s would have made
  // four.
  StepSeconds(0.95f);
  EXPECT_EQ(player->productCount(), 2) << "one item per pass: 0.4 and 1.0 s";
  machine->Deactivate(&player->gameObject());
  EXPECT_TRUE(machine->containersDict.empty());
  StepSeconds(2);
  EXPECT_EQ(player->productCount(), 2);
}

TEST_F(AllocaterTest, AnActorRunsTheExchangeSoItEndsWithTheActorsRoutines) {
  ProductAllocater* machine = Place("Machine", {{Apple()}, -2, false, true});
  ProductContainer* worker = Carrier("Worker", 10, {});
  // With an actor on the carrier the exchange is one of the actor's coroutines, so stopping those
  // ends it without a call to Deactivate.
  auto* actor = worker->gameObject().AddComponent<ActorBase>();
  machine->Activate(&worker->gameObject());
  StepSeconds(0.35f);
  ASSERT_EQ(worker->productCount(), 1);
  actor->StopAllCoroutines();  // as a manager freeing its worker does
  StepSeconds(2);
  EXPECT_EQ(worker->productCount(), 1);
}

TEST_F(AllocaterTest, AnActorsExchangeOutlivingThePlaceStopsQuietly) {
  ProductAllocater* machine = Place("Machine", {{Apple()}, -2, false, true});
  ProductContainer* worker = Carrier("Worker", 10, {});
  worker->gameObject().AddComponent<ActorBase>();
  machine->Activate(&worker->gameObject());
  // The place goes before the first pass at 0.3 s. The exchange belongs to the actor and is still
  // waiting then, so it wakes to find its place gone and must hand over nothing.
  StepSeconds(0.1f);
  Destroy(&machine->gameObject());
  StepSeconds(2);
  EXPECT_EQ(worker->productCount(), 0);
}

TEST_F(AllocaterTest, ASupplyPlaceJoinsThePoolsOfTheShopsManagersOfItsProducts) {
  // A second manager in the same shop, for bread only. Being in the shop is not enough to get the
  // tree's job: the products have to match as well.
  auto* bakers = GameObject::Create("Bakers", &shop_->transform())->AddComponent<ActorManagerBase>();
  bakers->productDefinitions = {Bread()};
  ProductAllocater* tree = Place("Tree", {{Apple()}, -2, false, true});
  ASSERT_EQ(tree->actorManagers.size(), 1u);
  EXPECT_EQ(tree->actorManagers[0].get(), workers_);
  ASSERT_EQ(workers_->supplyJobsPool.size(), 1u);
  EXPECT_EQ(workers_->supplyJobsPool[0].get(), tree->supplyJob.get());
  EXPECT_TRUE(bakers->supplyJobsPool.empty());
  // Waking a second time by hand repeats the registration, which must find the job already in the
  // pool.
  tree->Awake();
  EXPECT_EQ(workers_->supplyJobsPool.size(), 1u) << "never twice";
}

TEST_F(AllocaterTest, JobsSayWhatAPlaceHandlesAndWhetherItCanServeNow) {
  ProductAllocater* shelf = Place("Shelf", {{Apple()}, 1, true, true});
  auto* demand = shelf->GetComponent<ActorDemandJob>();
  auto* supply = shelf->GetComponent<ActorSupplyJob>();
  EXPECT_TRUE(demand->CheckProductDefinition(Apple()));
  EXPECT_FALSE(supply->CheckProductDefinition(Bread())) << "the allocater's list decides";
  EXPECT_TRUE(demand->Available()) << "room on the shelf";
  EXPECT_FALSE(supply->Available()) << "nothing on it yet";
  // With a capacity of 1 this single apple takes the shelf from empty to full, so both answers
  // turn round.
  shelf->container->Pull(Apple()->Generate(nullptr), nullptr);
  EXPECT_FALSE(demand->Available());
  EXPECT_TRUE(supply->Available());
  EXPECT_EQ(demand->WalkTransform(), &shelf->transform()) << "the place itself without a walk point";

  ProductAllocater* tree = Place("Tree", {{Apple()}, -2, true, true});
  EXPECT_TRUE(tree->GetComponent<ActorSupplyJob>()->Available()) << "a generator always gives";
  EXPECT_FALSE(tree->GetComponent<ActorDemandJob>()->Available()) << "a consumer has no room to fill";

  // Without an allocater a job goes by what the place's container holds.
  GameObject* box = GameObject::Create("Box");
  box->AddComponent<CarryProductSequencer>();
  auto* boxed = box->AddComponent<ProductContainer>();
  boxed->Pull(Bread()->Generate(nullptr), nullptr);
  auto* boxJob = box->AddComponent<ActorSupplyJob>();
  EXPECT_TRUE(boxJob->CheckProductDefinition(Bread()));
  EXPECT_FALSE(boxJob->CheckProductDefinition(Apple()));
  // With neither an allocater nor a container there is nothing to go by, and the answer is no.
  EXPECT_FALSE(GameObject::Create("Bare")->AddComponent<ActorDemandJob>()->CheckProductDefinition(Apple()));
}

// ---- progress rings ----

class ProgressTest : public ArcadeTest {
 protected:
  // Builds the model ring that is copied for each exchange. It stays inactive, and the copies are
  // switched on when they start.
  ProductProgressCanvas* Canvas() {
    GameObject* go = GameObject::Create("Progress");
    auto* canvas = go->AddComponent<ProductProgressCanvas>();
    GameObject* ring = GameObject::Create("Ring");
    // The transform is replaced before the ring is attached, so it is the RectTransform that
    // becomes the canvas's child.
    ring->ReplaceTransform<RectTransform>()->set_sizeDelta({100, 100});
    ring->transform().SetParent(&go->transform());
    canvas->progressImage = ring->AddComponent<Image>();
    canvas->progressImage->fillAmount = 0;  // as designed: a ring starts empty
    ring->SetActive(false);
    return canvas;
  }
};

TEST_F(ProgressTest, EachExchangeGetsARingThatFillsAndGoes) {
  ProductProgressCanvas* canvas = Canvas();
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  canvas->StartProgress(a, 0.5f);
  // B starts while A's ring is showing, so its side is 100 x 1.1 = 110. A, the first, keeps the
  // model's 100.
  canvas->StartProgress(b, 1.f);
  Image* ringA = canvas->RingFor(a);
  Image* ringB = canvas->RingFor(b);
  ASSERT_TRUE(ringA && ringB);
  EXPECT_NE(ringA, canvas->progressImage.get());
  EXPECT_EQ(ringA->transform().parent(), &canvas->transform()) << "beside the model";
  EXPECT_TRUE(ringA->gameObject().activeSelf());
  EXPECT_EQ(ringA->rectTransform()->sizeDelta(), (Vector2{100, 100}));
  EXPECT_NEAR(ringB->rectTransform()->sizeDelta().x, 110, 1e-3f) << "a tenth larger per ring already shown";

  StepSeconds(0.25f);
  EXPECT_NEAR(ringA->fillAmount, 0.5f, 0.05f) << "linear";
  canvas->StartProgress(a, 0.5f);  // again for A: the same ring starts over
  EXPECT_EQ(canvas->RingFor(a), ringA);
  EXPECT_EQ(ringA->fillAmount, 0);
  // A started over at 0.25 s, so it is full at 0.75 s and gone by 0.8 s. B needs a whole second
  // and is still filling, so StopProgress has a live ring to remove.
  StepSeconds(0.55f);
  EXPECT_EQ(canvas->RingFor(a), nullptr) << "full rings go";
  canvas->StopProgress(b, true);
  EXPECT_EQ(canvas->RingFor(b), nullptr);
  // The rings leave the canvas's children only as the frame ends, although RingFor forgets them at
  // once.
  Step();
  EXPECT_EQ(canvas->transform().childCount(), 1) << "only the model is left";
}

// ---- zones the player walks through ----

class ZoneTest : public AllocaterTest {
 protected:
  // The player: a body tagged "Player" with a ball, carrying a stack.
  Player* MakePlayer(Vector3 at) {
    ProductContainer* stack = Carrier("Player", 10, {});
    GameObject* go = &stack->gameObject();
    go->set_tag("Player");
    go->transform().set_position(at);
    // Gravity is off because these scenes have no ground, and a falling player would leave the
    // zones by itself.
    go->AddComponent<Rigidbody>()->useGravity = false;
    go->AddComponent<SphereCollider>()->radius = 0.3f;
    return go->AddComponent<Player>();
  }
  // The box reaches one unit from its centre in each direction. A player at the origin is inside,
  // and one at x = 10 is well clear even with the ball's radius of 0.3. The parent may be null for
  // a zone that belongs to no place.
  GameObject* Zone(const std::string& name, Transform* parent, Vector3 at) {
    GameObject* zone = GameObject::Create(name, parent);
    zone->transform().set_position(at);
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    return zone;
  }
  // Moves the player in one jump, then runs a few frames so that physics reports the entering or
  // leaving before the caller checks.
  void MoveTo(Player* p, Vector3 at) {
    p->transform().set_position(at);
    StepSeconds(0.05f);
  }
};

TEST_F(ZoneTest, StandingInAPlacesZoneRunsItsExchange) {
  ProductAllocater* machine = Place("Machine", {{Apple()}, -2, false, true});
  Zone("Pad", &machine->transform(), {0, 0, 0})->AddComponent<AllocaterInteractor>();
  Player* player = MakePlayer({10, 0, 0});
  auto* stack = player->GetComponent<ProductContainerBase>();
  StepSeconds(0.5f);
  EXPECT_EQ(stack->productCount(), 0);
  MoveTo(player, {0, 0, 0});
  // About 0.45 s have passed since the jump, which covers the first pass at 0.3 s but not the
  // second at 0.9 s.
  StepSeconds(0.4f);
  EXPECT_EQ(stack->productCount(), 1);
  MoveTo(player, {10, 0, 0});
  StepSeconds(2);
  EXPECT_EQ(stack->productCount(), 1) << "leaving stops the exchange";
}

TEST_F(ZoneTest, LeavingACleanerZoneEmptiesThePlayersStack) {
  Zone("Bin", nullptr, {0, 0, 0})->AddComponent<PlayerProductStackerCleaner>();
  Player* player = MakePlayer({0, 0, 0});
  auto* stack = player->GetComponent<ProductContainerBase>();
  stack->Pull(Apple()->Generate(nullptr), nullptr);
  // The player starts inside the zone, and these frames let physics notice the contact. Without
  // them there would be nothing to leave afterwards.
  StepSeconds(0.1f);
  EXPECT_EQ(stack->productCount(), 1) << "entering and staying keep it";
  MoveTo(player, {10, 0, 0});
  EXPECT_EQ(stack->productCount(), 0);
}

TEST_F(ZoneTest, LeavingAContainerCleanerEmptiesWhateverLeaves) {
  // Unlike the cleaner above, this one goes by the container of what leaves the zone; the player
  // serves as the example.
  Zone("Bin", nullptr, {0, 0, 0})->AddComponent<PlayerProductContainerCleaner>();
  Player* player = MakePlayer({0, 0, 0});
  auto* stack = player->GetComponent<ProductContainerBase>();
  stack->Pull(Bread()->Generate(nullptr), nullptr);
  StepSeconds(0.1f);
  MoveTo(player, {10, 0, 0});
  EXPECT_EQ(stack->productCount(), 0);
}

}  // namespace
}  // namespace ih
