#pragma once
// The main menu's top bar: money and diamond counters above both panels.
//
// Still to come (the main menu issue): the back button's show/hide statics, the add-money and
// add-diamond buttons and the first-frame fill of both counters.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace ih {

class TopBarMenu : public Behaviour {
 public:
  // The live bar; the progress store writes money and diamonds into it whenever they change.
  static inline Ref<TopBarMenu> Instance;

  Ref<GameObject> backButton;
  Ref<Text> Title;
  Ref<Text> goldText;
  Ref<Text> diamondText;

  void Awake() override;
  void SetGoldText(int _value);
  void SetDiamondText(int _value);
};

}  // namespace ih
