#include "app/AutopilotFight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "enemies/EnemyBase.h"
#include "enemies/HQ.h"
#include "equipment/VehicleItemBase.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Vehicle.h"

namespace ih {

namespace {

constexpr float kLoadoutLookEvery = 2.f;

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A point `radius` from `centre` in the world heading `degrees` (0 along +z, 90 along +x).
Vector3 AtHeading(Vector3 centre, float degrees, float radius) {
  float a = degrees * Mathf::Deg2Rad;
  return {centre.x + radius * std::sin(a), centre.y, centre.z + radius * std::cos(a)};
}

float HeadingFrom(Vector3 from, Vector3 to) { return std::atan2(to.x - from.x, to.z - from.z) * Mathf::Rad2Deg; }

bool Fighting(const EnemyBase& e) { return e.state == EnemyState::Chase || e.state == EnemyState::Look; }

bool Goes(const EnemyBase& e, const std::vector<Ref<Transform>>& defences) {
  for (const Ref<Transform>& d : defences)
    if (d && d.get() == e.attackTarget.get()) return true;
  return false;
}

}  // namespace

// ---- kills -------------------------------------------------------------------------------------------

void KillTally::Reset() {
  alive_.clear();
  level_ = nullptr;
  kills_ = 0;
  car_ = Ref<Vehicle>();
  watchingCar_ = false;
  hq_ = Ref<HQ>();
}

void KillTally::Observe(const Level* level) {
  if (level != level_) {
    // Another level: what was alive in the old one did not die.
    alive_.clear();
    level_ = level;
    watchingCar_ = false;
    car_ = Ref<Vehicle>();
    hq_ = Ref<HQ>();
  }
  if (!level) return;
  // The game lets go of the car when the level is lost, whatever lost it: look before it does.
  if (watchingCar_ && (!car_ || car_->isDead)) {
    // A dead car goes in the same frame, so a car gone within a level is a dead one.
    Log::Info(Str("autopilot: the car is destroyed after ", kills_, " kills"));
    watchingCar_ = false;
    car_ = Ref<Vehicle>();
  } else if (!watchingCar_ && Lazy::playerVehicle && !Lazy::playerVehicle->isDead) {
    car_ = Lazy::playerVehicle.get();
    watchingCar_ = true;
  }
  if (hq_ && hq_->isDead) {
    Log::Info(Str("autopilot: the headquarters is destroyed after ", kills_, " kills"));
    hq_ = Ref<HQ>();
  } else if (!hq_ && Lazy::hq && !Lazy::hq->isDead) {
    hq_ = Lazy::hq.get();
  }
  seen_.clear();
  for (const Ref<EnemyBase>& e : level->enemies)
    if (e) seen_.push_back(e->GetInstanceID());
  std::sort(seen_.begin(), seen_.end());
  for (uint64_t id : alive_)
    if (!std::binary_search(seen_.begin(), seen_.end(), id)) Log::Info(Str("autopilot: kills ", ++kills_));
  alive_.swap(seen_);
}

// ---- fight -------------------------------------------------------------------------------------------

FightGoal::FightGoal(std::shared_ptr<KillTally> tally) : tally_(std::move(tally)) {}

void FightGoal::Reset() {
  target_ = Ref<EnemyBase>();
  firing_ = false;
  loadoutOf_ = nullptr;
  groundOf_ = nullptr;
  if (tally_) tally_->Reset();
}

void FightGoal::LookAtLoadout(const AutopilotView& view) {
  if (view.car == loadoutOf_ && view.clock - loadoutAt_ < kLoadoutLookEvery) return;
  loadoutOf_ = view.car;
  loadoutAt_ = view.clock;
  fireButtonItems_ = volleyGun_ = false;
  bool forwardGun = false, aimingGun = false;
  for (VehicleItemBase* item : view.car->GetComponentsInChildren<VehicleItemBase>()) {
    const TypeInfo* type = TypeOfObject(item);
    const std::string kind = type ? type->name : std::string();
    if (item->activateWithFireButton) {
      fireButtonItems_ = true;
      volleyGun_ |= kind == "SideMachineGun";
    }
    forwardGun |= kind == "ConstantMachineGun";
    aimingGun |= kind == "MachineGun" || kind == "SideMachineGun";
  }
  // A gun that only shoots ahead wants runs at the enemy; anything that aims or shoots sideways, a circle.
  forwardOnly_ = forwardGun && !aimingGun;
}

Vector3 FightGoal::KeepOnGround(Vector3 point) const {
  if (!bounded_) return point;
  point.x = Mathf::Clamp(point.x, groundMin_.x, groundMax_.x);
  point.z = Mathf::Clamp(point.z, groundMin_.z, groundMax_.z);
  return point;
}

void FightGoal::LookAtGround() {
  Level* level = Lazy::level.get();
  if (level == groundOf_) return;
  // A level laid out on endless ground has no edge; otherwise the largest ground is the arena.
  groundOf_ = level;
  bounded_ = false;
  if (!level || level->visual) return;
  float best = 0.f;
  for (Collider* c : FindObjectsOfType<Collider>()) {
    if (c->isTrigger || !c->gameObject().CompareTag("Ground")) continue;
    Bounds b = c->bounds();
    if (b.size.x * b.size.z <= best) continue;
    best = b.size.x * b.size.z;
    Vector3 margin{kGroundMargin, 0.f, kGroundMargin};
    groundMin_ = b.min() + margin;
    groundMax_ = b.max() - margin;
    bounded_ = groundMin_.x < groundMax_.x && groundMin_.z < groundMax_.z;
  }
}

void FightGoal::Engage(const AutopilotView& view, EnemyBase& enemy, const Vector3* approach, AutopilotIntent& intent) {
  LookAtGround();
  LookAtLoadout(view);

  const Vector3 car = view.car->transform().position();
  const Vector3 at = enemy.transform().position();
  const float distance = Flat(car, at);
  Vector3 velocity = view.car->rBody ? view.car->rBody->velocity() : Vector3::zero();

  if (&enemy != target_.get()) {
    target_ = &enemy;
    // Round the enemy the way the car is already turning about it, so the first lap needs no U-turn.
    Vector3 r = car - at;
    float spin = r.z * velocity.x - r.x * velocity.z;
    side_ = spin < 0.f ? -1.f : 1.f;
  }

  Vector3 goal;
  if (approach && distance > kOrbitRadius * 2.5f) {
    goal = *approach;
  } else if (!forwardOnly_ && distance < kPullOutWithin) {
    // Inside the aiming guns' near limit nothing shoots, and a circle at full lock round an enemy that
    // keeps to the middle of it never widens: straight out to the circle first.
    Vector3 out = car - at;
    out.y = 0.f;
    if (out.magnitude() < 0.01f) out = view.car->transform().forward();
    goal = at + out.normalized() * kOrbitRadius;
  } else if (forwardOnly_) {
    // A run past the enemy's flank; once it is behind, the point ahead of it draws the car round again.
    Vector3 toEnemy = at - car;
    toEnemy.y = 0.f;
    Vector3 across = Vector3{toEnemy.z, 0.f, -toEnemy.x}.normalized() * (side_ * kPassOffset);
    goal = at + across + toEnemy.normalized() * kPassOffset;
  } else {
    Vector3 centre = at;
    if (bounded_) {
      Vector3 in{kOrbitRadius, 0.f, kOrbitRadius};
      Vector3 lo = groundMin_ + in, hi = groundMax_ - in;
      if (lo.x < hi.x) centre.x = Mathf::Clamp(centre.x, lo.x, hi.x);
      if (lo.z < hi.z) centre.z = Mathf::Clamp(centre.z, lo.z, hi.z);
    }
    Vector3 inward = centre - at;
    if (inward.magnitude() < 0.5f) {
      goal = AtHeading(at, HeadingFrom(at, car) + side_ * kOrbitLead, kOrbitRadius);
    } else {
      // By the edge of the arena the circle would run into the barrier: runs to and fro along the inside
      // instead, at circling distance, turning where the enemy is still in reach.
      Vector3 n = inward.normalized();
      Vector3 along{n.z, 0.f, -n.x};
      Vector3 base = at + n * kOrbitRadius;
      goal = base + along * (side_ * kWeaveReach);
      if (Flat(car, goal) < kWeaveTurn) {
        side_ = -side_;
        goal = base + along * (side_ * kWeaveReach);
      }
    }
  }
  goal = KeepOnGround(goal);
  goal.y = car.y;

  firing_ = fireButtonItems_ && distance < kFireRange &&
            !(volleyGun_ && std::fmod(view.clock, kVolleyHold + kVolleyRest) >= kVolleyHold);
  intent.kind = AutopilotIntent::Kind::Drive;
  intent.target = goal;
  intent.turbo = distance > kOrbitRadius * 2.f;
  intent.fire = firing_;
}

bool FightGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  Level* level = Lazy::level.get();
  if (tally_) tally_->Observe(level);
  firing_ = false;
  if (!view.car || !view.controls || !level) return false;
  const Vector3 car = view.car->transform().position();
  EnemyBase* nearest = nullptr;
  float best = 0.f;
  for (const Ref<EnemyBase>& e : level->enemies) {
    if (!e || !Fighting(*e)) continue;
    float d = Flat(car, e->transform().position());
    // The one being circled keeps its place until another is clearly nearer, or the car would dither
    // between two at about the same distance.
    if (e.get() == target_.get()) d -= kSwitchMargin;
    if (!nearest || d < best) {
      nearest = e.get();
      best = d;
    }
  }
  if (nearest) {
    Engage(view, *nearest, nullptr, intent);
    intent.label = Str("fight ", nearest->gameObject().name());
    return true;
  }
  // An enemy car that does not show as chasing (not started yet) is taken by no gun: the car rams it.
  EnemyBase* rammed = nullptr;
  for (const Ref<EnemyBase>& e : level->enemies) {
    if (!e || e->state != EnemyState::None || e->enemyType != EnemyType::Vehicle) continue;
    float d = Flat(car, e->transform().position());
    if (!rammed || d < best) {
      rammed = e.get();
      best = d;
    }
  }
  target_ = rammed;
  if (!rammed) return false;
  LookAtGround();
  Vector3 goal = rammed->transform().position();
  if (auto* body = rammed->GetComponent<Rigidbody>()) goal += body->velocity() * kRamLead;
  goal.y = car.y;
  intent.kind = AutopilotIntent::Kind::Drive;
  intent.target = KeepOnGround(goal);
  intent.turbo = true;
  intent.fire = false;
  intent.label = Str("ram ", rammed->gameObject().name());
  return true;
}

