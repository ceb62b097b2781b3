/*
 * Writes the price into the label as plain digits, negative values included, and does nothing
 * while no label is set.
 */
#include "arcade/main/ConstructorUI.h"

#include <string>

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ConstructorUI, Behaviour) { t.Field("moneyText", &ConstructorUI::moneyText); }

void ConstructorUI::SetMoneyText(int value) {
  if (moneyText) moneyText->set_text(std::to_string(value));
}

}  // namespace ih
