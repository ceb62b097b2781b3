#include "ui/TopBarMenu.h"

#include <string>

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(TopBarMenu, Behaviour) {
  t.Field("backButton", &TopBarMenu::backButton);
  t.Field("Title", &TopBarMenu::Title);
  t.Field("goldText", &TopBarMenu::goldText);
  t.Field("diamondText", &TopBarMenu::diamondText);
}

void TopBarMenu::Awake() { Instance = this; }

void TopBarMenu::SetGoldText(int _value) {
  if (goldText) goldText->set_text(std::to_string(_value));
}

void TopBarMenu::SetDiamondText(int _value) {
  if (diamondText) diamondText->set_text(std::to_string(_value));
}

}  // namespace ih
