/*
 * Runs a car from start to wreck: it loads the loadout, drives from a JoystickBase, rams, loses
 * body parts and dies. Start gathers the wheels, parts and health that the later methods rely on.
 * FixedUpdate turns the stick into gear, steering, air time and turbo, and remembers the velocity
 * that OnCollisionEnter uses for ramming. Hits come back from Health through HealthListener, which
 * updates the body parts and then calls Die if the energy is gone. Player and enemy cars share
 * this code, and the type of joystick tells them apart.
 */
#include "vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "enemies/EnemyBase.h"
#include "enemies/VehicleAIBase.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "equipment/VehicleItemBase.h"
#include "game/GameEffects.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/ParticleManager.h"
#include "game/VehicleItemDefinition.h"
#include "ui/GameHud.h"
#include "vehicle/Health.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/VehicleArrow.h"
#include "vehicle/VehicleBodyPart.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/VehicleSlots.h"
#include "vehicle/VehicleWheel.h"

namespace ih {

// The methods are registered so that they can be called by name with a number; upgrade cards build
// such names from a property's methodName plus "Temp". Changing a name here needs the same change
// in the data.
IH_COMPONENT(Vehicle, Warrior) {
  t.Field("vehicleArrow", &Vehicle::vehicleArrow);
  t.Field("definition", &Vehicle::definition);
  t.Field("vehicleData", &Vehicle::vehicleData);
  t.Field("collectDistance", &Vehicle::collectDistance);
  t.Field("crashPower", &Vehicle::crashPower);
  t.Field("joystick", &Vehicle::joystick);
  t.Field("slots", &Vehicle::slots);
  t.Field("rendererRoot", &Vehicle::rendererRoot);
  t.Field("driver", &Vehicle::driver);
  t.Field("maxSteer", &Vehicle::maxSteer);
  t.Field("powerCurve", &Vehicle::powerCurve);
  t.Field("topSpeed", &Vehicle::topSpeed);
  t.Field("accelerationConstant", &Vehicle::accelerationConstant);
  t.Field("topTurboSpeed", &Vehicle::topTurboSpeed);
  t.Field("turboCapacity", &Vehicle::turboCapacity);
  t.Field("turboCooldown", &Vehicle::turboCooldown);
  t.Field("centerOfMass", &Vehicle::centerOfMass);
  t.Field("turboParticle", &Vehicle::turboParticle);
  t.Field("dustParticle", &Vehicle::dustParticle);
  t.Method("SetTopSpeed", &Vehicle::SetTopSpeed);
  t.Method("SetTopSpeedTemp", &Vehicle::SetTopSpeedTemp);
  t.Method("SetAcceleration", &Vehicle::SetAcceleration);
  t.Method("SetAccelerationTemp", &Vehicle::SetAccelerationTemp);
  t.Method("SetHealth", &Vehicle::SetHealth);
  t.Method("SetHealthTemp", &Vehicle::SetHealthTemp);
  t.Method("SetTurbo", &Vehicle::SetTurbo);
  t.Method("SetTurboCooldown", &Vehicle::SetTurboCooldown);
  t.Method("SetTurboCapacity", &Vehicle::SetTurboCapacity);
  t.Method("Heal", &Vehicle::Heal);
}

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr Color kOpaqueBlack{0.f, 0.f, 0.f, 1.f};
constexpr Color kHitVignette{1.f, 0.f, 0.f, 1.f};
constexpr float kPieceUpSpeed = 5.f;
constexpr float kBrokenPieceSeconds = 10.f;
constexpr float kWreckMinSeconds = 5.f;
constexpr float kWreckMaxSeconds = 10.f;
// Landings after this long in the air kick up dust (the slam comes later); wheels raise dust above this speed.
constexpr float kLandingEffectAirTime = 0.4f;
constexpr float kDustSpeed = 3.f;

// Heading in degrees: the rotation about the vertical axis.
float Yaw(const Quaternion& q) { return q.eulerAngles().y; }
}  // namespace

// ---- properties --------------------------------------------------------------------------------------

