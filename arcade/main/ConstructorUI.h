#pragma once
// The price label of a build site.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace ih {

class ConstructorUI : public Behaviour {
 public:
  Ref<Text> moneyText;

  virtual void SetMoneyText(int value);
};

}  // namespace ih
