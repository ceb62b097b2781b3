#pragma once
// Designer field overrides for the framework's objects, and the game speed.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace ih {

// One override: sets `field` of every `type` component on the matching objects.
struct FieldItemConfig {
  bool active = true;
  std::string type;             // class name
  std::string sceneObjectName;  // empty: every object; with "/": the object at that scene path; else the name
  std::string field;
  std::string stringValue;
  float floatValue = 0;
  int intValue = 0;
  bool boolValue = false;

  bool checkSceneObject(const GameObject& object) const;
};

class FieldsConfig : public Behaviour {
 public:
  static inline Ref<FieldsConfig> Instance;

  float gameSpeed = 1;
  std::vector<FieldItemConfig> fields;

  void Awake() override;
  void Update() override;

  // For every behaviour on `root` and below (inactive ones too) whose class carries the configurable
  // mark: the first active entry naming its class and accepting its object sets that one field, when it
  // is a float, int, bool or string. Nothing happens without a FieldsConfig or with an empty list.
  static void Execute(GameObject* root);
};

}  // namespace ih
