/*
 * Holds a surface description and resolves property names to values. A name may stand for the main
 * colour or texture, for an extra property declared in data, or for a built-in field that counts
 * only while shaderKind() is Lit. Getters fall back to a neutral value and setters write only to
 * what already exists, so no access by name adds a property. CreateInstance copies by the
 * registered field list rather than by copy constructor, which ties the registrations to what an
 * instance carries over.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace ih {

// shaderKind() compares with the same four names written out as literals, so a new kind needs an
// entry in both places.
IH_ENUM(ShaderKind, {{"Lit", 0}, {"Unlit", 1}, {"Particle", 2}, {"ParticleAdditive", 3}});

IH_RECORD(MaterialColor) {
  t.Field("name", &MaterialColor::name);
  t.Field("value", &MaterialColor::value);
}
IH_RECORD(MaterialFloat) {
  t.Field("name", &MaterialFloat::name);
  t.Field("value", &MaterialFloat::value);
}
IH_RECORD(MaterialTexture) {
  t.Field("name", &MaterialTexture::name);
  t.Field("texture", &MaterialTexture::texture);
  t.Field("scale", &MaterialTexture::scale);
  t.Field("offset", &MaterialTexture::offset);
}

IH_ASSET(Material, AssetRecord) {
  t.Field("shader", &Material::shader);
  t.Field("color", &Material::color);
  t.Field("emissionColor", &Material::emissionColor);
  t.Field("mainTexture", &Material::mainTexture);
  t.Field("mainTextureScale", &Material::mainTextureScale);
  t.Field("mainTextureOffset", &Material::mainTextureOffset);
  t.Field("smoothness", &Material::smoothness);
  t.Field("metallic", &Material::metallic);
  t.Field("keywords", &Material::shaderKeywords);
  t.Field("colors", &Material::colors);
  t.Field("floats", &Material::floats);
  t.Field("textures", &Material::textures);
}

namespace {
constexpr const char* kEmission = "_EmissionColor";
}

Material::Material(std::string shaderName, Color mainColor) : shader(std::move(shaderName)), color(mainColor) {}

ShaderKind Material::shaderKind() const {
  if (shader == "Lit") return ShaderKind::Lit;
  if (shader == "Unlit") return ShaderKind::Unlit;
  if (shader == "Particle") return ShaderKind::Particle;
  if (shader == "ParticleAdditive") return ShaderKind::ParticleAdditive;
  // The flag is mutable so that a const query can remember it has warned. Property lookups and
  // drawing come through here again and again, and without it one bad name would fill the log.
  if (!warnedShader_) {
    warnedShader_ = true;
    Log::Warning(Str("Material '", name(), "': unknown shader '", shader, "', drawn as Lit"));
  }
  return ShaderKind::Lit;
}

bool Material::IsMainColor(const std::string& n) const { return n == "_Color" || n == "_BaseColor"; }
bool Material::IsMainTexture(const std::string& n) const { return n == "_BaseMap" || n == "_MainTex"; }

// The first entry with the name wins, so a later duplicate cannot be reached by name. The pointer
// leads into the vector and is good only until colors is resized or replaced.
MaterialColor* Material::FindExtraColor(const std::string& n) {
  for (MaterialColor& c : colors)
    if (c.name == n) return &c;
  return nullptr;
}
const MaterialColor* Material::FindExtraColor(const std::string& n) const {
  // Casting const away lets both overloads share one loop; the search changes nothing and the
  // result is const again. The float and texture versions do the same.
  return const_cast<Material*>(this)->FindExtraColor(n);
}
MaterialFloat* Material::FindExtraFloat(const std::string& n) {
  for (MaterialFloat& f : floats)
    if (f.name == n) return &f;
  return nullptr;
}
const MaterialFloat* Material::FindExtraFloat(const std::string& n) const {
  return const_cast<Material*>(this)->FindExtraFloat(n);
}
MaterialTexture* Material::FindExtraTexture(const std::string& n) {
  for (MaterialTexture& t : textures)
    if (t.name == n) return &t;
  return nullptr;
}
const MaterialTexture* Material::FindExtraTexture(const std::string& n) const {
  return const_cast<Material*>(this)->FindExtraTexture(n);
}

bool Material::HasColor(const std::string& n) const {
  if (IsMainColor(n)) return true;
  if (n == kEmission && shaderKind() == ShaderKind::Lit) return true;
  // An extra declared in data counts under any shader, even one named like a built-in property of
  // Lit.
  return FindExtraColor(n) != nullptr;
}

bool Material::HasProperty(const std::string& n) const {
  if (HasColor(n) || IsMainTexture(n)) return true;
  if ((n == "_Smoothness" || n == "_Metallic") && shaderKind() == ShaderKind::Lit) return true;
  return FindExtraFloat(n) || FindExtraTexture(n);
}

// A declared extra comes before the built-in emission field. SetColor tests in the same order, so
// a value written under a name is the one read back.
Color Material::GetColor(const std::string& n) const {
  if (IsMainColor(n)) return color;
  if (const MaterialColor* c = FindExtraColor(n)) return c->value;
  if (n == kEmission && shaderKind() == ShaderKind::Lit) return emissionColor;
  return Color::clear();
}

void Material::SetColor(const std::string& n, Color c) {
  if (IsMainColor(n)) {
    color = c;
  } else if (MaterialColor* x = FindExtraColor(n)) {
    x->value = c;
  } else if (n == kEmission && shaderKind() == ShaderKind::Lit) {
    emissionColor = c;
  }
}

// Unknown shader names resolve to Lit as well, so such a material still reads its smoothness and
// metallic here.
float Material::GetFloat(const std::string& n) const {
  if (const MaterialFloat* f = FindExtraFloat(n)) return f->value;
  if (shaderKind() == ShaderKind::Lit) {
    if (n == "_Smoothness") return smoothness;
    if (n == "_Metallic") return metallic;
  }
  return 0.f;
}

// A declared extra takes the value before the built-in fields are considered; a name that matches
// nothing leaves the material unchanged.
void Material::SetFloat(const std::string& n, float v) {
  if (MaterialFloat* f = FindExtraFloat(n)) {
    f->value = v;
  } else if (shaderKind() == ShaderKind::Lit) {
    if (n == "_Smoothness") smoothness = v;
    if (n == "_Metallic") metallic = v;
  }
}

std::string Material::GetTexture(const std::string& n) const {
  if (IsMainTexture(n)) return mainTexture;
  if (const MaterialTexture* t = FindExtraTexture(n)) return t->texture;
  return {};
}

void Material::SetTexture(const std::string& n, const std::string& path) {
  if (IsMainTexture(n))
    mainTexture = path;
  else if (MaterialTexture* t = FindExtraTexture(n))
    t->texture = path;
}

Vector2 Material::GetTextureScale(const std::string& n) const {
  if (IsMainTexture(n)) return mainTextureScale;
  if (const MaterialTexture* t = FindExtraTexture(n)) return t->scale;
  // A scale of one is neutral for a multiplier, as the zero offset below is for an addition.
  return Vector2::one();
}

void Material::SetTextureScale(const std::string& n, Vector2 s) {
  if (IsMainTexture(n))
    mainTextureScale = s;
  else if (MaterialTexture* t = FindExtraTexture(n))
    t->scale = s;
}

Vector2 Material::GetTextureOffset(const std::string& n) const {
  if (IsMainTexture(n)) return mainTextureOffset;
  if (const MaterialTexture* t = FindExtraTexture(n)) return t->offset;
  return Vector2::zero();
}

void Material::SetTextureOffset(const std::string& n, Vector2 o) {
  if (IsMainTexture(n))
    mainTextureOffset = o;
  else if (MaterialTexture* t = FindExtraTexture(n))
    t->offset = o;
}

void Material::EnableKeyword(const std::string& k) {
  if (!IsKeywordEnabled(k)) shaderKeywords.push_back(k);
}

// Removes every match, not just the first: a list filled from data has not passed through the
// duplicate check in EnableKeyword. A keyword that is absent changes nothing.
void Material::DisableKeyword(const std::string& k) { std::erase(shaderKeywords, k); }

bool Material::IsKeywordEnabled(const std::string& k) const {
  return std::find(shaderKeywords.begin(), shaderKeywords.end(), k) != shaderKeywords.end();
}

Color Material::EffectiveEmission() const {
  if (shaderKind() != ShaderKind::Lit || !IsKeywordEnabled("_EMISSION")) return Color::black();
  return emissionColor;
}

std::unique_ptr<Material> Material::CreateInstance() const {
  auto m = std::make_unique<Material>();
  // A null type() falls back to Material's own type, so the instance is given one either way.
  m->set_type(type() ? type() : TypeOf<Material>());
  // warnedShader_ is not a registered field, so an instance starts with it unset and may report an
  // unknown shader once more on its own.
  CopyFields(TypeOf<Material>(), this, m.get(), nullptr);
  // The suffix is added on each call, so an instance of an instance is named "Red (Instance)
  // (Instance)".
  m->set_name(name() + " (Instance)");
  return m;
}

const Material& Material::Default() {
  // Built on the first call and never deleted, so the reference stays valid even while other
  // statics are destroyed at exit. The language runs this initialiser once, even if several
  // threads arrive together.
  static const Material* m = [] {
    auto* d = new Material("Lit", Color::white());
    d->set_name("Default-Material");
    return d;
  }();
  return *m;
}

}  // namespace ih
