/*
 * Keeps one progress ring per container in containersDict. StartProgress reuses or creates the
 * container's ring and fills it with a tween whose completion calls StopProgress, the same path an
 * early stop takes to destroy the ring and drop its entry.
 */
#include "arcade/main/ProductProgressCanvas.h"

#include <algorithm>

#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/ProductDefinitionBase.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"

namespace ih {

IH_COMPONENT(ProductProgressCanvas, ProductProgressCanvasBase) {}

void ProductProgressCanvas::SetProductDefiniton(ProductDefinitionBase* definition) {
  if (productImage && definition) productImage->sprite = definition->icon;
}

Image* ProductProgressCanvas::RingFor(const GameObject* container) const {
  for (const auto& [key, ring] : containersDict)
    if (key.get() == container && ring) return ring.get();
  return nullptr;
}

void ProductProgressCanvas::StartProgress(GameObject* container, float duration) {
  if (!container || !progressImage) return;
  // Entries whose container or ring is gone are dropped first, because the size of the next new
  // ring depends on the number of entries.
  std::erase_if(containersDict, [](const auto& e) { return !e.first || !e.second; });
  Image* ring = RingFor(container);
  if (ring) {
    // The running fill must end before the ring starts again from 0, or two tweens would drive the
    // same fillAmount.
    Tweens::Kill(ring);
    ring->fillAmount = 0;
  } else {
    // With two rings already shown, the third is 1.2 times the model's size.
    const float grow = 1.f + 0.1f * static_cast<float>(containersDict.size());
    ring = BehaviourExtensions::OrvoInstantiate(this, progressImage, progressImage->transform().parent());
    if (!ring) return;
    ring->gameObject().SetActive(true);
    if (RectTransform* r = ring->rectTransform()) r->set_sizeDelta(r->sizeDelta() * grow);
    containersDict.emplace_back(container, ring);
  }
  // The container may be destroyed before the ring is full, so the callback holds a Ref and checks
  // it rather than keeping a raw pointer.
  Ref<GameObject> key = container;
  Tweens::FillAmount(ring, 1.f, duration).SetEase(Ease::Linear).OnComplete([this, key] {
    if (key) StopProgress(key.get(), false);
  });
}

void ProductProgressCanvas::StopProgress(GameObject* container, bool anim) {
  (void)anim;
  auto it = std::find_if(containersDict.begin(), containersDict.end(),
                         [container](const auto& e) { return e.first.get() == container; });
  if (it == containersDict.end()) return;
  if (Image* ring = it->second.get()) {
    Tweens::Kill(ring);
    Destroy(&ring->gameObject());
  }
  containersDict.erase(it);
}

}  // namespace ih
