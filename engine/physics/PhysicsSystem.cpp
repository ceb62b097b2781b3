/*
 * Keeps the component side of physics (bodies, colliders, joints) in step with the simulated
 * PhysicsWorld and turns its events into script callbacks. A fixed step runs as sync, simulate,
 * write back, events: transforms and changed fields are pushed in, the world steps, simulated
 * poses go back to the transforms, and contact events become trigger and collision calls.
 * Transform versions tie the two directions together: each write records the version it leaves
 * behind, so a later difference means something else moved the object. Colliders are rebuilt
 * lazily through a dirty list. Callbacks may disable or destroy what is being processed, so
 * delivery works on Refs and looks pairs up again.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"

namespace ih {

IH_WORLD_SYSTEM(PhysicsSystem, 100);

namespace {

// The system constructed last. It is a shortcut for Current(), which still compares its world with
// the current one before using it.
PhysicsSystem* gCurrent = nullptr;
constexpr size_t kNoPair = ~size_t(0);


// NaN equals NaN here, so a bad value is refused once rather than on every step.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// The limit is on the squared length, so 1e-10 accepts vectors up to 1e-5 apart.
bool Near(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() <= 1e-10f; }
// Child poses are recomputed from matrices; rounding must not count as a move.
bool NearPose(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() <= 1e-9f; }
// The dot product is the cosine of half the angle between the two, so the limit lets about a
// twentieth of a degree pass. The absolute value is needed because q and -q are the same rotation.
bool NearRotation(const Quaternion& a, const Quaternion& b) { return std::fabs(Quaternion::Dot(a, b)) >= 1.f - 1e-7f; }

// Leaves out hull points as well as placement. Changed points have to be noticed through
// FieldsChanged or, when scaling causes them, through the scale comparison in Update.
bool SameSize(const ShapeDesc& a, const ShapeDesc& b) {
  return a.type == b.type && a.isTrigger == b.isTrigger && a.axis == b.axis && Near(a.size, b.size) &&
         Same(a.radius, b.radius) && Same(a.height, b.height);
}
bool SamePlace(const ShapeDesc& a, const ShapeDesc& b) {
  return NearPose(a.center, b.center) && NearRotation(a.rotation, b.rotation);
}

bool SameJoint(const CharacterJointDesc& a, const CharacterJointDesc& b) {
  return a.anchor == b.anchor && a.axis == b.axis && a.swingAxis == b.swingAxis &&
         Same(a.lowTwistLimit, b.lowTwistLimit) && Same(a.highTwistLimit, b.highTwistLimit) &&
         Same(a.swing1Limit, b.swing1Limit) && Same(a.swing2Limit, b.swing2Limit);
}

// An index of -1 becomes 0 and one past the end becomes the last layer. Code that watches for
// changes compares the raw value instead, so an out-of-range layer is pushed once and not on every
// sync.
int ClampLayer(int layer) { return std::clamp(layer, 0, kPhysicsLayerCount - 1); }

// The value to give the body: `value` when acceptable, else `fallback` with an error naming the object.
float Checked(const Rigidbody& rb, const char* field, float value, bool positive, float fallback) {
  // The finite test comes first and turns away NaN and infinity. Zero passes for drag but not for
  // mass, where `positive` is set.
  if (std::isfinite(value) && (positive ? value > 0.f : value >= 0.f)) return value;
  Log::Error(Str("Rigidbody on '", rb.gameObject().name(), "': ", field, positive ? " must be positive" : " must be >= 0",
                 ", got ", value));
  return fallback;
}

// A Rigidbody without a valid handle is passed over, so colliders under it belong to the next
// registered body further up, or get a static body of their own.
Rigidbody* RegisteredBodyOn(const GameObject& go) {
  for (Component* c : go.components())
    if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->handle().valid()) return rb;
  return nullptr;
}

// Nearest body from `from` upwards, self first.
Rigidbody* NearestBody(const Transform* from) {
  for (const Transform* t = from; t; t = t->parent())
    if (Rigidbody* rb = RegisteredBodyOn(t->gameObject())) return rb;
  return nullptr;
}

int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

// Removes in constant time by moving the last entry into the gap, so the lists have no stable
// order. With [A, B, C], removing A gives [C, B] and C gets slot 0. The item's own slot is cleared
// last because the item may itself be the last entry, whose slot was just rewritten.
template <typename T>
void PhysicsSystem::SwapRemove(std::vector<T*>& list, T& item) {
  int32_t slot = item.slot_;
  if (slot < 0 || size_t(slot) >= list.size() || list[size_t(slot)] != &item) return;
  T* last = list.back();
  list[size_t(slot)] = last;
  last->slot_ = slot;
  list.pop_back();
  item.slot_ = -1;
}

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {
  // Systems form a stack: the one that was current is remembered and comes back in the destructor.
  previous_ = gCurrent;
  gCurrent = this;
  // Room is reserved up front so that ordinary scenes do not grow these lists in the middle of a
  // step.
  bodies_.reserve(64);
  colliders_.reserve(128);
  dirty_.reserve(128);
  pairs_.reserve(64);
  calls_.reserve(64);
  exits_.reserve(32);
  pendingExits_.reserve(32);
  collisions_.reserve(64);
  hits_.reserve(64);
  users_.reserve(64);
  points_.reserve(64);
  if (Resources::Exists(PhysicsSettings::kPath)) {
    if (auto* settings = Resources::Load<PhysicsSettings>(PhysicsSettings::kPath))
      ApplySettings(*settings);
    else
      Log::Error(Str("'", PhysicsSettings::kPath, "' is not a PhysicsSettings record"));
  }
}

PhysicsSystem::~PhysicsSystem() {
  // The world deletes its objects first; anything still listed just loses its way back here.
  for (Rigidbody* rb : bodies_) rb->system_ = nullptr, rb->slot_ = -1, rb->body_ = {};
  for (Collider* c : colliders_) c->system_ = nullptr, c->slot_ = -1;
  for (Joint* j : joints_) j->system_ = nullptr, j->slot_ = -1;
  // Left alone when a newer system has taken over in the meantime.
  if (gCurrent == this) gCurrent = previous_;
}

// Falls back to a lookup when the current world is not the one of the system made last. May return
// null, with an error only if `complain` is set.
PhysicsSystem* PhysicsSystem::Current(bool complain) {
  World* w = World::CurrentOrNull();
  if (gCurrent && w == &gCurrent->world_) return gCurrent;
  PhysicsSystem* s = w ? w->GetSystem<PhysicsSystem>() : nullptr;
  if (!s && complain) Log::Error("Physics: the current world has no PhysicsSystem");
  return s;
}

MeshLibrary& PhysicsSystem::meshes() {
  std::string root = Resources::Root().generic_string();
  // The library is tied to the resource root and replaced when the root changes, which ends the
  // life of any reference returned earlier.
  if (!meshes_ || root != meshRoot_) {
    meshes_ = std::make_unique<MeshLibrary>(root);
    meshRoot_ = root;
  }
  return *meshes_;
}

void PhysicsSystem::ApplySettings(const PhysicsSettings& s) {
  // Names are set before the ignored pairs are read, so a pair can use a name defined in the same
  // asset.
  for (size_t i = 0; i < s.layers.size() && i < size_t(kPhysicsLayerCount); ++i)
    if (!s.layers[i].empty()) Layers::SetName(int(i), s.layers[i]);
  if (s.layers.size() > size_t(kPhysicsLayerCount))
    Log::Error(Str("PhysicsSettings: ", s.layers.size(), " layer names given, only 32 layers exist"));
  // A layer name wins over a number. Otherwise one or two digits are taken as an index: "9" gives
  // 9, "40" is past the last layer and gives -1. The length limit also keeps std::stoi from
  // overflowing.
  auto layerOf = [](const std::string& name) {
    int l = Layers::NameToLayer(name);
    if (l < 0 && !name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 2)
      l = std::stoi(name);
    return l >= 0 && l < kPhysicsLayerCount ? l : -1;
  };
  for (const std::vector<std::string>& pair : s.ignoredPairs) {
    if (pair.size() != 2) {
      Log::Error(Str("PhysicsSettings: an ignored pair names two layers, got ", pair.size()));
      continue;
    }
    int a = layerOf(pair[0]), b = layerOf(pair[1]);
    if (a < 0 || b < 0) {
      Log::Error(Str("PhysicsSettings: unknown layer '", a < 0 ? pair[0] : pair[1], "' in an ignored pair"));
      continue;
    }
    physics_.SetLayerCollision(a, b, false);
  }
  physics_.SetGravity(s.gravity);
  physics_.SetQueriesHitTriggers(s.queriesHitTriggers);
}

// ---------------------------------------------------------------------------------------------------------
// Bodies

void PhysicsSystem::Register(Rigidbody& rb) {
  if (rb.slot_ >= 0) return;
  Transform& t = rb.transform();
  BodyDesc d;
  d.type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
  d.pose = {t.position(), t.rotation()};
  // A refused value is replaced only in the description. The component keeps its field, and
  // applied_ below records the raw value, so SyncBody does not report the same one again.
  d.mass = Checked(rb, "mass", rb.mass, true, 1.f);
  d.drag = Checked(rb, "drag", rb.drag, false, 0.f);
  d.angularDrag = Checked(rb, "angularDrag", rb.angularDrag, false, 0.05f);
  d.useGravity = rb.useGravity;
  d.constraints = rb.constraints;
  d.layer = ClampLayer(rb.gameObject().layer());
  d.user = &rb;
  rb.body_ = physics_.CreateBody(d);
  // Without a body the component stays unregistered: slot_ remains negative and the sync and write
  // paths never see it.
  if (!rb.body_.valid()) return;
  rb.system_ = this;
  rb.applied_ = {rb.mass, rb.drag, rb.angularDrag, rb.useGravity, rb.isKinematic, true, rb.constraints, d.layer};
  if (!rb.detectCollisions) physics_.SetDetectCollisions(rb.body_, false);
  rb.applied_.detectCollisions = rb.detectCollisions;
  if (rb.explicitCenter_) physics_.SetCenterOfMass(rb.body_, rb.center_);
  // The body was created at this pose, so the first SyncBody must not take it for a teleport.
  rb.seenVersion_ = t.worldVersion();
  rb.slot_ = int32_t(bodies_.size());
  bodies_.push_back(&rb);
  // Colliders below may belong to it now, and bodies below are carried by it.
  MarkSubtreeDirty(rb.gameObject());
  UpdateNesting(rb.gameObject());
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
  if (rb.slot_ < 0) return;
  // The colliders are detached before the body is destroyed. If owner_ still pointed here, the
  // later Build would go through DropShape and reach into this body's list.
  for (Collider* c : rb.colliders_) {
    c->shape_ = {};
    c->body_ = {};
    c->owner_ = nullptr;
    MarkDirty(*c);  // to whichever body is up the chain now, or a static one
  }
  rb.colliders_.clear();
  physics_.DestroyBody(rb.body_);
  // The handle is cleared before UpdateNesting, which would otherwise still find this body as the
  // nearest one above its children.
  rb.body_ = {};
  if (rb.moveQueued_) {
    moved_.erase(std::remove(moved_.begin(), moved_.end(), &rb), moved_.end());
    rb.moveQueued_ = false;
  }
  SwapRemove(bodies_, rb);
  UpdateNesting(rb.gameObject());
}

// nested_ says that another registered body sits higher in the hierarchy. It is cached because
// WriteBack needs it for every body on every step, and refreshed when a body registers,
// unregisters or is teleported by its transform.
void PhysicsSystem::UpdateNesting(GameObject& root) {
  for (Rigidbody* rb : root.GetComponentsInChildren<Rigidbody>(true))
    if (rb->slot_ >= 0) rb->nested_ = NearestBody(rb->transform().parent()) != nullptr;
}

void PhysicsSystem::MarkSubtreeDirty(GameObject& root) {
  for (Collider* c : root.GetComponentsInChildren<Collider>(true))
    if (c->slot_ >= 0) MarkDirty(*c);
}

// Pushes only the fields that differ from applied_, the values last handed over. Calling it again
// without a change does nothing, so SyncJoint can call it ahead of the regular sync.
void PhysicsSystem::SyncBody(Rigidbody& rb) {
  if (rb.slot_ < 0) return;
  Rigidbody::Applied& a = rb.applied_;
  BodyHandle h = rb.body_;
  if (rb.isKinematic != a.isKinematic) {
    physics_.SetBodyType(h, rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic);
    a.isKinematic = rb.isKinematic;
    // A dynamic body is written back according to whether it sleeps, so a move queued while it was
    // kinematic no longer has a use.
    if (!rb.isKinematic && rb.moveQueued_) {
      moved_.erase(std::remove(moved_.begin(), moved_.end(), &rb), moved_.end());
      rb.moveQueued_ = false;
    }
  }
  // A refused value stays refused until the field changes again.
  if (!Same(rb.mass, a.mass)) physics_.SetMass(h, Checked(rb, "mass", a.mass = rb.mass, true, physics_.GetMass(h)));
  // The assignment inside the call records the field even if Checked refuses it, and the body then
  // keeps its present drag. With drag 0.5 set to -1, one error is logged and 0.5 stays in force.
  if (!Same(rb.drag, a.drag)) physics_.SetDrag(h, Checked(rb, "drag", a.drag = rb.drag, false, physics_.GetDrag(h)));
  if (!Same(rb.angularDrag, a.angularDrag))
    physics_.SetAngularDrag(h, Checked(rb, "angularDrag", a.angularDrag = rb.angularDrag, false, physics_.GetAngularDrag(h)));
  if (rb.useGravity != a.useGravity) physics_.SetUseGravity(h, a.useGravity = rb.useGravity);
  if (rb.constraints != a.constraints) physics_.SetConstraints(h, a.constraints = rb.constraints);
  if (rb.detectCollisions != a.detectCollisions) physics_.SetDetectCollisions(h, a.detectCollisions = rb.detectCollisions);
  int layer = rb.gameObject().layer();
  if (layer != a.layer) {
    a.layer = layer;
    physics_.SetLayer(h, ClampLayer(layer));
  }
  Transform& t = rb.transform();
  if (t.worldVersion() != rb.seenVersion_) {
    // Game code moved it (or something it hangs under): a teleport.
    physics_.SetPose(h, {t.position(), t.rotation()});
    // Recorded so that the same move is not pushed again, which would pull the body back on the
    // next sync. The parent may be another one now, so the nesting is worked out again.
    rb.seenVersion_ = t.worldVersion();
    rb.nested_ = NearestBody(t.parent()) != nullptr;
  }
}

// Goes through Write so that the transform and the seen versions follow at once, and the next
// SyncBody finds nothing to push.
void PhysicsSystem::Teleport(Rigidbody& rb, const Pose& pose) {
  if (rb.slot_ < 0) return;
  physics_.SetPose(rb.body_, pose);
  Write(rb);
}

void PhysicsSystem::QueueKinematicMove(Rigidbody& rb) {
  // The flag keeps a body in moved_ once, however many moves are asked for within a step.
  if (rb.slot_ < 0 || rb.moveQueued_) return;
  rb.moveQueued_ = true;
  moved_.push_back(&rb);
}

void PhysicsSystem::Write(Rigidbody& rb) {
  Pose p = physics_.GetPose(rb.body_);
  Transform& t = rb.transform();
  if (t.parent()) t.SetPositionAndRotation(p.position, p.rotation);
  else t.SetLocalPositionAndRotation(p.position, p.rotation);
  // A transform left dirty passes no later change down to its children; reading it back cleans it.
  if (!t.children().empty()) (void)t.position();
  // Taken after the transform is set, so SyncBody does not mistake this write for a move by game
  // code.
  rb.seenVersion_ = t.worldVersion();
  // The colliders were carried along rigidly and their place in the body is unchanged. Taking over
  // their new versions spares CheckCollider from describing each one again after every step in
  // which the body moved.
  for (Collider* c : rb.colliders_) {
    Transform& ct = c->transform();
    if (&ct != &t) (void)ct.position();
    c->seenVersion_ = ct.worldVersion();
  }
}

void PhysicsSystem::WriteBack() {
  nested_.clear();
  for (Rigidbody* rb : bodies_) {
    if (rb->nested_) {
      nested_.push_back(rb);
      continue;
    }
    // Bodies that cannot have moved are skipped: a kinematic one without a queued move, and a
    // dynamic one that is asleep.
    if (rb->applied_.isKinematic ? rb->moveQueued_ : !physics_.IsSleeping(rb->body_)) Write(*rb);
  }
  // A body under another body's transform was carried by that one's write; outermost first, each goes
  // back to its own simulated pose, or, when kinematic, follows along.
  if (!nested_.empty()) {
    std::sort(nested_.begin(), nested_.end(),
              [](Rigidbody* a, Rigidbody* b) { return Depth(a->transform()) < Depth(b->transform()); });
    for (Rigidbody* rb : nested_) {
      Transform& t = rb->transform();
      // A write to a body further up raises the version of this transform too, which is how being
      // carried is noticed.
      bool carried = t.worldVersion() != rb->seenVersion_;
      if (rb->applied_.isKinematic) {
        // An explicit move wins over being carried. Without one, the simulated body is brought to
        // where the parent took the transform.
        if (rb->moveQueued_) {
          Write(*rb);
        } else if (carried) {
          physics_.SetPose(rb->body_, {t.position(), t.rotation()});
          rb->seenVersion_ = t.worldVersion();
        }
      } else if (carried || !physics_.IsSleeping(rb->body_)) {
        // A sleeping body is written as well when it was carried, since its simulated pose stayed
        // where it was while its transform moved.
        Write(*rb);
      }
    }
  }
  // The flags are cleared only here because both passes above read them.
  for (Rigidbody* rb : moved_) rb->moveQueued_ = false;
  moved_.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Colliders

void PhysicsSystem::Register(Collider& c) {
  if (c.slot_ >= 0) return;
  c.system_ = this;
  c.slot_ = int32_t(colliders_.size());
  colliders_.push_back(&c);
  c.failed_ = false;
  MarkDirty(c);
}

void PhysicsSystem::MarkDirty(Collider& c) {
  // The flag keeps a collider in the list once. Colliders that are not registered are ignored, so
  // no pointer to them is left waiting.
  if (c.dirty_ || c.slot_ < 0) return;
  c.dirty_ = true;
  dirty_.push_back(&c);
}

// Undoes either form of ownership: a shape on a Rigidbody's body is taken out of it, while a
// collider without an owner has a static body to itself, which goes as a whole. Handles already
// gone are skipped, so calling it twice does no harm.
void PhysicsSystem::DropShape(Collider& c) {
  if (c.owner_) {
    auto& list = c.owner_->colliders_;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    if (physics_.IsValid(c.shape_)) physics_.RemoveShape(c.shape_);
  } else if (physics_.IsValid(c.body_)) {
    physics_.DestroyBody(c.body_);
  }
  c.shape_ = {};
  c.body_ = {};
  c.owner_ = nullptr;
}

void PhysicsSystem::Unregister(Collider& c, Leave how) {
  if (c.slot_ < 0) return;
  DropShape(c);
  if (c.dirty_) {
    auto it = std::find(dirty_.begin(), dirty_.end(), &c);
    // The list holds plain pointers, so an entry left behind would be followed by the next flush
    // even after the collider is gone.
    if (it != dirty_.end()) dirty_.erase(it);
    c.dirty_ = false;
  }
  SwapRemove(colliders_, c);
  // Comes last because it may run callbacks. By then the collider has no shape and no slot, and a
  // nested Unregister returns at once.
  EndPairs(c, how);
}

void PhysicsSystem::Forget(Collider& c, Leave how) {
  Unregister(c, how);
  // Unregister returns early for a collider disabled before, whose exits may still be queued, so
  // the queues are searched in any case.
  DeliverQueuedExits(c, how == Leave::Now);
  c.system_ = nullptr;
}

bool PhysicsSystem::DescribeInBody(Collider& c, const Transform& bodyTransform, ShapeDesc& out, Vector3& scale) {
  const Transform& t = c.transform();
  scale = t.lossyScale();
  points_.clear();
  ShapeDesc d;
  if (!c.Describe(d, scale, points_)) return false;
  Quaternion toBody = Quaternion::Inverse(bodyTransform.rotation());
  Quaternion rotation = t.rotation();
  // Goes to world space and then into the body's frame. For a body at (0, 1, 6) without rotation,
  // a child at (0, 1.5, 6) and a local centre of (0, 0, 0.4), the result is (0, 0.5, 0.4). When
  // the collider has its own static body, both transforms are the same and the shape keeps its
  // local placement.
  d.center = toBody * (t.position() + rotation * d.center - bodyTransform.position());
  d.rotation = (toBody * rotation * d.rotation).normalized();
  d.isTrigger = c.isTrigger;
  d.user = &c;
  if (d.type == ShapeType::ConvexHull) d.points = points_;
  out = d;
  return true;
}

void PhysicsSystem::Build(Collider& c) {
  // Cleared before the work, so a MarkDirty during the build would queue the collider again.
  c.dirty_ = false;
  Rigidbody* owner = NearestBody(&c.transform());
  // A new owner means a new shape, so the old one goes first. With the owner unchanged the handles
  // are kept and the shape is replaced in place.
  if (owner != c.owner_ || (!owner && !physics_.IsValid(c.body_))) DropShape(c);
  const Transform& t = c.transform();
  const Transform& bodyTransform = owner ? owner->transform() : t;
  ShapeDesc d;
  Vector3 scale;
  bool ok = DescribeInBody(c, bodyTransform, d, scale);
  c.FieldsChanged(true);
  c.built_ = d;
  // Set even though `d` normally carries it: when the description fails, `d` keeps its defaults,
  // and a trigger would then look changed to CheckCollider on every step.
  c.built_.isTrigger = c.isTrigger;
  // points_ is refilled for the next collider and SameSize does not look at points, so the record
  // goes without them.
  c.built_.points = {};
  c.builtScale_ = scale;
  c.seenVersion_ = t.worldVersion();
  c.failed_ = !ok;
  // The state above is recorded before giving up, so the failure is not retried on each step. Any
  // shape from an earlier build is removed.
  if (!ok) return DropShape(c);

  if (owner) {
    if (physics_.IsValid(c.shape_)) {
      physics_.SetShape(c.shape_, d);
    } else {
      c.shape_ = physics_.AddShape(owner->body_, d);
      c.owner_ = owner;
      c.body_ = owner->body_;
      owner->colliders_.push_back(&c);
    }
  } else {
    int layer = c.gameObject().layer();
    Pose pose{t.position(), t.rotation()};
    if (physics_.IsValid(c.body_)) {
      physics_.SetPose(c.body_, pose);
      if (layer != c.builtLayer_) physics_.SetLayer(c.body_, ClampLayer(layer));
      physics_.SetShape(c.shape_, d);
    } else {
      BodyDesc bd;
      bd.type = BodyType::Static;
      bd.pose = pose;
      bd.layer = ClampLayer(layer);
      bd.user = &c;
      c.body_ = physics_.CreateBody(bd);
      c.shape_ = physics_.AddShape(c.body_, d);
    }
    // Used only for a collider with its own static body. On a Rigidbody the layer is that of the
    // body's object, and SyncBody pushes it.
    c.builtLayer_ = layer;
  }
  // The world may also refuse a shape that was described without trouble. DropShape then takes the
  // collider off the owner's list again, or destroys the empty static body.
  if (!physics_.IsValid(c.shape_)) {
    c.failed_ = true;
    DropShape(c);
  }
}

// Walks up from the collider. The owner is tested before the search for other bodies, since it is
// a registered body itself. Running out of parents means the collider was moved out from under it.
bool PhysicsSystem::OwnerStillHolds(const Collider& c) const {
  const Transform* ownerTransform = &c.owner_->transform();
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    if (t == ownerTransform) return true;
    if (RegisteredBodyOn(t->gameObject())) return false;  // a nearer body took it over
  }
  return false;
}

void PhysicsSystem::CheckCollider(Collider& c) {
  // Decides between a cheap update and a full rebuild. Changed fields come before the failed_
  // test, because they are what can make a failed collider buildable; moving it does not lead to
  // another attempt.
  if (c.isTrigger != c.built_.isTrigger || c.FieldsChanged(false)) return MarkDirty(c);
  if (c.failed_) return;
  Transform& t = c.transform();
  if (!c.owner_) {
    int layer = c.gameObject().layer();
    if (layer != c.builtLayer_) {
      physics_.SetLayer(c.body_, ClampLayer(layer));
      c.builtLayer_ = layer;
    }
    if (t.worldVersion() == c.seenVersion_) return;
    if (NearestBody(&t)) return MarkDirty(c);  // moved under a body
    ShapeDesc d;
    Vector3 scale;
    // MarkDirty leaves it to Build to record the failure and drop the shape.
    if (!DescribeInBody(c, t, d, scale)) return MarkDirty(c);
    // The static body takes the whole pose, so after a plain move the shape's placement within it
    // is unchanged and Update returns without touching it.
    physics_.SetPose(c.body_, {t.position(), t.rotation()});
    Update(c, d, scale);
    c.seenVersion_ = t.worldVersion();
    return;
  }
  if (t.worldVersion() == c.seenVersion_) return;
  if (!OwnerStillHolds(c)) return MarkDirty(c);
  ShapeDesc d;
  Vector3 scale;
  if (!DescribeInBody(c, c.owner_->transform(), d, scale)) return MarkDirty(c);
  Update(c, d, scale);
  c.seenVersion_ = t.worldVersion();
}

void PhysicsSystem::Update(Collider& c, const ShapeDesc& d, Vector3 scale) {
  // Scale is compared separately because a hull may change with it while its other dimensions stay
  // equal.
  bool sameSize = SameSize(d, c.built_) && Near(scale, c.builtScale_);
  if (sameSize && SamePlace(d, c.built_)) return;
  // A child turning on its body (a gun, a door) keeps its shape and only moves within the compound.
  if (sameSize) physics_.SetShapePose(c.shape_, d.center, d.rotation);
  else physics_.SetShape(c.shape_, d);
  c.built_ = d;
  c.built_.points = {};
  c.builtScale_ = scale;
}

void PhysicsSystem::FlushPending() {
  // Building runs no game code; by index all the same, in case a build ever marks another.
  for (size_t i = 0; i < dirty_.size(); ++i)
    if (dirty_[i]->dirty_) Build(*dirty_[i]);
  dirty_.clear();
}

// Fields and poses of the bodies go first, then collider changes, then joints, which attach to
// those bodies. Colliders already dirty skip the check, as the flush rebuilds them anyway.
void PhysicsSystem::SyncTransforms() {
  for (Rigidbody* rb : bodies_) SyncBody(*rb);
  for (Collider* c : colliders_)
    if (!c->dirty_) CheckCollider(*c);
  FlushPending();
  for (Joint* j : joints_) SyncJoint(*j, true);
}

// ---------------------------------------------------------------------------------------------------------
// Joints

void PhysicsSystem::Register(Joint& j) {
  if (j.slot_ >= 0) return;
  j.system_ = this;
  j.slot_ = int32_t(joints_.size());
  joints_.push_back(&j);
  SyncJoint(j);
}

void PhysicsSystem::Unregister(Joint& j) {
  if (j.slot_ < 0) return;
  if (physics_.IsValid(j.joint_)) physics_.DestroyJoint(j.joint_);
  j.joint_ = {};
  SwapRemove(joints_, j);
}

// Brings the simulated joint in line with the component, and builds it if there is none. It runs
// on every sync, so each complaint is held back by warnedNoBody_ after the first.
void PhysicsSystem::SyncJoint(Joint& j, bool complain) {
  if (j.slot_ < 0 || j.broken_) return;
  Rigidbody* own = j.GetComponent<Rigidbody>();
  // The body must be at its transform's current pose before a joint is attached to it.
  if (own) SyncBody(*own);
  BodyHandle ownBody = own ? own->body_ : BodyHandle{};
  if (!ownBody.valid()) {
    if (physics_.IsValid(j.joint_)) physics_.DestroyJoint(j.joint_);
    j.joint_ = {};
    // A Rigidbody that exists but has no body yet is no reason to warn; the joint waits and is
    // tried again at the next sync.
    if (!own && complain && !j.warnedNoBody_) {
      Log::Warning(Str("Joint on '", j.gameObject().name(), "' needs a Rigidbody on the same object"));
      j.warnedNoBody_ = true;
    }
    return;
  }
  Rigidbody* other = j.connectedBody_.get();
  if (other == own) {
    if (!j.warnedNoBody_) Log::Error(Str("Joint on '", j.gameObject().name(), "' is connected to its own body"));
    j.warnedNoBody_ = true;
    // From here on it is treated like a joint with no connected body.
    other = nullptr;
  }
  if (other) SyncBody(*other);
  BodyHandle connected = other ? other->body_ : BodyHandle{};
  CharacterJointDesc d = j.Describe();
  // A new body handle or changed settings need a new joint, while a different partner is only
  // switched below. A joint that could not be created is also tried again here.
  if (!physics_.IsValid(j.joint_) || j.builtBody_ != ownBody || !SameJoint(d, j.builtDesc_)) {
    if (physics_.IsValid(j.joint_)) physics_.DestroyJoint(j.joint_);
    j.joint_ = physics_.CreateCharacterJoint(ownBody, connected, d);
    j.builtBody_ = ownBody;
    j.builtConnected_ = connected;
    j.builtDesc_ = d;
    // Makes the test below push any finite force to the new joint. A breakForce of 500 differs
    // from infinity and is sent once; after that the two are equal until the field changes.
    j.builtBreakForce_ = Mathf::Infinity;
  } else if (j.builtConnected_ != connected) {
    physics_.SetConnectedBody(j.joint_, connected);
    j.builtConnected_ = connected;
  }
  if (physics_.IsValid(j.joint_) && !Same(j.breakForce, j.builtBreakForce_)) {
    physics_.SetJointBreakForce(j.joint_, j.breakForce);
    j.builtBreakForce_ = j.breakForce;
  }
}

void PhysicsSystem::CheckBrokenJoints() {
  for (Joint* j : joints_) {
    // Joints whose force is infinite are skipped, since they cannot break.
    if (j->broken_ || std::isinf(j->builtBreakForce_) || !physics_.IsValid(j->joint_)) continue;
    if (!physics_.IsJointBroken(j->joint_)) continue;
    // Keeps SyncJoint from building the joint again while the component still exists.
    j->broken_ = true;
    physics_.DestroyJoint(j->joint_);
    j->joint_ = {};
    world_.Destroy(j);
  }
}

// ---------------------------------------------------------------------------------------------------------
// The step

void PhysicsSystem::OnFixedStepSync() { SyncTransforms(); }

void PhysicsSystem::OnFixedStepSimulate() { physics_.Step(Time::fixedDeltaTime()); }

void PhysicsSystem::OnFixedStepWriteBack() {
  // Poses come before the broken joints, and both before the events, so callbacks see transforms
  // from after the step.
  WriteBack();
  CheckBrokenJoints();
}

// A binary search, so pairs_ must stay sorted by lo, then hi. An index is good only until a
// callback runs, because callbacks can end pairs.
size_t PhysicsSystem::FindPair(uint64_t lo, uint64_t hi) const {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair{lo, hi}, [](const TriggerPair& p, const auto& k) {
    return p.lo != k.first ? p.lo < k.first : p.hi < k.second;
  });
  return it != pairs_.end() && it->lo == lo && it->hi == hi ? size_t(it - pairs_.begin()) : kNoPair;
}

void PhysicsSystem::EndPairs(Collider& c, Leave how) {
  std::vector<TriggerCall> ended;  // callbacks below may end more pairs; this list is ours alone
  for (size_t i = 0; i < pairs_.size();) {
    TriggerPair& p = pairs_[i];
    if (p.a != &c && p.b != &c) {
      ++i;
      continue;
    }
    Collider* other = p.a == &c ? p.b : p.a;
    uint8_t otherBit = other == p.a ? 1 : 2;
    // heard counts sides by the pair's a and b, while the call puts the partner first. If `c` is
    // p.b and heard is 2, only `c` was told of the enter: otherBit is 1 and sides becomes 2. With
    // heard 3 it becomes 3, and with 0 no exit is sent.
    uint8_t sides = uint8_t((p.heard & otherBit ? 1 : 0) | (p.heard & ~otherBit & 3 ? 2 : 0));
    // The partner hears first: the one leaving may be on its way out.
    if (sides) ended.push_back({TriggerEventKind::Exit, Ref<Collider>(other), Ref<Collider>(&c), p.lo, p.hi, sides});
    // Erased in place, not by swapping, to keep the order FindPair relies on.
    pairs_.erase(pairs_.begin() + std::ptrdiff_t(i));
  }
  if (ended.empty() || how == Leave::Silent || unloading_) return;
  // Deferred exits reach both sides at the start of the next event phase.
  if (how == Leave::Deferred) {
    pendingExits_.insert(pendingExits_.end(), ended.begin(), ended.end());
    return;
  }
  // An immediate exit goes to the partner only; the leaving collider gets no callback. Either may
  // be gone after an earlier one, hence the Ref tests.
  for (TriggerCall& e : ended)
    if (e.a && e.b && (e.sides & 1)) DeliverTrigger(TriggerEventKind::Exit, *e.a, *e.b);
  DeliverQueuedExits(c, true);
}

void PhysicsSystem::DeliverQueuedExits(Collider& c, bool deliver) {
  // Exits waiting for the next step lose their chance once `c` is gone: the other sides hear them now.
  for (std::vector<TriggerCall>* list : {&pendingExits_, &exits_}) {
    for (size_t i = 0; i < list->size(); ++i) {
      TriggerCall& e = (*list)[i];
      if (e.a.get() != &c && e.b.get() != &c) continue;
      // The partner's bit is the opposite one: if `c` is the call's a, the partner is b, whose bit
      // is 2.
      bool otherHears = e.sides & (e.a.get() == &c ? 2 : 1);
      Ref<Collider> other = e.a.get() == &c ? e.b : e.a;
      // The entry is emptied before the callback, which may grow the list or come back here, and
      // must not find it a second time.
      e.a = nullptr;
      e.b = nullptr;
      if (deliver && other && otherHears && !unloading_) DeliverTrigger(TriggerEventKind::Exit, *other, c);
    }
  }
}

void PhysicsSystem::DeliverTrigger(TriggerEventKind kind, Collider& self, Collider& other, uint64_t lo, uint64_t hi) {
  Ref<Collider> selfRef(&self), otherRef(&other);
  Rigidbody* rb = self.attachedRigidbody();
  // Scripts beside the collider hear it first, then those on the object of its body if that is
  // another one. So a sensor on a child also reports to the vehicle that carries it.
  Ref<GameObject> targets[2] = {&self.gameObject(), rb && &rb->gameObject() != &self.gameObject() ? &rb->gameObject() : nullptr};
  for (Ref<GameObject>& target : targets) {
    // The component list is read afresh on each turn, since a callback may add or remove
    // components or destroy the object.
    for (size_t i = 0; target && i < target->components().size(); ++i) {
      // The rest of the scripts hear nothing once a collider is gone or the pair has ended. Equal
      // lo and hi turn the pair test off, as an exit's pair has already been removed.
      if (!selfRef || !otherRef || (lo != hi && FindPair(lo, hi) == kNoPair)) return;
      Behaviour* b = target->components()[i]->AsBehaviour();
      if (!b || !b->isActiveAndEnabled()) continue;
      switch (kind) {
        case TriggerEventKind::Enter: Guarded("OnTriggerEnter", b, [&] { b->OnTriggerEnter(other); }); break;
        case TriggerEventKind::Stay: Guarded("OnTriggerStay", b, [&] { b->OnTriggerStay(other); }); break;
        case TriggerEventKind::Exit: Guarded("OnTriggerExit", b, [&] { b->OnTriggerExit(other); }); break;
      }
    }
  }
}

void PhysicsSystem::DeliverTriggerBothWays(const TriggerCall& call) {
  Ref<Collider> sides[2] = {call.a, call.b};
  for (int s = 0; s < 2; ++s) {
    Collider* self = sides[s].get();
    Collider* other = sides[1 - s].get();
    if (!self || !other) return;
    // Bit s says whether side s is to be told, counted in the order of this call.
    if (!(call.sides & (1 << s))) continue;
    // An enter or stay whose pair an earlier callback ended is not news any more.
    if (call.kind != TriggerEventKind::Exit && FindPair(call.lo, call.hi) == kNoPair) return;
    if (call.kind == TriggerEventKind::Exit) DeliverTrigger(call.kind, *self, *other);
    else DeliverTrigger(call.kind, *self, *other, call.lo, call.hi);
    if (call.kind == TriggerEventKind::Enter) {
      // Looked up again because the callbacks may have shifted pairs_. Recording the enter here is
      // what entitles a side to its exit: if the first side's callback ends the pair, the second
      // hears neither enter nor exit.
      size_t p = FindPair(call.lo, call.hi);
      if (p != kNoPair && sides[s]) pairs_[p].heard |= pairs_[p].a == self ? 1 : 2;
    }
  }
}

// Reaches the same two objects as DeliverTrigger, but there is no pair to test, so only the life
// of the colliders can cut it short.
void PhysicsSystem::DeliverCollision(Collider& self, Collider& other, const Collision& collision) {
  Ref<Collider> selfRef(&self), otherRef(&other);
  Rigidbody* rb = self.attachedRigidbody();
  Ref<GameObject> targets[2] = {&self.gameObject(), rb && &rb->gameObject() != &self.gameObject() ? &rb->gameObject() : nullptr};
  Collision copy = collision;  // a callback may scribble on its argument; each one gets the original
  for (Ref<GameObject>& target : targets) {
    for (size_t i = 0; target && i < target->components().size(); ++i) {
      if (!selfRef || !otherRef) return;
      Behaviour* b = target->components()[i]->AsBehaviour();
      if (!b || !b->isActiveAndEnabled()) continue;
      copy = collision;
      Guarded("OnCollisionEnter", b, [&] { b->OnCollisionEnter(copy); });
    }
  }
}

void PhysicsSystem::OnFixedStepEvents() {
  // Exits of colliders disabled or deactivated since the last step.
  exits_.swap(pendingExits_);
  for (size_t i = 0; i < exits_.size(); ++i) {
    TriggerCall& e = exits_[i];
    // Moved into a local first, so the call does not depend on an entry that DeliverQueuedExits
    // may empty during the callback. Exits queued by these callbacks land in pendingExits_ and
    // wait for the next step.
    TriggerCall call{e.kind, std::move(e.a), std::move(e.b), e.lo, e.hi, e.sides};
    DeliverTriggerBothWays(call);
  }
  exits_.clear();

  // This step's touching trigger pairs; the ones no longer reported have ended. Colliders that moved to
  // another body got new shapes, but the pair of colliders is the same, so it goes on staying.
  for (TriggerPair& p : pairs_) p.seen = false;
  // The pair set and all the calls are worked out before any of them is delivered, so the
  // callbacks cannot disturb the loops over the events and pairs.
  calls_.clear();
  for (const TriggerEvent& e : physics_.TriggerEvents()) {
    // Exits from the world concern shapes, and a rebuilt shape would end a pair that still
    // touches. An exit is instead taken from a collider pair that no event mentions.
    if (e.kind == TriggerEventKind::Exit) continue;
    // An exit callback above may have removed a collider. The shape is checked before the user
    // pointers are followed, because those are plain pointers.
    if (!physics_.IsValid(e.triggerShape) || !physics_.IsValid(e.otherShape)) continue;
    auto* t = static_cast<Collider*>(e.trigger);
    auto* o = static_cast<Collider*>(e.other);
    if (!t || !o || t == o) continue;
    uint64_t it = t->GetInstanceID(), io = o->GetInstanceID();
    // Ordering the ids gives one key whichever side is the trigger: ids 12 and 7 make lo 7 and hi
    // 12.
    uint64_t lo = std::min(it, io), hi = std::max(it, io);
    size_t i = FindPair(lo, hi);
    TriggerEventKind kind = TriggerEventKind::Stay;
    if (i == kNoPair) {
      auto at = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair{lo, hi}, [](const TriggerPair& p, const auto& k) {
        return p.lo != k.first ? p.lo < k.first : p.hi < k.second;
      });
      pairs_.insert(at, {lo, hi, it == lo ? t : o, it == lo ? o : t, true, 0});
      kind = TriggerEventKind::Enter;
    } else if (pairs_[i].seen) {
      // Two triggers, or a shape replaced and reported twice, can name the same colliders again;
      // one call per step is enough.
      continue;
    } else {
      pairs_[i].seen = true;
    }
    calls_.push_back({kind, Ref<Collider>(t), Ref<Collider>(o), lo, hi});
  }
  size_t kept = 0;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].seen) {
      pairs_[kept++] = pairs_[i];
    } else if (pairs_[i].heard) {
      // The pair's own order is used for the call, so heard can serve as sides unchanged. Pairs
      // nobody was told about vanish without an exit.
      exits_.push_back({TriggerEventKind::Exit, Ref<Collider>(pairs_[i].a), Ref<Collider>(pairs_[i].b), pairs_[i].lo,
                        pairs_[i].hi, pairs_[i].heard});
    }
  }
  pairs_.resize(kept);

  collisions_.clear();
  for (const CollisionEvent& e : physics_.CollisionEvents()) {
    if (!physics_.IsValid(e.shapeA) || !physics_.IsValid(e.shapeB)) continue;
    auto* a = static_cast<Collider*>(e.userA);
    auto* b = static_cast<Collider*>(e.userB);
    if (!a || !b) continue;
    collisions_.push_back({Ref<Collider>(a), Ref<Collider>(b), e.relativeVelocity, e.point, e.normal});
  }

  // Exits go out before this step's enters and stays.
  for (size_t i = 0; i < exits_.size(); ++i) {
    TriggerCall& e = exits_[i];
    TriggerCall call{e.kind, std::move(e.a), std::move(e.b), e.lo, e.hi, e.sides};
    DeliverTriggerBothWays(call);
  }
  exits_.clear();
  for (const TriggerCall& call : calls_) DeliverTriggerBothWays(call);
  for (size_t i = 0; i < collisions_.size(); ++i) {
    CollisionCall& e = collisions_[i];
    if (!e.a || !e.b) continue;
    Collision toA;
    toA.collider = e.b.get();
    toA.rigidbody = e.b->attachedRigidbody();
    // The event holds the velocity of A minus that of B, with the normal pointing from B to A. If
    // A falls at (0, -5, 0) onto a resting B, A is told (0, 5, 0) with normal (0, 1, 0), and B is
    // told (0, -5, 0) with normal (0, -1, 0).
    toA.relativeVelocity = -e.relativeVelocity;
    toA.contacts.Add({e.point, e.normal, e.a.get(), e.b.get()});
    DeliverCollision(*e.a, *e.b, toA);
    // Tested again because the callbacks for A may have destroyed either collider.
    if (!e.a || !e.b) continue;
    Collision toB;
    toB.collider = e.a.get();
    toB.rigidbody = e.a->attachedRigidbody();
    toB.relativeVelocity = e.relativeVelocity;
    toB.contacts.Add({e.point, -e.normal, e.b.get(), e.a.get()});
    DeliverCollision(*e.b, *e.a, toB);
  }
  // Let go of the references so destroyed objects' control blocks can go.
  calls_.clear();
  collisions_.clear();
}

}  // namespace ih
