/*
 * Folds the enabled canvas groups on an object and its ancestors into one alpha, interactable and
 * blocksRaycasts state. Evaluate collects the path upwards and applies Combine from the top down;
 * a caller that already holds the parent's state can call Combine for one object alone.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UiKinds.h"

namespace ih {

IH_COMPONENT(CanvasGroup, Behaviour) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

CanvasGroup::State CanvasGroup::Combine(State s, const GameObject& go) {
  for (Component* c : go.components()) {
    if (!(UiKind::Of(c) & UiKind::kCanvasGroup)) continue;
    auto* g = static_cast<CanvasGroup*>(c);
    if (!g->enabled()) continue;
    float a = Mathf::Clamp01(g->alpha);
    if (g->ignoreParentGroups) {
      // Replaces what came from above: with an inherited alpha of 0.5 and a group alpha of 0.8 the
      // result is 0.8, where a normal group gives 0.4.
      s = {a, g->interactable, g->blocksRaycasts};
    } else {
      s.alpha *= a;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
  }
  return s;
}

CanvasGroup::State CanvasGroup::Evaluate(const GameObject& go) {
  // Bottom-up: each object's groups apply beneath everything above, so collect upwards and fold from the
  // top. A group that ignores its parents cuts the walk short.
  const Transform* chain[64];
  int n = 0;
  // The count limit keeps the walk inside chain's 64 slots.
  for (const Transform* t = &go.transform(); t && n < 64; t = t->parent()) {
    chain[n++] = t;
    bool cut = false;
    for (Component* c : t->gameObject().components()) {
      if (!(UiKind::Of(c) & UiKind::kCanvasGroup)) continue;
      auto* g = static_cast<CanvasGroup*>(c);
      if (g->enabled() && g->ignoreParentGroups) cut = true;
    }
    // The cutting object is already in the chain, since its own groups still apply.
    if (cut) break;
  }
  State s;
  for (int i = n - 1; i >= 0; --i) s = Combine(s, chain[i]->gameObject());
  return s;
}

}  // namespace ih
