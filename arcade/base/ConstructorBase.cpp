/*
 * Takes a build site from set-up to its built state. Init collects the dependencies and activators
 * from the site's own object, and has to run before Refresh and Build, which work from those
 * lists. Build calls Init on the new building, which in turn prepares the sites inside it.
 */
#include "arcade/base/ConstructorBase.h"

#include "arcade/base/BehaviourExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ConstructorBase, Behaviour) {
  t.Field("ownerBuilding", &ConstructorBase::ownerBuilding);
  t.Field("constructionTemplate", &ConstructorBase::constructionTemplate);
  t.Field("available", &ConstructorBase::available);
}

void ConstructorBase::Init(BuildingBase* owner) {
  ownerBuilding = owner;
  dependencies.clear();
  for (DependencyBase* d : GetComponents<DependencyBase>()) dependencies.emplace_back(d);
  activators.clear();
  for (ActivatorBase* a : GetComponents<ActivatorBase>()) activators.emplace_back(a);
  for (const Ref<ActivatorBase>& a : activators) a->Prepare(false);
}

void ConstructorBase::Refresh() { gameObject().SetActive(checkDependencies()); }

bool ConstructorBase::checkDependencies() {
  // An empty list counts as met, and so does a dependency that has gone.
  for (const Ref<DependencyBase>& d : dependencies)
    if (d && !d->Check()) return false;
  return true;
}

void ConstructorBase::Build(bool animate) {
  // Building twice would put a second building on the site.
  if (mIsBuilt) return;
  // Set before anything is made, so a Build call reached from the new building's Init or from an
  // activator returns at once.
  mIsBuilt = true;
  if (constructionTemplate) {
    if (BuildingBase* building = BehaviourExtensions::OrvoInstantiate(this, constructionTemplate, &transform()))
      building->Init(ownerBuilding.get(), gameObject().name(), animate);
  }
  for (const Ref<ActivatorBase>& a : activators)
    if (a) a->Activate(true, animate);
}

}  // namespace ih