void Vehicle::set_TurboPower(float value) {
  // The bar shows the share of the capacity: 20 of 50 fills 0.4. A car without on-screen controls
  // has no bar, and a capacity of zero shows an empty one.
  mTurboPower = value;
  auto* onScreen = dynamic_cast<VehicleJoystick*>(joystick.get());
  if (onScreen && onScreen->turboProgress)
    onScreen->turboProgress->fillAmount = turboCapacity > 0.f ? value / turboCapacity : 0.f;
}

float Vehicle::joystickMagnitude() const { return joystick ? joystick->Direction().magnitude() : 0.f; }

void Vehicle::set_VehicleBreak(bool value) {
  mVehicleBreak = value;
  for (const Ref<VehicleWheel>& w : wheels)
    if (w) w->set_WheelBreak(value);
}

// The joystick's type decides, so a car with a plain JoystickBase, an AI driver or no joystick is
// not a player.
bool Vehicle::isPlayer() const { return dynamic_cast<VehicleJoystick*>(joystick.get()) != nullptr; }

// Finds the Health on first use and connects it to this car; later calls return the stored one.
// Init also fills the energy, which is why it must not run again on each call. A missing component
// is logged once, and callers have to accept null.
Health* Vehicle::health() {
  if (mHealth) return mHealth.get();
  Health* h = GetComponent<Health>();
  if (!h) {
    if (!healthMissingReported_) Log::Error(Str("vehicle '", gameObject().name(), "' has no Health component"));
    healthMissingReported_ = true;
    return nullptr;
  }
  mHealth = h;
  if (isPlayer() && Lazy::gameHud) h->hud = Lazy::gameHud->playerHealthImage;
  h->Init([this](Vector3 v, bool dead) { HealthListener(v, dead); });
  return h;
}

VehicleBodyPart* Vehicle::GetFirstBodyPart() const { return bodyParts.empty() ? nullptr : bodyParts.front().get(); }

void Vehicle::Heal(float _amount) {
  if (Health* h = health()) h->Heal(_amount);
  // Brings back parts that the new energy pays for. No hit is involved, so the velocity is zero.
  CheckBodyParts(Vector3::zero());
}

void Vehicle::SetHealth(float v) {
  // Sets both values directly, without telling the listener or checking the body parts.
  if (Health* h = health()) h->fullEnergy = h->currentEnergy = v;
}

void Vehicle::SetHealthTemp(float p) {
  Health* h = health();
  if (!h) return;
  // The maximum goes up first because Heal stops at it. With 50 of 100 and p = 10 the maximum
  // becomes 110 and 5 is added, giving 55 of 110, so the share stays one half.
  h->fullEnergy *= 1.f + p / 100.f;
  h->Heal(h->currentEnergy * p / 100.f);
}

std::vector<RendererContainer>& Vehicle::RendererContainers() {
  // Built once, on first use. The containers record the colours found at that moment as the
  // defaults, so the first call has to come before anything recolours the car.
  if (!mRendererContainers) {
    mRendererContainers.emplace();
    if (rendererRoot)
      for (Renderer* r : rendererRoot->GetComponentsInChildren<Renderer>()) mRendererContainers->emplace_back(r);
  }
  return *mRendererContainers;
}

// ---- life --------------------------------------------------------------------------------------------

void Vehicle::Awake() { rBody = GetComponent<Rigidbody>(); }

