#pragma once
// The main menu's top bar, above both panels: money and diamond counters with their add buttons, and a
// back button with the title of the panel it leaves.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace ih {

class TopBarMenu : public Behaviour {
 public:
  static constexpr int kAddGoldAmount = 1000;
  static constexpr int kAddDiamondAmount = 10;

  // The live bar; the progress store writes money and diamonds into it whenever they change.
  static inline Ref<TopBarMenu> Instance;

  Ref<GameObject> backButton;
  Ref<Text> Title;
  Ref<Text> goldText;
  Ref<Text> diamondText;

  void Awake() override;
  void Start() override;

  // Both act on the live bar and do nothing without one.
  static void ShowBackButton(const std::string& _title);
  // The back button only: the title keeps its text.
  static void Hide();

  void SetGoldText(int _value);
  void SetDiamondText(int _value);

  void OnBackButtonClick();
  void OnAddGoldClick();
  void OnAddDiamondlick();
};

}  // namespace ih
