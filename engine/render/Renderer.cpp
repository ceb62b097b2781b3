/*
 * Supplies renderers with materials, resolves mesh names and turns a mesh renderer into a draw
 * record for the frame. Enabling a renderer registers it with the RenderSystem; AppendTo then
 * takes the mesh from the object's MeshFilter and the material from DrawMaterial. Calling
 * materials() or material() makes private copies of the shared materials, and drawing prefers
 * those copies for as long as they match the shared list. Mesh names go through one library, and
 * the filter caches the result until the name changes.
 */
#include "engine/reflect/Json.h"
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace ih {

struct RendererAccess {
  static constexpr auto instances = &Renderer::instances_;
};

IH_COMPONENT(Renderer, Behaviour) {
  t.Field("sharedMaterials", &Renderer::sharedMaterials);
  t.Field("castShadows", &Renderer::castShadows);
  t.Field("receiveShadows", &Renderer::receiveShadows);
  t.PrivateField("materialInstances", RendererAccess::instances);
}
IH_COMPONENT(MeshFilter, Component) { t.Field("mesh", &MeshFilter::mesh); }
IH_COMPONENT(MeshRenderer, Renderer) {}
IH_COMPONENT(SkinnedMeshRenderer, MeshRenderer) {}

// ---- material instances as a field ------------------------------------------------------------------

void ValueTraits<MaterialInstances>::Read(const Json&, void*, ReadContext& ctx) {
  ctx.Fail("material instances are made by the renderer; set \"sharedMaterials\" instead");
}
void ValueTraits<MaterialInstances>::Write(const void*, Json& out) { out = nullptr; }
void ValueTraits<MaterialInstances>::Copy(const void* src, void* dst, const CloneMap*) {
  const auto& s = *static_cast<const MaterialInstances*>(src);
  auto& d = *static_cast<MaterialInstances*>(dst);
  // The copy gets Materials of its own under the original names. Taking over the sources lets
  // hasMaterialInstances() match on the clone when its shared list holds the same materials, so
  // materials() does not rebuild and lose the tint.
  d.owned.clear();
  d.list.clear();
  d.sources = s.sources;
  for (const auto& m : s.owned) {
    d.owned.push_back(m->CreateInstance());
    d.owned.back()->set_name(m->name());
    d.list.push_back(d.owned.back().get());
  }
}

// ---- Renderer -------------------------------------------------------------------------------------------

Material* Renderer::sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }

void Renderer::set_sharedMaterial(Material* m) {
  if (sharedMaterials.empty())
    sharedMaterials.emplace_back(m);
  else
    sharedMaterials[0] = m;
}

// Compares pointers slot by slot: instances made from {A, B} stop matching once the list is {A, C}
// or {A}. An empty slot is stored as a null source and matches an empty slot.
bool Renderer::hasMaterialInstances() const {
  const auto& src = instances_.sources;
  if (src.size() != sharedMaterials.size() || instances_.owned.size() != src.size()) return false;
  for (size_t i = 0; i < src.size(); ++i)
    if (src[i] != sharedMaterials[i].get()) return false;
  return true;
}

// A rebuild destroys the earlier instances, so pointers taken from this list are good only until
// the shared list changes and this is called again.
const std::vector<Material*>& Renderer::materials() {
  if (!hasMaterialInstances()) {
    // The shared list was set or replaced: start again from it, as assigning materials does.
    instances_.owned.clear();
    instances_.list.clear();
    instances_.sources.clear();
    for (const Ref<Material>& shared : sharedMaterials) {
      // An empty slot still gets an instance, made from the default material, so indices line up
      // with sharedMaterials.
      const Material& model = shared ? *shared.get() : Material::Default();
      instances_.owned.push_back(model.CreateInstance());
      instances_.list.push_back(instances_.owned.back().get());
      instances_.sources.push_back(shared.get());
    }
  }
  return instances_.list;
}

Material* Renderer::material() {
  const auto& m = materials();
  return m.empty() ? nullptr : m[0];
}