void Vehicle::Start() {
  if (!rBody) Log::Error(Str("vehicle '", gameObject().name(), "' has no Rigidbody, so it cannot drive"));
  wheels.clear();
  for (VehicleWheel* w : GetComponentsInChildren<VehicleWheel>()) {
    wheels.emplace_back(w);
    w->ownerVehicle = this;
  }
  bodyParts.clear();
  for (VehicleBodyPart* p : GetComponentsInChildren<VehicleBodyPart>()) bodyParts.emplace_back(p);
  hiddenBodyParts.clear();
  turboSystems_.clear();
  if (turboParticle)
    for (ParticleSystem* p : turboParticle->GetComponentsInChildren<ParticleSystem>(true)) turboSystems_.emplace_back(p);
  if (centerOfMass && rBody) rBody->set_centerOfMass(centerOfMass->localPosition());
  // The car stands still until the stick is first touched (or its AI lets it go).
  if (joystick) set_VehicleBreak(true);
  // The loadout and the definition's properties come before the health lines below, so that the
  // energy per part is worked out from the values they leave.
  LoadVehicleData();
  if (isPlayer() && definition) definition->PushProperties(this);
  Health* h = health();
  // With 100 energy and 5 parts each part stands for 20. With no parts the division does not give
  // a finite number, and CheckBodyParts then leaves the parts alone.
  if (h) energyPerBodyPart = h->fullEnergy / static_cast<float>(bodyParts.size());
  if (slots) slots->Refresh();
  // Tops up the energy in case refreshing the slots raised the maximum.
  if (h) h->Heal(h->fullEnergy);

  GameManager* manager = Lazy::gameManager.get();
  // Without a game manager or its stick, the driver figure is hidden and the arrow and fire
  // buttons are not set up.
  if (!manager || !manager->gameJoystick) {
    if (driver) driver->SetActive(false);
  } else if (isPlayer()) {
    // The isPlayer test has just proved this type, so a static cast is enough.
    auto* onScreen = static_cast<VehicleJoystick*>(joystick.get());
    joystick->set_HasReverseGear(true);
    if (manager->vehicleArrowTemplate) vehicleArrow = Instantiate(manager->vehicleArrowTemplate);
    bool firstFireItem = true;
    for (VehicleItemBase* item : GetComponentsInChildren<VehicleItemBase>()) {
      // Items that need no button work from the start. For the others the fire button is shown,
      // and only the first of them drives its progress image.
      if (!item->activateWithFireButton) {
        item->active = true;
        continue;
      }
      if (onScreen->fireProgress) {
        if (Transform* button = onScreen->fireProgress->transform().parent()) button->gameObject().SetActive(true);
        if (firstFireItem) item->fireProgressImage = onScreen->fireProgress;
      }
      firstFireItem = false;
    }
  }
  // Comes last so that the turbo starts full at the final capacity.
  set_TurboPower(turboCapacity);
}

void Vehicle::Update() {
  if (Input::GetKeyDown(KeyCode::H)) Heal(kHealKeyAmount);
  // Called for enemy cars as well; EngineNote itself stays silent unless the player is driving.
  engineNote_.Update(*this);
}

// ---- driving -----------------------------------------------------------------------------------------

void Vehicle::SetTurboParticle(bool playing) {
  // FixedUpdate asks for a state on every step, so a request that changes nothing must not restart
  // the particles.
  if (!turboParticle || playing == turboParticle->isPlaying()) return;
  for (const Ref<ParticleSystem>& p : turboSystems_) {
    if (!p) continue;
    if (playing)
      p->Play(false);
    else
      p->Stop(false);
  }
}

