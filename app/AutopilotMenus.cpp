/*
 * Fills the intent with at most one tap per plan. Plan holds back until the settle time has run,
 * then asks the result panel first and the main menu only if that gave nothing. Whether to pick a
 * level or press Play is read afresh from CurrentGame::selectedLevel each time, so doing both
 * takes separate plans. A plan that returns false leaves the intent untouched.
 */
#include "app/AutopilotMenus.h"


#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"
#include "ui/LevelSelector.h"
#include "ui/LevelSelectorItem.h"
#include "ui/MainMenu.h"

namespace ih {

namespace {

RectTransform* RectOf(Component* c) { return c ? dynamic_cast<RectTransform*>(&c->transform()) : nullptr; }

bool TapIfPressable(Component* c, AutopilotIntent& intent, std::string label) {
  RectTransform* rt = RectOf(c);
  if (!AutopilotPressable(rt)) return false;
  intent.kind = AutopilotIntent::Kind::Tap;
  intent.button = rt;
  intent.label = std::move(label);
  return true;
}

}  // namespace

bool MenuGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  // A negative seenAt_ means nothing was planned since construction or Reset. The first plan
  // stamps the clock: begun at 12.0, it gives nothing before 12.5.
  if (seenAt_ < 0.f) seenAt_ = view.clock;
  if (view.clock - seenAt_ < kSettleSeconds) return false;
  return PlanResultPanel(intent) || PlanMainMenu(intent);
}

bool MenuGoal::PlanMainMenu(AutopilotIntent& intent) {
  MainMenu* menu = MainMenu::Instance.get();
  LevelSelector* selector = menu ? menu->levelSelector.get() : nullptr;
  if (!selector || !selector->isActiveAndEnabled()) return false;
  // Not while the panel fades in or out.
  CanvasGroup* group = selector->GetComponent<CanvasGroup>();
  if (group && group->alpha < 0.99f) return false;

  LevelSelectorItem* highest = nullptr;
  for (const Ref<LevelSelectorItem>& item : selector->levelSelectorItems)
    if (item && item->isUnlocked() && (!highest || item->levelIndex > highest->levelIndex)) highest = item.get();
  if (!highest) return false;

  // selectedLevel runs one below levelIndex: with level 4 the highest unlocked, any selection but
  // 3 taps that level's item, and Play waits for a later plan.
  if (CurrentGame::selectedLevel() != highest->levelIndex - 1)
    return TapIfPressable(highest, intent, Str("menu: level ", highest->levelIndex));
  return TapIfPressable(ButtonCalling(selector->gameObject(), "OnPlayClick"), intent,
                        Str("menu: Play level ", highest->levelIndex));
}

bool MenuGoal::PlanResultPanel(AutopilotIntent& intent) {
  GameHud* hud = Lazy::gameHud.get();
  GameObject* panel = hud ? hud->gameOverObject.get() : nullptr;
  if (!panel || !panel->activeInHierarchy()) return false;
  // The panel takes touches only once its frame has grown in; until then a tap would reach the level.
  if (Image* blocker = panel->GetComponent<Image>(); blocker && !blocker->raycastTarget) return false;
  Button* back = ButtonCalling(*panel, "OnBackToMenuClick");
  if (!back || !back->IsInteractable()) return false;
  return TapIfPressable(back, intent, "result: back to the menu");
}

}  // namespace ih
