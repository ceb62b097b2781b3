/*
 * Registers the asset fields of headquarters items and slots, and makes an item's scene object by
 * instantiating its template under a given parent.
 */
#include "game/HQItemDefinition.h"

#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"

namespace ih {

IH_ASSET(HQItemDefinition, AssetRecord) {
  t.Field("title", &HQItemDefinition::title);
  t.Field("info", &HQItemDefinition::info);
  t.Field("icon", &HQItemDefinition::icon);
  t.Field("itemTemplate", &HQItemDefinition::itemTemplate);
  t.Field("propertyDefinitions", &HQItemDefinition::propertyDefinitions);
}

IH_RECORD(HQSlotDefinition) {
  t.Field("parent", &HQSlotDefinition::parent);
  t.Field("itemDefinition", &HQSlotDefinition::itemDefinition);
}

GameObject* HQItemDefinition::Generate(Transform* parent) {
  // The asset path in the message tells which definition lacks its template; the caller gets null.
  if (!itemTemplate) {
    Log::Error(Str(assetPath(), ": itemTemplate is not set, nothing to generate"));
    return nullptr;
  }
  return Instantiate(*itemTemplate, parent);
}

}  // namespace ih
