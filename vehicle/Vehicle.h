#pragma once
// The drivable combatant: the player's car, enemy cars (driven by an AI posing as a joystick) and the
// cars on the shop's stands. It rides on ray-cast wheels, turns the joystick into a gear and a steering
// angle, spends and refills turbo, rams other combatants, sheds body parts as it loses energy and
// explodes into loose pieces when it dies.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"
#include "game/VehicleSlotType.h"
#include "vehicle/EngineNote.h"
#include "vehicle/VehicleData.h"
#include "vehicle/Warrior.h"

namespace ih {

class Health;
class JoystickBase;
class ParticleSystem;
class Rigidbody;
class VehicleArrow;
class VehicleBodyDefinition;
class VehicleBodyPart;
class VehicleItemDefinitionBase;
class VehicleSlots;
class VehicleWheel;

class Vehicle : public Warrior {
 public:
  static constexpr const char* kVehicleDataSuffix = "_VehicleData";
  static constexpr float kGearStickThreshold = 0.1f;
  static constexpr float kReverseAngle = 120.f;  // a touch this far from the heading picks reverse
  static constexpr float kSlamAirTime = 0.8f;    // seconds in the air before a landing slams
  static constexpr float kSlamDamagePerSecond = 10.f;
  static constexpr float kTurboPerStep = 1.f;
  static constexpr float kTurboBoost = 10.f;  // velocity added per second of boost
  static constexpr float kRamSpeed = 7.f;     // slower collisions hurt nobody
  static constexpr float kHealKeyAmount = 10.f;

  Ref<VehicleArrow> vehicleArrow;
  Ref<VehicleBodyDefinition> definition;  // set by the creator
  VehicleData vehicleData;
  float collectDistance = 3.f;
  float crashPower = 10.f;  // scale of ramming damage
  Ref<JoystickBase> joystick;  // set by the creator; none: the vehicle does not drive
  Ref<VehicleSlots> slots;     // optional
  Ref<GameObject> rendererRoot;  // the meshes that flash on hits
  Ref<GameObject> driver;        // hidden where there are no driving controls
  Ref<Rigidbody> rBody;          // found at creation
  std::vector<Ref<VehicleWheel>> wheels;  // found at start
  float maxSteer = 25.f;
  AnimationCurve powerCurve = AnimationCurve::Constant(0.f, 1.f, 1.f);  // drive factor by speed ratio 0..1
  float topSpeed = 20.f;      // where the power curve reaches ratio 1
  float accelerationConstant = 100.f;
  float topTurboSpeed = 25.f;  // turbo adds speed only below this
  float turboCapacity = 100.f;
  float turboCooldown = 0.3f;  // reserve regained per physics step when not boosting
  Ref<Transform> centerOfMass;  // its local position becomes the body's centre of mass
  Ref<ParticleSystem> turboParticle;
  Ref<ParticleSystem> dustParticle;  // optional: emits (by distance) while a wheel is down and the car moves
  std::vector<Ref<VehicleBodyPart>> bodyParts;        // intact, in break order
  std::vector<Ref<VehicleBodyPart>> hiddenBodyParts;  // broken, most recent first
  float energyPerBodyPart = 0.f;  // computed at start
  bool isDead = false;
  bool isGrounded = false;  // a wheel touched ground in the last physics step
  float airPower = 0.f;     // seconds in the air (player only)
  Vector3 previousVelocity;  // at the start of the last physics step

  float TurboPower() const { return mTurboPower; }
  // Also fills the on-screen turbo bar.
  void set_TurboPower(float value);
  float joystickMagnitude() const;
  bool VehicleBreak() const { return mVehicleBreak; }
  // Copied into every wheel: a held car applies no wheel forces.
  void set_VehicleBreak(bool value);
  // Driven by the on-screen controls.
  bool isPlayer() const;
  // Found on first use and bound to this vehicle's listener (and, for the player, the HUD's bar).
  // Null, with an error, when the vehicle has none.
  Health* health();
  VehicleBodyPart* GetFirstBodyPart() const;
  // Heals and restores body parts for the new energy.
  void Heal(float _amount);

  // Warrior: only the meshes under rendererRoot flash.
  std::vector<RendererContainer>& RendererContainers() override;
  virtual void HealthListener(Vector3 _hitVelocity, bool _dead);
  // Ramming.
  void OnCollisionEnter(Collision& collision) override;

  // Breaks or restores pieces so that roughly energy / energyPerBodyPart stay intact.
  void CheckBodyParts(Vector3 _hitVelocity);
  void Die();

  // Loadout.
  void ShowItemSlot(VehicleSlotType _slotType, VehicleItemDefinitionBase* _vehicleItem);
  void AddItemToSlot(VehicleSlotType _slotType, VehicleItemDefinitionBase* _vehicleItem);
  void SaveVehicleData();
  void LoadVehicleData();
  // The saved loadout, its entries resolved against the body; false, leaving `_out` as it was, when
  // nothing readable is saved. Writes nothing (LoadVehicleData saves the defaults of a new body).
  bool ReadSavedVehicleData(VehicleData& _out) const;
  void ChangeWheels(VehicleItemDefinitionBase* _definition);

  // Property operations, called by name from item records.
  void SetTopSpeed(float v) { topSpeed = v; }
  void SetTopSpeedTemp(float p) { topSpeed *= 1.f + p / 100.f; }
  void SetAcceleration(float v) { accelerationConstant = v; }
  void SetAccelerationTemp(float p) { accelerationConstant *= 1.f + p / 100.f; }
  void SetHealth(float v);
  void SetHealthTemp(float p);
  void SetTurbo(float v) { topTurboSpeed = v; }
  void SetTurboCooldown(float v) { turboCooldown = v / 100.f; }
  void SetTurboCapacity(float v) { turboCapacity = v; }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  // The key the loadout is saved under.
  std::string SaveKey() const;
  void SetTurboParticle(bool playing);

  float mTurboPower = 0.f;
  bool mVehicleBreak = false;
  EngineNote engineNote_;
  // The turbo effect and the systems under it, gathered once so that switching them allocates nothing.
  std::vector<Ref<ParticleSystem>> turboSystems_;
  Ref<Health> mHealth;
  bool healthMissingReported_ = false;
};

}  // namespace ih
