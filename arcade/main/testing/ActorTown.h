#pragma once
// A small shop on a 60 x 60 walkable floor for the actor tests: figures with an agent, a carried stack
// and an animator (Walk and Idle triggers, the carry pose on layer 1), and product places made from
// templates so that every component wakes once the place is whole, as in a scene.
#include <functional>
#include <string>
#include <vector>

#include "arcade/base/ShopBase.h"
#include "arcade/base/VectorExtensions.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/Actor.h"
#include "arcade/main/ActorJobs.h"
#include "arcade/main/ActorManager.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/ProductAllocater.h"
#include "arcade/main/ProductContainer.h"
#include "arcade/main/SupplyDemander.h"
#include "arcade/main/testing/BusyShop.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Instantiate.h"

namespace ih {

class ActorTown : public ArcadeTest {
 protected:
  void SetUp() override {
    ArcadeTest::SetUp();
    testing::WalkableFloor();
    shop_ = GameObject::Create("Shop")->AddComponent<ShopBase>();
  }

  // A figure template: Actor, agent, a carried stack of `capacity`, the test animator.
  template <typename ActorType = Actor>
  GameObject* FigureTemplate(const std::string& name, int capacity = 5) {
    GameObject* t = Template(name);
    auto* agent = t->AddComponent<NavMeshAgent>();
    agent->radius = 0.3f;
    agent->acceleration = 40;  // brakes in time at the upgraded speeds
    t->AddComponent<CarryProductSequencer>()->capactiy = capacity;
    t->AddComponent<ProductContainer>();
    t->AddComponent<Animator>()->controller = Resources::Load<AnimatorController>("anim/Figure");
    t->AddComponent<ActorType>();
    return t;
  }
  Actor* Figure(const std::string& name, Vector3 at, int capacity = 5) {
    GameObject* go = Instantiate(*FigureTemplate(name, capacity), at, Quaternion::identity());
    go->set_name(name);
    return go->GetComponent<Actor>();
  }

  struct PlaceSpec {
    std::vector<ProductDefinitionBase*> handles;
    int capacity = -2;  // -2: no container of its own (a generator or a consumer)
    bool demand = false, supply = false;
    float askEvery = -1;  // a SupplyDemander looking this often; none when negative
  };
  // Under the shop at `at`; workers stand at the place itself. Every exchange step takes 0.1 s.
  ProductAllocater* Place(const std::string& name, Vector3 at, const PlaceSpec& spec) {
    GameObject* t = Template(name);
    if (spec.capacity != -2) {
      t->AddComponent<CarryProductSequencer>()->capactiy = spec.capacity;
      t->AddComponent<ProductContainer>();
    }
    if (spec.demand) t->AddComponent<ActorDemandJob>();
    if (spec.supply) t->AddComponent<ActorSupplyJob>();
    auto* a = t->AddComponent<ProductAllocater>();
    a->definitions.assign(spec.handles.begin(), spec.handles.end());
    a->demandDuration = a->supplyDuration = a->interactDuration = 0.1f;
    if (spec.askEvery >= 0) t->AddComponent<SupplyDemander>()->waitTime = spec.askEvery;
    GameObject* place = Instantiate(*t, at, Quaternion::identity(), &shop_->transform());
    place->set_name(name);
    return place->GetComponent<ProductAllocater>();
  }

  // A manager of `handles` under the shop, its wait line at `line` facing +x, hiring `worker`.
  ActorManager* Manager(Vector3 line, std::vector<ProductDefinitionBase*> handles, GameObject* worker) {
    GameObject* go = GameObject::Create("Workers", &shop_->transform());
    GameObject* head = GameObject::Create("WaitLine", &go->transform());
    head->transform().set_position(line);
    head->transform().set_eulerAngles({0, 90, 0});
    auto* m = go->AddComponent<ActorManager>();
    m->actorWaitQueue = &head->transform();
    m->productDefinitions.assign(handles.begin(), handles.end());
    if (worker) m->employeeActorTemplate = worker->GetComponent<Actor>();
    return m;
  }

  // Steps until `done` or `seconds` of game time; whether it came true.
  bool StepUntil(const std::function<bool()>& done, float seconds) {
    const double end = Time::timeAsDouble() + seconds;
    while (!done()) {
      if (Time::timeAsDouble() >= end) return false;
      Step();
    }
    return true;
  }

  static float Flat(const Component& c, Vector3 to) { return VectorExtensions::DistanceXZ(c.transform().position(), to); }
  static int CountOf(const ProductContainerBase& c, const ProductDefinitionBase* d) {
    int n = 0;
    for (const auto& p : c.products) n += p && p->definition.get() == d;
    return n;
  }
  static void Give(ProductContainerBase& c, ProductDefinitionBase* d, int count = 1) {
    for (int i = 0; i < count; ++i) c.Pull(d->Generate(nullptr), nullptr);
  }

  ShopBase* shop_ = nullptr;
};

}  // namespace ih
