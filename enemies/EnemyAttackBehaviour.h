#pragma once
// Lets a foot soldier jump onto the player's slow car, ride one of its body parts, tear it off (the car
// loses that part's share of energy), hold it a moment, drop it and run on. With the body stripped it
// goes for the driver; with no driver either it stands and looks.
#include "enemies/EnemyBehaviourBase.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routine.h"

namespace ih {

class EnemyCharacter;

class EnemyAttackBehaviour : public EnemyBehaviourBase {
 public:
  static constexpr float kTurnOnSeconds = 0.5f;
  static constexpr float kJumpPower = 2.f;
  static constexpr float kJumpSeconds = 1.f;
  static constexpr float kLandTurnSeconds = 0.2f;
  static constexpr float kDroppedPartUpSpeed = 2.f;
  static constexpr float kDroppedPartSeconds = 10.f;
  static constexpr int kDriverAttachChild = 1;

  float distanceToJump = 5.f;     // to the car and to its part
  float minVelocityToJump = 5.f;  // the car must be slower than this
  float tierOffduration = 1.f;    // riding before the part comes off
  float rollingAfterTierOffDuration = 1.f;  // holding the part before dropping it
  Ref<EnemyCharacter> enemyCharacterOwner;

  void Init() override;
  void UpdateBehaviour() override;
  // `_waitTime` is not used.
  virtual Routine JumpToVehiclePart(Ref<Transform> _bodyPart, Ref<Transform> _attachPoint, float _waitTime);

  bool riding() const { return riding_; }

 private:
  bool riding_ = false;
};

}  // namespace ih
