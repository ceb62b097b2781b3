#pragma once
// One numbered level button of the level panel, with a lock over it until the level is unlocked.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace ih {

class Image;
class LevelSelector;
class Text;

class LevelSelectorItem : public Behaviour {
 public:
  int levelIndex = 1;  // 1-based level number
  Ref<Image> bgrImage;
  std::vector<Ref<Sprite>> stateSprites;  // [0] not selected, [1] selected
  Ref<Text> levelText;
  Ref<Image> lockIcon;
  Ref<LevelSelector> owner;

  bool isUnlocked() const;

  void Init(LevelSelector* _owner);
  void SetState(bool _state);
  // A locked level ignores the click without a word.
  void OnClick();
};

}  // namespace ih
