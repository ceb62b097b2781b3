#pragma once
// Makes the idle-arcade player figure: the scene's "Player" object, or one made from the template, with
// the follow camera on it, an animator, a body that stays upright on the ground and a capsule as tall as
// its model. The components placed beside the creator (the Player, its stack and layout...) are handed to
// the figure with their settings, and the creator's own object is hidden.
#include "engine/anim/AnimatorController.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ih {

class CharacterCreator : public Behaviour {
 public:
  Ref<GameObject> characterTemplate;
  Ref<VirtualCamera> vCamPlayer;  // follows the figure
  Ref<AnimatorController> animatorController;

  void Awake() override;

  GameObject* player() const { return player_.get(); }

 private:
  Ref<GameObject> player_;
};

}  // namespace ih
