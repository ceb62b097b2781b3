/*
 * Flashes a combatant's renderers when it is hit. Impact starts a routine that tints every
 * container, waits and then calls the virtual reset. The containers are collected on first use and
 * reused until they are replaced.
 */
#include "vehicle/Warrior.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace ih {

IH_COMPONENT(Warrior, Behaviour) {}

std::vector<RendererContainer>& Warrior::RendererContainers() {
  // An empty list still counts as built, so a combatant without renderers is not searched again.
  if (!mRendererContainers) {
    mRendererContainers.emplace();
    for (Renderer* r : GetComponentsInChildren<Renderer>()) mRendererContainers->emplace_back(r);
  }
  return *mRendererContainers;
}

void Warrior::set_RendererContainers(std::vector<RendererContainer> containers) {
  mRendererContainers = std::move(containers);
}

void Warrior::Impact() {
  // Otherwise the earlier routine would reset the colours in the middle of the new flash.
  if (impactRoutine.running()) StopCoroutine(impactRoutine);
  impactRoutine = StartCoroutine(ImpactCR());
}

Routine Warrior::ImpactCR() {
  for (RendererContainer& c : RendererContainers()) c.ChangeColor(Color::white(), Color{0.5f, 0.5f, 0.5f, 1.f});
  co_await Wait::Seconds(kImpactSeconds);
  ResetRendererColors();
}

void Warrior::ResetRendererColors() {
  for (RendererContainer& c : RendererContainers()) c.ChangeColorToDefault();
}

}  // namespace ih