// One physics step. The order matters: the gear decides the steering, the wheels are updated
// before they are asked about the ground, and the air time is settled from their answer. Turbo
// comes last because burning returns early.
void Vehicle::FixedUpdate() {
  if (isDead || !joystick) return;
  Rigidbody* body = rBody.get();
  if (!body) return;
  JoystickBase& stick = *joystick;
  const Quaternion rotation = body->rotation();
  const float yaw = Yaw(rotation);
  stick.SetAngle(-yaw);
  // OnCollisionEnter reads this velocity, since the impact may already have changed the body's
  // own.
  previousVelocity = body->velocity();

  // Stick up drives away from the camera, stick right to the camera's right.
  const Vector2 d = stick.Direction();
  const float cameraYaw = Lazy::mainCameraTransform ? Yaw(Lazy::mainCameraTransform->rotation()) : 0.f;
  // The stick angle runs anticlockwise from the right, while a heading runs clockwise from
  // straight ahead. Stick up is 90 - 90 = 0 and stick right is 90 - 0 = 90, each turned by the
  // camera's heading.
  const float target = 90.f - std::atan2(d.y, d.x) * kRadToDeg + cameraYaw;

  // The gear is chosen once per touch; letting go of the stick resets it.
  if (stick.gear() == 0 && d.magnitude() > kGearStickThreshold) {
    if (!stick.HasReverseGear())
      stick.set_gear(1);
    else
      stick.set_gear(std::fabs(Mathf::DeltaAngle(yaw, target)) < kReverseAngle ? 1 : -1);
  }
  const int gear = stick.gear();
  // Stays zero without a gear, so letting go of the stick straightens the wheels.
  float steer = 0.f;
  if (gear != 0) {
    // Reversing aims the rear at the stick, with the wheels turned the other way.
    steer = gear == 1 ? Mathf::DeltaAngle(yaw, target) : Mathf::DeltaAngle(yaw, target + 180.f);
    // In reverse with yaw 0 and target 170, the difference to 350 is -10, and multiplying by gear
    // -1 turns the wheels to 10.
    steer = Mathf::Clamp(steer * static_cast<float>(gear), -maxSteer, maxSteer);
  }

  isGrounded = false;
  for (const Ref<VehicleWheel>& w : wheels) {
    VehicleWheel* wheel = w.get();
    if (!wheel) continue;
    if (wheel->isSteer) {
      // Closes half of the gap each step.
      Transform& t = wheel->transform();
      // DeltaAngle takes the short way round: from a reading of 350 to a steer of 10 is a gap of
      // 20, so this step turns by 10.
      t.Rotate({0.f, Mathf::DeltaAngle(t.localEulerAngles().y, steer) * 0.5f, 0.f});
    }
    wheel->UpdatePhysx();
    // One wheel on the ground is enough.
    if (wheel->IsGrounded()) isGrounded = true;
  }

  // Compares squares to avoid a root: a speed of 3 is the limit 9.
  if (dustParticle) dustParticle->emissionEnabled = isGrounded && body->velocity().sqrMagnitude() > kDustSpeed * kDustSpeed;

  const float dt = Time::deltaTime();
  if (isPlayer()) {
    // airPower counts the seconds since a wheel last touched the ground. Zeroing it after the
    // checks makes the slam and the landing effect happen once per landing, and the slam's damage
    // grows with the time in the air.
    if (isGrounded) {
      if (airPower > kSlamAirTime) ParticleManager::HitToGround(transform().position(), airPower * kSlamDamagePerSecond);
      if (airPower > kLandingEffectAirTime) GameEffects::Play(EffectKind::Landing, transform().position());
      airPower = 0.f;
    } else {
      airPower += dt;
    }
  }

  if (gear != -1 && stick.turbo > 0.f) {
    // Recharging happens only in the other branch, so a turbo held down after it runs out stays
    // empty until the button is let go.
    set_TurboPower(std::max(mTurboPower - kTurboPerStep, 0.f));
    if (mTurboPower > 0.f) {
      SetTurboParticle(true);
      Vector3 velocity = body->velocity();
      // The limit is tested before the push: at or above topTurboSpeed the turbo adds no speed but
      // still uses up power.
      if (velocity.magnitude() < topTurboSpeed)
        body->set_velocity(velocity + rotation * Vector3::forward() * (stick.turbo * dt * kTurboBoost));
      return;
    }
    SetTurboParticle(false);
  } else {
    // Despite its name, turboCooldown is the amount regained per physics step, up to the capacity.
    set_TurboPower(std::min(mTurboPower + turboCooldown, turboCapacity));
    SetTurboParticle(false);
  }
}

// ---- ramming and damage ------------------------------------------------------------------------------

void Vehicle::OnCollisionEnter(Collision& collision) {
  GameObject& other = collision.gameObject();
  // The body hit the ground before a wheel did: no slam for this landing.
  if (other.CompareTag("Ground")) {
    isGrounded = false;
    airPower = 0.f;
  }
  // Cars of the same side do not hurt each other. The tag is checked on the object that was
  // touched and again on the warrior that owns it, since a child object may carry another tag.
  if (other.tag() == tag()) return;
  Warrior* warrior = other.GetComponentInParent<Warrior>();
  if (!warrior || warrior->tag() == tag()) return;
  // Health is looked for on the touched object itself and not on its parents, so hitting a child
  // without one does no damage.
  Health* target = other.GetComponent<Health>();
  if (!target) return;
  float speed = previousVelocity.magnitude();
  // Damage grows faster than speed: at 16, if that is above kRamSpeed, the power 1.5 gives 64, and
  // a crashPower of 50 makes it 64 x 50 x 0.01 = 32.
  if (speed > kRamSpeed) target->Hit(previousVelocity, std::pow(speed, 1.5f) * crashPower * 0.01f);
}

