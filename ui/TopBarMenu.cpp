/*
 * Shows the money and diamond totals in the menu's top bar and handles its back and add buttons.
 * Awake publishes the bar through Instance, which the static ShowBackButton and Hide go through,
 * and Start fills both counters from CurrentGame. The add buttons change the totals in CurrentGame
 * and leave the counters to its setters.
 */
#include "ui/TopBarMenu.h"

#include <string>

#include "engine/math/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/CurrentGame.h"
#include "ui/MainMenu.h"

namespace ih {

IH_COMPONENT(TopBarMenu, Behaviour) {
  t.Field("backButton", &TopBarMenu::backButton);
  t.Field("Title", &TopBarMenu::Title);
  t.Field("goldText", &TopBarMenu::goldText);
  t.Field("diamondText", &TopBarMenu::diamondText);
  t.Method("OnBackButtonClick", &TopBarMenu::OnBackButtonClick);
  t.Method("OnAddGoldClick", &TopBarMenu::OnAddGoldClick);
  t.Method("OnAddDiamondlick", &TopBarMenu::OnAddDiamondlick);
}

void TopBarMenu::Awake() { Instance = this; }

void TopBarMenu::Start() {
  SetGoldText(CurrentGame::money());
  SetDiamondText(CurrentGame::diamond());
}

void TopBarMenu::ShowBackButton(const std::string& _title) {
  TopBarMenu* bar = Instance.get();
  if (!bar) return;
  if (bar->backButton) bar->backButton->SetActive(true);
  if (bar->Title) bar->Title->set_text(_title);
}

void TopBarMenu::Hide() {
  TopBarMenu* bar = Instance.get();
  if (bar && bar->backButton) bar->backButton->SetActive(false);
}

void TopBarMenu::SetGoldText(int _value) {
  if (goldText) goldText->set_text(std::to_string(_value));
}

void TopBarMenu::SetDiamondText(int _value) {
  if (diamondText) diamondText->set_text(std::to_string(_value));
}

void TopBarMenu::OnBackButtonClick() {
  // Only the button is hidden afterwards; the level selector is opened through MainMenu, so this
  // works without a reference to any panel.
  MainMenu::ShowLevelSelector();
  Hide();
}

void TopBarMenu::OnAddGoldClick() {
  // The store's setter redraws the counter.
  CurrentGame::set_money(Mathf::SaturatingAdd(CurrentGame::money(), kAddGoldAmount));
  // A body that just became affordable needs the shop's screen rebuilt; the menu knows whether there is one.
  MainMenu::RefreshCustomizeVehicle();
}

void TopBarMenu::OnAddDiamondlick() {
  // Saturating, like the gold: a total 4 below the int limit gains 4 instead of wrapping round to
  // a negative number.
  CurrentGame::set_diamond(Mathf::SaturatingAdd(CurrentGame::diamond(), kAddDiamondAmount));
}

}  // namespace ih
