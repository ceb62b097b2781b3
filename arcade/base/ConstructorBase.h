#pragma once
// A build site inside a building. It shows once the sites it depends on are built; paid off (by the pad
// on it), it builds: the site's building is made under it, named after the site and owned by the site's
// building, and the site's activators switch the scene to its built state. Built state is not saved by
// the site: its pad's saved payment builds it again on every run.
#include <vector>

#include "arcade/base/ActivatorBase.h"
#include "arcade/base/BuildingBase.h"
#include "arcade/base/DependencyBase.h"
#include "engine/core/Component.h"

namespace ih {

class ConstructorBase : public Behaviour {
 public:
  Ref<BuildingBase> ownerBuilding;          // the building the site belongs to
  Ref<BuildingBase> constructionTemplate;   // what it builds, or none (a site that only switches things)
  bool available = false;                   // takes payment
  std::vector<Ref<DependencyBase>> dependencies;
  std::vector<Ref<ActivatorBase>> activators;

  virtual bool isBuilt() const { return mIsBuilt; }
  // Takes the dependencies and activators on the site's own object; the activators show the scene as it
  // is before building.
  virtual void Init(BuildingBase* owner);
  // The site is shown exactly when its dependencies are met.
  virtual void Refresh();
  virtual bool checkDependencies();
  // A site builds once; a second call does nothing.
  virtual void Build(bool animate);

 protected:
  bool mIsBuilt = false;
};

}  // namespace ih
