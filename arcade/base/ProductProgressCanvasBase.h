#pragma once
// The progress label of a product place: the product's icon and one filling ring per exchange under way,
// keyed by the object it belongs to. The base shows nothing; ProductProgressCanvas draws the rings.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace ih {

class ProductDefinitionBase;

class ProductProgressCanvasBase : public Behaviour {
 public:
  Ref<Image> productImage;
  Ref<Image> progressImage;  // the model of one ring
  std::vector<std::pair<Ref<GameObject>, Ref<Image>>> containersDict;  // object → its ring

  virtual void SetProductDefiniton(ProductDefinitionBase* definition) { (void)definition; }
  virtual void StartProgress(GameObject* container, float duration) { (void)container, (void)duration; }
  virtual void StopProgress(GameObject* container, bool anim) { (void)container, (void)anim; }
};

}  // namespace ih
