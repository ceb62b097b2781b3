/*
 * Gives equipment its shared services: a cached owner lookup, the tag its shots carry, a start
 * coroutine and a hit flash. Impact runs ImpactCR, which recolours the containers that
 * RendererContainers builds on first use and restores them after the wait.
 */
#include "equipment/VehicleItemBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleItemBase, Behaviour) {
  t.Field("activateWithFireButton", &VehicleItemBase::activateWithFireButton);
  t.Field("fireProgressImage", &VehicleItemBase::fireProgressImage);
  t.Field("active", &VehicleItemBase::active);
}

Vehicle* VehicleItemBase::ownerVehicle() {
  // The flag remembers a failed search too, so a null owner is not looked up again; the item must
  // be in place under its vehicle before the first call.
  if (!ownerSearched_) {
    mOwnerVehicle = GetComponentInParent<Vehicle>(true);
    ownerSearched_ = true;
  }
  return mOwnerVehicle.get();
}

const std::string& VehicleItemBase::ResolveOwnerTag() {
  Vehicle* owner = ownerVehicle();
  ownerTag = owner ? owner->tag() : tag();
  return ownerTag;
}

void VehicleItemBase::Start() { StartCoroutine(StartCR()); }

Routine VehicleItemBase::StartCR() { co_await Wait::EndOfFrame(); }

std::vector<RendererContainer>& VehicleItemBase::RendererContainers() {
  if (!mRendererContainers) {
    mRendererContainers.emplace();
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>()) mRendererContainers->emplace_back(r);
  }
  return *mRendererContainers;
}

void VehicleItemBase::set_RendererContainers(std::vector<RendererContainer> containers) {
  mRendererContainers = std::move(containers);
}

void VehicleItemBase::Impact() {
  // The older flash is stopped first, or its restore would cut the new one short.
  if (impactRoutine.running()) StopCoroutine(impactRoutine);
  impactRoutine = StartCoroutine(ImpactCR());
}

Routine VehicleItemBase::ImpactCR() {
  for (RendererContainer& c : RendererContainers()) c.ChangeColor(Color::white(), Color{0.5f, 0.5f, 0.5f, 1.f});
  co_await Wait::Seconds(kImpactSeconds);
  for (RendererContainer& c : RendererContainers()) c.ChangeColorToDefault();
}

}  // namespace ih
