#pragma once
// The hub between levels: two full-screen panels, the level selector and the vehicle shop, of which one
// is shown at a time. A panel is faded through its canvas group and parked far above the screen while
// hidden, so it can neither be seen nor touched.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ih {

class CustomizeVehicle;
class LevelSelector;

class MainMenu : public Behaviour {
 public:
  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kShownY = 0.f;
  static constexpr float kParkedY = 5000.f;
  static constexpr const char* kCustomizeTitle = "Equipment";

  // The live menu, set when it is created.
  static inline Ref<MainMenu> Instance;

  Ref<LevelSelector> levelSelector;
  // The shop's panel; the menu runs the same without one.
  Ref<CustomizeVehicle> customizeVehicle;

  void Awake() override;
  void Start() override;

  // Both act on the live menu and do nothing without one. Leaving the shop puts back the last owned body
  // if the player was looking at one not bought.
  static void ShowLevelSelector();
  // Without a shop panel this only says so, once per menu: the level selector stays up.
  static void ShowCustomizeVehicle();
  // Rebuilds the shop's screen when there is one (money changed, so what is affordable did too).
  static void RefreshCustomizeVehicle();

 private:
  bool shopMissingReported_ = false;
};

}  // namespace ih
