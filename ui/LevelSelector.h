#pragma once
// The level panel: "LEVEL n" with arrows to step through the catalogue, one button per level, and the
// Play, Tutorial and Equipment buttons. The selection lives in the progress store.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ih {

class LevelSelectorItem;
class Text;

class LevelSelector : public Behaviour {
 public:
  static constexpr const char* kLevelScene = "Level";
  static constexpr const char* kTutorialScene = "Tutorial";

  Ref<Text> LevelTitle;
  Ref<GameObject> leftLevelSelectButton;
  Ref<GameObject> rightLevelSelectButton;
  // The active items below the panel, gathered at first frame.
  std::vector<Ref<LevelSelectorItem>> levelSelectorItems;

  void Start() override;

  // `_selectedIndex` is the 1-based level number. Moves the highlight; the title and arrows wait for
  // the next arrow click.
  void SelectLevel(int _selectedIndex);

  // The arrows alone keep the selection inside the catalogue: they step through locked levels too and
  // leave the highlight where it was.
  void OnLeftLevelClick();
  void OnRightLevelClick();
  // Whatever is selected, locked or not.
  void OnPlayClick();
  void OnTutorialClick();
  void OnEquipmentClick();

 private:
  void Refresh();
};

}  // namespace ih