void Vehicle::HealthListener(Vector3 _hitVelocity, bool _dead) {
  // Runs before Die, so the fatal hit still throws the last body parts off with its own velocity.
  CheckBodyParts(_hitVelocity);
  if (_dead) {
    Die();
    return;
  }
  if (!isPlayer()) return;
  if (Lazy::gameHud) Lazy::gameHud->VignetteColor(kHitVignette);
  GameEffects::Play(EffectKind::PlayerHit, transform().position());
  Impact();
}

namespace {

// The piece that falls off: a loose, blackened copy that goes after a while.
void DropCopyOf(VehicleBodyPart& part, Vector3 hitVelocity) {
  Transform& t = part.transform();
  GameObject* copy = Instantiate(part.gameObject(), t.position(), t.rotation());
  if (!copy) return;
  // The copy is not a child of the car, so it takes the part's full world scale to keep its size.
  copy->transform().set_localScale(t.lossyScale());
  copy->AddComponent<BoxCollider>();
  copy->AddComponent<Rigidbody>()->set_velocity(hitVelocity + Vector3{0.f, kPieceUpSpeed, 0.f});
  for (Renderer* r : copy->GetComponentsInChildren<Renderer>(true)) {
    for (Material* m : r->materials()) {
      if (m->HasColor(RendererContainer::kEmissionColor))
        m->SetColor(RendererContainer::kEmissionColor, kOpaqueBlack);
      else
        m->color = kOpaqueBlack;
    }
  }
  Destroy(copy, kBrokenPieceSeconds);
}

}  // namespace

// Matches the visible parts to the energy. Parts that fall are hidden and not destroyed, so that
// healing can show them again; what drops to the ground is a copy.
void Vehicle::CheckBodyParts(Vector3 _hitVelocity) {
  std::erase_if(bodyParts, [](const Ref<VehicleBodyPart>& p) { return !p; });
  std::erase_if(hiddenBodyParts, [](const Ref<VehicleBodyPart>& p) { return !p; });
  if (bodyParts.empty() && hiddenBodyParts.empty()) return;
  Health* h = health();
  if (!h || !(energyPerBodyPart > 0.f) || !std::isfinite(energyPerBodyPart)) return;

  const float count = static_cast<float>(bodyParts.size());
  // With 5 parts of 20 energy each, 70 energy gives 5 - 3.5 = 1.5, rounded up to 2 parts lost.
  // Healing those 3 parts to 90 gives 3 - 4.5 = -1.5, rounded up to -1, so one part returns.
  const float wanted = std::ceil(count - h->currentEnergy / energyPerBodyPart);
  if (!std::isfinite(wanted)) return;
  if (wanted > 0.f) {
    // Energy may be below zero, which asks for more parts than there are, so the number is limited
    // before the conversion.
    size_t n = wanted >= count ? bodyParts.size() : static_cast<size_t>(wanted);
    for (size_t i = 0; i < n; ++i) {
      Ref<VehicleBodyPart> part = bodyParts.front();
      bodyParts.erase(bodyParts.begin());
      // Putting it at the front makes the last part lost the first to return, which also restores
      // the original order.
      hiddenBodyParts.insert(hiddenBodyParts.begin(), part);
      // Copied while the part is still active, because the next line hides the original.
      DropCopyOf(*part, _hitVelocity);
      part->gameObject().SetActive(false);
    }
  } else if (wanted < 0.f) {
    const float hidden = static_cast<float>(hiddenBodyParts.size());
    size_t n = -wanted >= hidden ? hiddenBodyParts.size() : static_cast<size_t>(-wanted);
    for (size_t i = 0; i < n; ++i) {
      Ref<VehicleBodyPart> part = hiddenBodyParts.front();
      hiddenBodyParts.erase(hiddenBodyParts.begin());
      bodyParts.insert(bodyParts.begin(), part);
      part->gameObject().SetActive(true);
    }
  }
}