const Material& Renderer::DrawMaterial(size_t i) const {
  if (hasMaterialInstances() && i < instances_.owned.size()) return *instances_.owned[i];
  if (i < sharedMaterials.size() && sharedMaterials[i]) return *sharedMaterials[i].get();
  return Material::Default();
}

Bounds Renderer::bounds() const { return Bounds(transform().position(), Vector3::zero()); }

void Renderer::OnEnable() { RenderSystem::Register(*this, reg_); }
void Renderer::OnDisable() { RenderSystem::Unregister(*this, reg_); }

// ---- meshes ---------------------------------------------------------------------------------------------

MeshLibrary& Meshes() {
  static std::unique_ptr<MeshLibrary> library;
  const std::string root = Resources::Root().string();
  // A changed assets root replaces the library, which ends any reference returned earlier. Meshes
  // already resolved live on through the filters' shared pointers.
  if (!library || library->root() != root) library = std::make_unique<MeshLibrary>(root);
  return *library;
}

const Mesh* MeshFilter::sharedMesh() const {
  // resolvedName_ holds the name of the last attempt, failed ones included. A name that failed is
  // therefore neither loaded nor logged again until mesh changes.
  if (resolved_ && resolvedName_ == mesh) return resolved_.get();
  if (!resolved_ && resolvedName_ == mesh && (reported_ || mesh.empty())) return nullptr;
  resolvedName_ = mesh;
  if (mesh.empty()) {
    resolved_.reset();
    return nullptr;
  }
  std::string error;
  resolved_ = Meshes().Get(mesh, &error);
  reported_ = !resolved_;
  if (!resolved_)
    Log::Error(Str("MeshFilter on '", gameObject().name(), "': mesh '", mesh, "' cannot be used: ", error));
  return resolved_.get();
}

void MeshFilter::SetMesh(std::shared_ptr<const Mesh> m) {
  mesh = m ? m->name : std::string();
  // Storing the name as already resolved keeps sharedMesh() from searching the library for a mesh
  // made in code.
  resolvedName_ = mesh;
  resolved_ = std::move(m);
  reported_ = false;
}

const Mesh* MeshRenderer::mesh() const {
  if (!filter_) filter_ = GetComponent<MeshFilter>();
  return filter_ ? filter_->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = mesh();
  if (!m) return Renderer::bounds();
  const Matrix4x4& w = transform().localToWorldMatrix();
  Vector3 c = m->bounds.center, e = m->bounds.extents();
  Bounds out(w.MultiplyPoint(c), Vector3::zero());
  // Bits 0, 1 and 2 of i pick the sign for x, y and z, so i = 5 is (+x, -y, +z). Transforming all
  // eight corners keeps the box around a rotated mesh.
  for (int i = 0; i < 8; ++i) {
    Vector3 corner{c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z)};
    out.Encapsulate(w.MultiplyPoint(corner));
  }
  return out;
}

void MeshRenderer::AppendTo(RenderFrame& frame) const {
  const Mesh* m = mesh();
  if (!m) return;
  const Material& mat = DrawMaterial(0);
  MeshDraw& d = frame.meshes.emplace_back();
  d.mesh = m;
  d.world = transform().localToWorldMatrix();
  const bool flat = mat.shaderKind() == ShaderKind::Unlit && mat.mainTexture.empty();
  if (flat) {
    // The lit shader adds emission after lighting: black albedo plus the colour as emission is flat.
    d.color = Color(0, 0, 0, mat.color.a);
    d.emission = Color(mat.color.r, mat.color.g, mat.color.b, 1.f);
  } else {
    d.color = mat.color;
    d.emission = mat.EffectiveEmission();
  }
  if (!mat.mainTexture.empty()) d.texture = frame.TextureIndex(mat.mainTexture);
  d.textureScale = mat.mainTextureScale;
  d.textureOffset = mat.mainTextureOffset;
  d.castShadows = castShadows;
  d.receiveShadows = receiveShadows;
}

}  // namespace ih
