#pragma once
// The upgrades of one shop. At the end of its first frame (when the shop's workers and machines exist)
// it keys each upgrade by its shop and re-applies every bought level.
#include <vector>

#include "arcade/main/UpgradeItem.h"
#include "engine/core/Component.h"

namespace ih {

class Shop;

class Upgrader : public Behaviour {
 public:
  std::vector<UpgradeItem> upgrades;
  Ref<Shop> ownerShop;  // the nearest Shop above

  // Tells each upgrade whose it is, so its saved level can be read before the first frame's set-up.
  void Awake() override;
  void Start() override;
  // Whether the first frame's set-up has run (before it, upgrades have no key).
  bool ready() const { return ready_; }

 private:
  Routine StartCR();
  bool ready_ = false;
};

}  // namespace ih
