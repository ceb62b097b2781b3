#pragma once
// The overlay of an idle-arcade scene: the money counter, the point collected money flies to, and a
// button that restarts the scene.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ih {

class Text;

class MainHud : public Behaviour {
 public:
  Ref<Text> moneyText;
  Ref<Transform> worldSpaceMoneyTransform;  // money piles animate towards it

  void Awake() override;
  void Start() override;
  void SetMoneyText(int _value);
  // Reloads the active scene by its name.
  void OnResetGameClick();
};

}  // namespace ih
