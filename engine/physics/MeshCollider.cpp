/*
 * Turns a mesh or a list of points into the scaled hull a Collider is built from, and tells
 * whether those inputs differ from the ones last recorded. Describe asks ResolveMesh first and
 * uses the inline points only when no mesh is given or named. FieldsChanged compares the public
 * fields with the built copies, which are updated only when `keep` is true.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Mesh.h"

namespace ih {

const Mesh* MeshCollider::ResolveMesh() const {
  if (sharedMesh) return sharedMesh.get();
  if (meshName.empty()) return nullptr;
  // A failed lookup leaves resolved_ empty, so the next call asks the library again even for the
  // same name; a found mesh is reused until meshName changes.
  if (!resolved_ || resolvedName_ != meshName) {
    resolvedName_ = meshName;
    resolved_.reset();
    PhysicsSystem* system = PhysicsSystem::Current();
    if (!system) return nullptr;
    std::string error;
    resolved_ = system->meshes().Get(meshName, &error);
    if (!resolved_) Log::Error(Str("MeshCollider on '", gameObject().name(), "': mesh '", meshName, "': ", error));
  }
  return resolved_.get();
}

bool MeshCollider::Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>& hull) const {
  if (!convex && !warnedConcave_) {
    Log::Error(Str("MeshCollider on '", gameObject().name(), "': only convex mesh colliders are simulated; using the hull"));
    warnedConcave_ = true;
  }
  const std::vector<Vector3>* source = nullptr;
  if (const Mesh* mesh = ResolveMesh()) source = &mesh->vertices;
  else if (sharedMesh || !meshName.empty()) return false;  // named a mesh that is not there
  else source = &points;
  if (source->empty()) {
    Log::Error(Str("MeshCollider on '", gameObject().name(), "' has no mesh and no points"));
    return false;
  }
  // From here a bad point leaves `hull` partly filled and `out` untouched, so both count only when
  // true is returned.
  hull.clear();
  for (Vector3 p : *source) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      Log::Error(Str("MeshCollider on '", gameObject().name(), "': its points must be finite numbers"));
      return false;
    }
    hull.push_back(Vector3::Scale(p, scale));
  }
  out = ShapeDesc::Hull(hull);
  return true;
}

bool MeshCollider::FieldsChanged(bool keep) {
  uint64_t meshId = sharedMesh ? sharedMesh->id() : 0;
  uint32_t meshVersion = sharedMesh ? sharedMesh->version() : 0;
  // Compares raw bytes, so a NaN equals itself and does not read as a change each time. The empty
  // check keeps null pointers out of memcmp.
  bool samePoints = points.size() == builtPoints_.size() &&
                    (points.empty() || std::memcmp(points.data(), builtPoints_.data(), points.size() * sizeof(Vector3)) == 0);
  bool changed = convex != builtConvex_ || meshName != builtName_ || !samePoints || meshId != builtMeshId_ ||
                 meshVersion != builtMeshVersion_;
  if (keep && changed) {
    builtConvex_ = convex;
    builtName_ = meshName;
    builtPoints_ = points;
    builtMeshId_ = meshId;
    builtMeshVersion_ = meshVersion;
  }
  return changed;
}

}  // namespace ih
