/*
 * Publishes itself through Lazy on Awake, so that code without a reference can reach the HUD, and
 * fills the money counter from the store at Start; after that the counter shows whatever amount
 * SetMoneyText was last given.
 */
#include "ui/MainHud.h"

#include <string>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(MainHud, Behaviour) {
  t.Field("moneyText", &MainHud::moneyText);
  t.Field("worldSpaceMoneyTransform", &MainHud::worldSpaceMoneyTransform);
  t.Method("SetMoneyText", &MainHud::SetMoneyText);
  t.Method("OnResetGameClick", &MainHud::OnResetGameClick);
}

void MainHud::Awake() { Lazy::mainHud = this; }

void MainHud::Start() { SetMoneyText(CurrentGame::money()); }

void MainHud::SetMoneyText(int _value) {
  if (moneyText) moneyText->set_text(std::to_string(_value));
}

void MainHud::OnResetGameClick() { SceneManager::LoadScene(SceneManager::GetActiveScene().name); }

}  // namespace ih
