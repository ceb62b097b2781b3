#pragma once
// A shop at full stretch, for the allocation test and the benchmark: workers with stacks of bread sent
// from their line to fetch apples at a far tree for the shelves that asked, and customers walking across
// the floor to their places in a line. Nothing arrives anywhere for about eight seconds after Start, so
// the frames in between are the steady cost of walking figures with stacks.
#include <string>
#include <vector>

#include "arcade/base/ShopBase.h"
#include "arcade/main/Actor.h"
#include "arcade/main/ActorJobs.h"
#include "arcade/main/ActorManager.h"
#include "arcade/main/ActorQueue.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/ProductAllocater.h"
#include "arcade/main/ProductContainer.h"
#include "arcade/main/SupplyDemander.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/Instantiate.h"

namespace ih::testing {

// A 60 x 60 walkable floor around the origin.
inline void WalkableFloor() {
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().set_position({0, -0.5f, 0});
  ground->transform().set_localScale({60, 1, 60});
  ground->AddComponent<BoxCollider>();
  ground->AddComponent<NavMeshSurface>()->useGeometry = NavMeshCollectGeometry::PhysicsColliders;
}

class BusyShop {
 public:
  struct Options {
    int workers = 30;
    int stack = 10;  // breads each worker carries
    int customers = 10;
    ProductDefinitionBase* apple = nullptr;
    ProductDefinitionBase* bread = nullptr;
    AnimatorController* animator = nullptr;  // with Walk and Idle triggers; none is fine
  };

  BusyShop(World& world, const Options& o) : options_(o) {
    WalkableFloor();
    shop_ = GameObject::Create("Shop")->AddComponent<ShopBase>();

    GameObject* worker = Figure(world, "Worker", o.stack + 1);
    GameObject* people = GameObject::Create("Workers", &shop_->transform());
    GameObject* line = GameObject::Create("WaitLine", &people->transform());
    line->transform().set_position(kLine);
    manager_ = people->AddComponent<ActorManager>();
    manager_->actorWaitQueue = &line->transform();
    manager_->productDefinitions = {o.apple};
    manager_->employeeActorTemplate = worker->GetComponent<Actor>();

    tree_ = Place(world, "Tree", {22, 0, 5}, -2, false, true);
    for (int i = 0; i < 6; ++i) shelves_.push_back(Place(world, "Shelf", {-16, 0, -8.f + 4.f * i}, 12, true, false));

    queue_ = GameObject::Create("Line", &shop_->transform())->AddComponent<ActorQueue>();
    queue_->transform().set_position({22, 0, -20});
    queue_->capacity = -1;
    queue_->arangeOffset = {0, 0, -1};
    GameObject* customer = Figure(world, "Customer", 3);
    for (int i = 0; i < o.customers; ++i)
      customers_.push_back(Instantiate(*customer, {-22, 0, -20.f + 1.2f * i}, Quaternion::identity())->GetComponent<Actor>());
  }

  // Hires the workers onto their line with their stacks, sends each to a shelf, and lines the customers up.
  void Start() {
    manager_->ChangeActorCount(options_.workers);
    for (size_t i = 0; i < manager_->actors.size(); ++i) {
      ActorBase* w = manager_->actors[i].get();
      w->transform().set_position(manager_->WaitPlace(w));
      for (int k = 0; k < options_.stack; ++k) w->container->Pull(options_.bread->Generate(nullptr), nullptr);
      w->demandJob = shelves_[i % shelves_.size()]->GetComponent<ActorDemandJob>();
      w->SetRoutine(manager_->ActorLifeCycleCR(w), true);
    }
    for (Actor* c : customers_) queue_->Add(c);
  }

  // Figures moving faster than half a unit a second.
  int Moving() const {
    int n = 0;
    for (const Ref<ActorBase>& w : manager_->actors) n += w && w->agent->velocity().magnitude() > 0.5f;
    for (const Actor* c : customers_) n += c->agent->velocity().magnitude() > 0.5f;
    return n;
  }
  int Products() const {
    int n = 0;
    for (const Ref<ActorBase>& w : manager_->actors) n += w ? w->container->productCount() : 0;
    return n;
  }
  // Where everyone starts and where they are going, for a bare crowd doing the same walk.
  std::vector<Vector3> Starts() const {
    std::vector<Vector3> s;
    for (int i = 0; i < options_.workers; ++i) s.push_back(kLine + Vector3(0, 0, static_cast<float>(i)));
    for (int i = 0; i < options_.customers; ++i) s.push_back({-22, 0, -20.f + 1.2f * i});
    return s;
  }
  std::vector<Vector3> Targets() const {
    std::vector<Vector3> t(static_cast<size_t>(options_.workers), tree_->transform().position());
    for (int i = 0; i < options_.customers; ++i) t.push_back({22, 0, -20.f - static_cast<float>(i)});
    return t;
  }
  ActorManager& manager() { return *manager_; }
  ActorQueue& queue() { return *queue_; }

 private:
  static constexpr Vector3 kLine{-20, 0, -14};

  GameObject* Figure(World& world, const std::string& name, int capacity) {
    GameObject* t = GameObject::CreateTemplate(name);
    world.KeepTemplateForTest(t);
    auto* agent = t->AddComponent<NavMeshAgent>();
    agent->radius = 0.35f;
    agent->acceleration = 25;
    t->AddComponent<CarryProductSequencer>()->capactiy = capacity;
    t->AddComponent<ProductContainer>();
    if (options_.animator) t->AddComponent<Animator>()->controller = options_.animator;
    t->AddComponent<Actor>();
    return t;
  }
  ProductAllocater* Place(World& world, const std::string& name, Vector3 at, int capacity, bool demand, bool supply) {
    GameObject* t = GameObject::CreateTemplate(name);
    world.KeepTemplateForTest(t);
    if (capacity != -2) {
      t->AddComponent<CarryProductSequencer>()->capactiy = capacity;
      t->AddComponent<ProductContainer>();
    }
    if (demand) {
      t->AddComponent<ActorDemandJob>();
      t->AddComponent<SupplyDemander>()->waitTime = 0.2f;
    }
    if (supply) t->AddComponent<ActorSupplyJob>();
    t->AddComponent<ProductAllocater>()->definitions = {options_.apple};
    return Instantiate(*t, at, Quaternion::identity(), &shop_->transform())->GetComponent<ProductAllocater>();
  }

  Options options_;
  ShopBase* shop_ = nullptr;
  ActorManager* manager_ = nullptr;
  ProductAllocater* tree_ = nullptr;
  std::vector<ProductAllocater*> shelves_;
  ActorQueue* queue_ = nullptr;
  std::vector<Actor*> customers_;
};

}  // namespace ih::testing
