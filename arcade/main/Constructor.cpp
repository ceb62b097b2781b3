/*
 * Adds a one-time camera request to the base dependency check. Init records whether the
 * dependencies were met at set-up, and later checks compare their result with that record. Init
 * therefore has to run before those checks, or they compare with the field's serialized value.
 */
#include "arcade/main/Constructor.h"

#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "ui/CameraFocusManager.h"

namespace ih {

IH_COMPONENT(Constructor, ConstructorBase) {
  t.Field("info", &Constructor::info);
  t.Field("focusWhenUnlocked", &Constructor::focusWhenUnlocked);
  t.Field("isVisible", &Constructor::isVisible);
}

std::string Constructor::FocusKey() {
  const std::string prefix = ownerBuilding ? ownerBuilding->storageKey() + "_" : std::string();
  return prefix + gameObject().name() + "_focused";
}

bool Constructor::isCameraFocused() { return Prefs::GetInt(FocusKey(), 0) == 1; }

void Constructor::set_isCameraFocused(bool value) { Prefs::SetInt(FocusKey(), value ? 1 : 0); }

void Constructor::Init(BuildingBase* owner) {
  ConstructorBase::Init(owner);
  // The base check is named explicitly: the override would compare with a baseline not yet taken
  // and could ask for the camera during set-up.
  isVisible = ConstructorBase::checkDependencies();
}

bool Constructor::checkDependencies() {
  const bool visible = ConstructorBase::checkDependencies();
  // isVisible keeps its value from set-up, and the stored flag makes it once per install.
  if (focusWhenUnlocked && visible != isVisible && !isCameraFocused()) {
    set_isCameraFocused(true);
    CameraFocusManager::AddUnlockedArea(&gameObject());
  }
  return visible;
}

}  // namespace ih
