/*
 * Swaps the level selector and the vehicle shop by fading one panel in while the other fades out.
 * Callers use static functions that reach the live menu through Instance, so Awake must have run
 * before they have an effect. Start opens on the level selector with the top bar hidden.
 */
#include "ui/MainMenu.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "ui/CustomizeVehicle.h"
#include "ui/LevelSelector.h"
#include "ui/TopBarMenu.h"

namespace ih {

IH_COMPONENT(MainMenu, Behaviour) {
  t.Field("levelSelector", &MainMenu::levelSelector);
  t.Field("customizeVehicle", &MainMenu::customizeVehicle);
}

namespace {

// The panel's fader; a panel laid out without one gets one, so it still fades.
CanvasGroup* GroupOf(GameObject& panel) {
  if (auto* g = panel.GetComponent<CanvasGroup>()) return g;
  return panel.AddComponent<CanvasGroup>();
}

void SetPanelY(GameObject& panel, float y) {
  // Only the height changes; an object without a RectTransform is left where it is and merely
  // fades.
  if (auto* rt = dynamic_cast<RectTransform*>(&panel.transform())) {
    Vector2 p = rt->anchoredPosition();
    rt->set_anchoredPosition({p.x, y});
  }
}

// Real time: a paused game must not leave a panel half faded.
void FadeIn(GameObject* panel) {
  if (!panel) return;
  CanvasGroup* group = GroupOf(*panel);
  // A fade still running the other way would park the panel when it ends.
  Tweens::Kill(group);
  Ref<GameObject> keep = panel;
  // The panel is brought back as the fade starts, so the whole fade is seen. The callback holds a
  // Ref and tests it, since the panel may be gone by then.
  Tweens::Fade(group, 1.f, MainMenu::kFadeSeconds).SetUpdate(true).OnStart([keep] {
    if (keep) SetPanelY(*keep, MainMenu::kShownY);
  });
}

void FadeOut(GameObject* panel) {
  if (!panel) return;
  CanvasGroup* group = GroupOf(*panel);
  Tweens::Kill(group);
  Ref<GameObject> keep = panel;
  // Parking waits for the end of the fade; done at the start, the panel would vanish at once.
  Tweens::Fade(group, 0.f, MainMenu::kFadeSeconds).SetUpdate(true).OnComplete([keep] {
    if (keep) SetPanelY(*keep, MainMenu::kParkedY);
  });
}

template <typename T>
GameObject* PanelOf(const Ref<T>& panel) {
  // An unset panel becomes null, which FadeIn and FadeOut skip.
  return panel ? &panel->gameObject() : nullptr;
}

}  // namespace

void MainMenu::Awake() { Instance = this; }

void MainMenu::Start() {
  ShowLevelSelector();
  TopBarMenu::Hide();
}

void MainMenu::ShowLevelSelector() {
  MainMenu* menu = Instance.get();
  if (!menu) return;
  if (menu->customizeVehicle) menu->customizeVehicle->KeepOwnedVehicleSelected();
  FadeIn(PanelOf(menu->levelSelector));
  FadeOut(PanelOf(menu->customizeVehicle));
}

void MainMenu::ShowCustomizeVehicle() {
  MainMenu* menu = Instance.get();
  if (!menu) return;
  if (!menu->customizeVehicle) {
    if (!menu->shopMissingReported_) Log::Info("MainMenu: there is no vehicle shop in this scene yet");
    menu->shopMissingReported_ = true;
    return;
  }
  // Reached only with a shop to show, so the level selector is never faded out in favour of
  // nothing.
  FadeOut(PanelOf(menu->levelSelector));
  FadeIn(PanelOf(menu->customizeVehicle));
  TopBarMenu::ShowBackButton(kCustomizeTitle);
}

void MainMenu::RefreshCustomizeVehicle() {
  MainMenu* menu = Instance.get();
  if (menu && menu->customizeVehicle) menu->customizeVehicle->Refresh();
}

}  // namespace ih
