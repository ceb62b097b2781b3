/*
 * Runs the level panel over a stored selection that counts from 0. Start gathers the level
 * buttons, hands each a pointer to the panel, then sets highlight, title and arrows from the
 * store. After that the two ways of choosing redraw different parts: an item click arrives in
 * SelectLevel and moves the highlight, an arrow click goes through Refresh and redraws title and
 * arrows.
 */
#include "ui/LevelSelector.h"

#include <string>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "ui/LevelSelectorItem.h"
#include "ui/MainMenu.h"

namespace ih {

IH_COMPONENT(LevelSelector, Behaviour) {
  t.Field("LevelTitle", &LevelSelector::LevelTitle);
  t.Field("leftLevelSelectButton", &LevelSelector::leftLevelSelectButton);
  t.Field("rightLevelSelectButton", &LevelSelector::rightLevelSelectButton);
  t.Method("SelectLevel", &LevelSelector::SelectLevel);
  t.Method("OnLeftLevelClick", &LevelSelector::OnLeftLevelClick);
  t.Method("OnRightLevelClick", &LevelSelector::OnRightLevelClick);
  t.Method("OnPlayClick", &LevelSelector::OnPlayClick);
  t.Method("OnTutorialClick", &LevelSelector::OnTutorialClick);
  t.Method("OnEquipmentClick", &LevelSelector::OnEquipmentClick);
}

void LevelSelector::Start() {
  levelSelectorItems.clear();
  for (LevelSelectorItem* item : GetComponentsInChildren<LevelSelectorItem>()) levelSelectorItems.push_back(item);
  for (const Ref<LevelSelectorItem>& item : levelSelectorItems) item->Init(this);
  // The store counts from 0 and SelectLevel from 1: a stored 0 goes in as 1, is written back as 0
  // and lights the item with levelIndex 1. The items must be gathered by now, or none would be
  // lit.
  SelectLevel(CurrentGame::selectedLevel() + 1);
  Refresh();
}

void LevelSelector::SelectLevel(int _selectedIndex) {
  CurrentGame::set_selectedLevel(_selectedIndex - 1);
  for (const Ref<LevelSelectorItem>& item : levelSelectorItems)
    if (item) item->SetState(item->levelIndex == _selectedIndex);
}

void LevelSelector::Refresh() {
  const int selected = CurrentGame::selectedLevel();
  GameLibrary* library = GameLibrary::Instance();
  // Without a library the count is 0 and the right arrow stays hidden. With 12 levels it shows up
  // to selection 10 and hides at 11.
  const int levelCount = library ? static_cast<int>(library->levels.size()) : 0;
  if (LevelTitle) LevelTitle->set_text("LEVEL " + std::to_string(selected + 1));
  if (leftLevelSelectButton) leftLevelSelectButton->SetActive(selected > 0);
  if (rightLevelSelectButton) rightLevelSelectButton->SetActive(selected < levelCount - 1);
}

void LevelSelector::OnLeftLevelClick() {
  CurrentGame::set_selectedLevel(CurrentGame::selectedLevel() - 1);
  Refresh();
}

void LevelSelector::OnRightLevelClick() {
  CurrentGame::set_selectedLevel(CurrentGame::selectedLevel() + 1);
  Refresh();
}

void LevelSelector::OnPlayClick() { SceneManager::LoadScene(kLevelScene); }

void LevelSelector::OnTutorialClick() { SceneManager::LoadScene(kTutorialScene); }

void LevelSelector::OnEquipmentClick() { MainMenu::ShowCustomizeVehicle(); }

}  // namespace ih
