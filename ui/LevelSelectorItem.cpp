/*
 * Draws one level button from two inputs: the store's unlocked level, read at Init for the lock
 * icon and again on a click, and the selected state, pushed in through SetState. A click on an
 * unlocked item goes to the owner's SelectLevel, which calls SetState on the gathered items in
 * turn, so an item does not highlight itself.
 */
#include "ui/LevelSelectorItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "ui/LevelSelector.h"

namespace ih {

IH_COMPONENT(LevelSelectorItem, Behaviour) {
  t.Field("levelIndex", &LevelSelectorItem::levelIndex);
  t.Field("bgrImage", &LevelSelectorItem::bgrImage);
  t.Field("stateSprites", &LevelSelectorItem::stateSprites);
  t.Field("levelText", &LevelSelectorItem::levelText);
  t.Field("lockIcon", &LevelSelectorItem::lockIcon);
  t.Method("OnClick", &LevelSelectorItem::OnClick);
}

// The store counts from 0 and levelIndex from 1: a stored 2 opens levels 1 to 3, and a stored 0
// still leaves level 1 open.
bool LevelSelectorItem::isUnlocked() const { return CurrentGame::unlockedLevel() >= levelIndex - 1; }

void LevelSelectorItem::Init(LevelSelector* _owner) {
  owner = _owner;
  if (levelText) levelText->set_text(std::to_string(levelIndex));
  if (lockIcon) lockIcon->gameObject().SetActive(!isUnlocked());
  if (stateSprites.size() < 2 || !stateSprites[0] || !stateSprites[1])
    Log::Warning(Str("LevelSelectorItem '", gameObject().name(),
                     "': stateSprites needs two sprites, [0] not selected and [1] selected"));
}

void LevelSelectorItem::SetState(bool _state) {
  const size_t i = _state ? 1 : 0;
  // A missing sprite (reported at Init) leaves the background as it is rather than blanking it.
  if (bgrImage && i < stateSprites.size() && stateSprites[i]) bgrImage->sprite = stateSprites[i];
}

void LevelSelectorItem::OnClick() {
  if (!isUnlocked() || !owner) return;
  owner->SelectLevel(levelIndex);
}

}  // namespace ih
