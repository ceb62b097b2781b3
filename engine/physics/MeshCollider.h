#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"

namespace ih {

class Mesh;

// A convex hull around a mesh's vertices: `sharedMesh` when set, else the mesh `meshName` names in the
// mesh library (a primitive such as "Cube", or an asset path of an .obj file), else the inline `points`
// (in this object's local space).
class MeshCollider final : public Collider {
 public:
  bool convex = true;  // only convex hulls are simulated; false logs an error and uses the hull anyway
  std::string meshName;
  std::vector<Vector3> points;
  std::shared_ptr<const Mesh> sharedMesh;
  const char* TypeName() const override { return "MeshCollider"; }

 protected:
  bool Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>& points) const override;
  bool FieldsChanged(bool keep) override;

 private:
  // The mesh the fields name, cached by name.
  const Mesh* ResolveMesh() const;

  bool builtConvex_ = true;
  std::string builtName_;
  std::vector<Vector3> builtPoints_;
  uint64_t builtMeshId_ = 0;
  uint32_t builtMeshVersion_ = 0;
  mutable std::string resolvedName_;
  mutable std::shared_ptr<const Mesh> resolved_;
  mutable bool warnedConcave_ = false;
};

}  // namespace ih
