#pragma once
// The level scene's overlay.
//
// Still to come (the HUD issue): the wave banner and progress bar, the player health bar, the
// vignette flash, the result panel with its delayed reveal, the unlock of the next level on a win,
// the result analytics event and the back-to-menu and settings buttons. For now GameOver only logs
// the result.
#include "engine/core/Component.h"

namespace ih {

class GameHud : public Behaviour {
 public:
  void Awake() override;
  // The end-of-level sequence; `_forWin` tells a beaten last wave from a lost vehicle or headquarters.
  void GameOver(bool _forWin);
};

}  // namespace ih
