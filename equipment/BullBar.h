#pragma once
// The bullbar on the front of the vehicle: it hurts the enemies it rams while the vehicle moves fast.
#include "equipment/ShieldBase.h"

namespace ih {

class BullBar : public ShieldBase {
 public:
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace ih
