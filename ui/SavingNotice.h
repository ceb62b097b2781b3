#pragma once
// The banner that tells the player progress is not being saved (the store's `Prefs::savingProblem()`:
// a read-only or full disk, a save another copy of the game holds ...). The boot scene makes it once; it
// survives every scene load, so the menu, the levels, the tutorial and the town all show it. It appears
// while the problem lasts and goes at the first commit that lands. It never takes a touch.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace ih {

class SavingNotice : public Behaviour {
 public:
  // The banner shown while saving fails, and its text.
  Ref<GameObject> panel;
  Ref<Text> message;

  // The live banner; a second one (a second boot) removes itself.
  static inline Ref<SavingNotice> Instance;

  void Awake() override;
  void Start() override;
  void Update() override;

  bool showing() const { return panel && panel->activeSelf(); }

 private:
  void Refresh();
};

}  // namespace ih
