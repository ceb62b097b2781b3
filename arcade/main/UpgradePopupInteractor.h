#pragma once
// The pad in front of a shop's upgrade board: stepping on it opens the upgrades popup, stepping off
// closes it.
#include <string>

#include "arcade/main/Upgrader.h"
#include "engine/core/Component.h"

namespace ih {

class UpgradePopupInteractor : public Behaviour {
 public:
  std::string resourcePath;  // the popup template
  bool disable = false;
  Ref<Upgrader> upgrader;
  bool canOpen = true;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  Routine StartCR();
};

}  // namespace ih
