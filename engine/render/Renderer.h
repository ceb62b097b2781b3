#pragma once
// What draws an object: the common base of mesh, skinned mesh, trail and line renderers (game code
// collects them with GetComponentsInChildren<Renderer>()), the mesh filter that names the mesh, and the
// mesh renderer itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"

namespace ih {

// A renderer's own copies of its shared materials. Copying a renderer (Instantiate) copies these too,
// so a clone keeps the tint of the object it was made from without sharing it.
struct MaterialInstances {
  std::vector<std::unique_ptr<Material>> owned;
  std::vector<Material*> list;            // what materials() hands out
  std::vector<const Material*> sources;   // the shared material each was made from
};
template <>
struct ValueTraits<MaterialInstances> {
  static ValueKind Kind() { return ValueKind::Other; }
  static std::string Name() { return "material instances"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
  static void Copy(const void* src, void* dst, const CloneMap* map);
};

class Renderer : public Behaviour {
 public:
  std::vector<Ref<Material>> sharedMaterials;
  bool castShadows = true;
  bool receiveShadows = true;

  Material* sharedMaterial() const;
  void set_sharedMaterial(Material* m);

  // Per-renderer copies of the shared materials, made on first access (and again after the shared list
  // was replaced). Changing them changes this renderer only.
  const std::vector<Material*>& materials();
  // The first instance; null when the renderer has no material at all.
  Material* material();
  // Whether instances exist that match the current shared list.
  bool hasMaterialInstances() const;

  // What drawing uses for slot i: the instance if there is one, else the shared material, else the
  // stand-in white material.
  const Material& DrawMaterial(size_t i = 0) const;

  // World-space box around what the renderer draws.
  virtual Bounds bounds() const;
  // Appends this renderer's draws to the frame.
  virtual void AppendTo(RenderFrame& frame) const = 0;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  friend struct RendererAccess;
  MaterialInstances instances_;
  RenderRegistration reg_;
};

// Names the mesh of its object: a primitive ("Cube", "Sphere", …) or the path of an .obj file under
// assets/ (no extension), resolved through the shared mesh library.
class MeshFilter : public Component {
 public:
  std::string mesh;

  // Null when the name is neither a primitive nor a loadable file (reported once per filter).
  const Mesh* sharedMesh() const;
  // A mesh made in code; `mesh` is set to its name.
  void SetMesh(std::shared_ptr<const Mesh> m);

 private:
  mutable std::shared_ptr<const Mesh> resolved_;
  mutable std::string resolvedName_;
  mutable bool reported_ = false;
};

// Draws its object's MeshFilter mesh with its first material. Further materials are kept (and tinted)
// but not drawn: meshes here have a single surface.
class MeshRenderer : public Renderer {
 public:
  Bounds bounds() const override;
  void AppendTo(RenderFrame& frame) const override;
  const Mesh* mesh() const;

 private:
  mutable Ref<MeshFilter> filter_;
};

// No skinning: drawn like a mesh renderer.
class SkinnedMeshRenderer : public MeshRenderer {};

// The shared mesh library, rooted at the current assets folder.
MeshLibrary& Meshes();

}  // namespace ih