void Vehicle::Die() {
  // Hits keep reporting death until the object is gone; the car dies once.
  if (isDead) return;
  for (VehicleItemBase* item : GetComponentsInChildren<VehicleItemBase>(true)) item->active = false;
  set_VehicleBreak(true);
  // From here on FixedUpdate returns at once, EngineNote stops its loops, and a further death
  // report ends at the check above.
  isDead = true;
  ParticleManager::Play(ParticleType::BigExplosion, transform().position(), 0.f);
  GameEffects::Play(EffectKind::Wreck, transform().position(), kWreckMinSeconds);

  for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>()) {
    if (!r->enabled()) continue;
    GameObject& piece = r->gameObject();
    // A renderer on the car's own object goes with the car and cannot become a loose piece.
    if (&piece == &gameObject()) continue;
    // Detached with its place in the world kept; otherwise destroying the car below would take the
    // piece with it.
    piece.transform().SetParent(nullptr, true);
    // A piece that already has a body is only set loose: it gets no push and no timed removal
    // here.
    if (piece.GetComponent<Rigidbody>()) continue;
    piece.AddComponent<BoxCollider>();
    piece.AddComponent<Rigidbody>()->set_velocity({0.f, kPieceUpSpeed, 0.f});
    Destroy(&piece, Random::Range(kWreckMinSeconds, kWreckMaxSeconds));
  }

  if (isPlayer()) {
    if (Lazy::gameManager) Lazy::gameManager->PrepareEndLevel(false);
  } else {
    if (auto* ai = GetComponent<VehicleAIBase>()) ai->SelfDestroy();
    if (auto* enemy = GetComponent<EnemyBase>()) enemy->Die(Vector3::zero());
  }
  Destroy(&gameObject());
}

// ---- loadout -----------------------------------------------------------------------------------------

std::string Vehicle::SaveKey() const { return gameObject().name() + kVehicleDataSuffix; }

// The key contains the object's name, so renaming a vehicle object leaves its saved loadout
// behind.
void Vehicle::SaveVehicleData() { Prefs::SetRecord(SaveKey(), vehicleData); }

void Vehicle::LoadVehicleData() {
  // Enemy cars keep what their template stores.
  if (dynamic_cast<VehicleAIBase*>(joystick.get())) return;
  // A saved loadout replaces the template's. Without one, the definition's default items are added
  // and saved, so the next load finds a record.
  if (ReadSavedVehicleData(vehicleData)) return;
  if (definition)
    for (const VehicleSlotsDefinition& slot : definition->slots)
      if (slot.defaultItem) vehicleData.slots.emplace_back(slot.slotType, slot.defaultItem.get());
  SaveVehicleData();
}

bool Vehicle::ReadSavedVehicleData(VehicleData& _out) const {
  // Read into a local first, so that a failed read leaves the caller's data as it was.
  VehicleData loaded;
  if (!Prefs::GetRecord(SaveKey(), loaded)) return false;
  for (VehicleSlotData& s : loaded.slots) s.SetItemFromVehicle(definition.get());
  _out = std::move(loaded);
  return true;
}

void Vehicle::ShowItemSlot(VehicleSlotType _slotType, VehicleItemDefinitionBase* _vehicleItem) {
  // Changes the loadout in memory only; AddItemToSlot also saves it. An item replaces the slot's
  // entry or adds one, while null removes the entry and does nothing if there is none.
  auto it = std::find_if(vehicleData.slots.begin(), vehicleData.slots.end(),
                         [&](const VehicleSlotData& s) { return s.slotType == _slotType; });
  if (it != vehicleData.slots.end()) {
    if (_vehicleItem)
      it->set_Item(_vehicleItem);
    else
      vehicleData.slots.erase(it);
  } else if (_vehicleItem) {
    vehicleData.slots.emplace_back(_slotType, _vehicleItem);
  }
}

void Vehicle::AddItemToSlot(VehicleSlotType _slotType, VehicleItemDefinitionBase* _vehicleItem) {
  ShowItemSlot(_slotType, _vehicleItem);
  SaveVehicleData();
}

void Vehicle::ChangeWheels(VehicleItemDefinitionBase* _definition) {
  // The wheels are gathered in Start, so a call before that changes nothing.
  for (const Ref<VehicleWheel>& w : wheels)
    if (w) w->Change(_definition);
}

}  // namespace ih