// ---- defence -----------------------------------------------------------------------------------------

bool DefendHQGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  Level* level = Lazy::level.get();
  if (tally_) tally_->Observe(level);
  HQ* hq = Lazy::hq.get();
  if (!view.car || !view.controls || !level || !hq || hq->isDead) return false;
  const Vector3 home = hq->transform().position();
  EnemyBase* threat = nullptr;
  float best = 0.f;
  for (const Ref<EnemyBase>& e : level->enemies) {
    if (!e || !Fighting(*e) || !e->attackTarget) continue;
    bool forHQ = e->attackTarget.get() == &hq->transform() || Goes(*e, hq->walls) || Goes(*e, hq->turrets);
    float d = Flat(home, e->transform().position());
    if (!forHQ || d > kThreatDistance) continue;
    if (!threat || d < best) {
      threat = e.get();
      best = d;
    }
  }
  if (!threat) return false;
  // Between the attacker and the headquarters, at circling distance from the attacker.
  Vector3 at = threat->transform().position();
  Vector3 back = home - at;
  back.y = 0.f;
  Vector3 approach = at + back.normalized() * std::min(kOrbitRadius, back.magnitude() * 0.5f);
  Engage(view, *threat, &approach, intent);
  intent.label = Str("defend HQ from ", threat->gameObject().name());
  return true;
}

void AddFightGoals(AutopilotPlanner& planner) {
  auto tally = std::make_shared<KillTally>();
  planner.Add(std::make_unique<DefendHQGoal>(tally));
  planner.Add(std::make_unique<FightGoal>(tally));
}

}  // namespace ih
