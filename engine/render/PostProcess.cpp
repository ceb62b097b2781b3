/*
 * Describes the post-processing types to the reflection registry, turns effects of differing
 * concrete types into JSON and back, and gives each volume a private profile. In data the "type"
 * string picks an entry from a table of kinds, whose factory builds the effect and whose type
 * information drives the reading of its fields. A volume swaps its profile for a clone on waking
 * or being enabled, and only then registers with the render system; disabling it unregisters it.
 */
#include "engine/reflect/Json.h"
#include "engine/render/PostProcess.h"

#include <functional>

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_RECORD(PostProcessEffectSettings) { t.Field("active", &PostProcessEffectSettings::active); }
IH_RECORD_BASED(Bloom, PostProcessEffectSettings) {
  t.Field("intensity", &Bloom::intensity);
  t.Field("threshold", &Bloom::threshold);
}
IH_RECORD_BASED(Vignette, PostProcessEffectSettings) {
  t.Field("color", &Vignette::color);
  t.Field("intensity", &Vignette::intensity);
  t.Field("smoothness", &Vignette::smoothness);
}
IH_ASSET(PostProcessProfile, AssetRecord) { t.Field("settings", &PostProcessProfile::settings); }
IH_COMPONENT(PostProcessVolume, Behaviour) {
  t.Field("profile", &PostProcessVolume::profile);
  t.Field("isGlobal", &PostProcessVolume::isGlobal);
  t.Field("weight", &PostProcessVolume::weight);
  t.Field("priority", &PostProcessVolume::priority);
}

// ---- effect lists in data ---------------------------------------------------------------------------

namespace {
// The effect kinds data may name. Fields are read through the registry with the concrete type's
// address, which a base pointer is not in general.
struct EffectKind {
  const char* name;
  std::function<std::unique_ptr<PostProcessEffectSettings>()> make;
  std::function<void*(PostProcessEffectSettings*)> self;
  const TypeInfo* (*type)();
};
// The cast in self is valid only for an object that really is a T, so an entry must be used with
// effects from its own make or with those KindOf matched to it.
template <typename T>
EffectKind Kind(const char* name) {
  return {name, [] { return std::make_unique<T>(); },
          [](PostProcessEffectSettings* p) -> void* { return static_cast<T*>(p); }, [] { return TypeOf<T>(); }};
}
// A new effect needs an entry here, and its name added to the messages in Read, which spell the
// list out. Pointers to entries stay valid because the vector never changes after the first call.
const std::vector<EffectKind>& Kinds() {
  static const std::vector<EffectKind> k = {Kind<Bloom>("Bloom"), Kind<Vignette>("Vignette")};
  return k;
}
// Compares exact dynamic types against a throwaway instance of each kind, so a class derived from
// Bloom would not match and yields null.
const EffectKind* KindOf(const PostProcessEffectSettings& e) {
  for (const EffectKind& k : Kinds()) {
    auto probe = k.make();
    const PostProcessEffectSettings& made = *probe;
    if (typeid(made) == typeid(e)) return &k;
  }
  return nullptr;
}
}  // namespace

void ValueTraits<std::unique_ptr<PostProcessEffectSettings>>::Read(const Json& j, void* dst, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("an effect is an object with a \"type\" (Bloom, Vignette)");
  auto tj = j.find("type");
  // tj is dereferenced further down without another check, which relies on Fail leaving by an
  // exception.
  if (tj == j.end() || !tj->is_string()) ctx.Fail("an effect needs a \"type\" (Bloom, Vignette)");
  const EffectKind* kind = nullptr;
  for (const EffectKind& k : Kinds())
    if (*tj == k.name) kind = &k;
  if (!kind) {
    // Adds the key to the error path, so the report points at the bad value rather than at the
    // whole effect.
    ScopedPath p(ctx, "type");
    ctx.Fail("unknown effect '" + tj->get<std::string>() + "' (Bloom, Vignette)");
  }
  // Filled on the side and moved into dst only after every field has been read, so an error
  // half-way leaves the old value in place.
  auto effect = kind->make();
  const TypeInfo* t = kind->type();
  // Walks the keys in the data, not the fields of the type: a field left out keeps its default,
  // and a misspelt one is reported.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    ScopedPath p(ctx, it.key());
    const FieldInfo* f = t->FindField(it.key());
    if (!f) ctx.Fail("'" + t->name + "' has no field '" + it.key() + "'");
    f->Read(it.value(), kind->self(effect.get()), ctx);
  }
  *static_cast<std::unique_ptr<PostProcessEffectSettings>*>(dst) = std::move(effect);
}

void ValueTraits<std::unique_ptr<PostProcessEffectSettings>>::Write(const void* src, Json& out) {
  const auto& e = *static_cast<const std::unique_ptr<PostProcessEffectSettings>*>(src);
  const EffectKind* kind = e ? KindOf(*e) : nullptr;
  if (!kind) {
    out = nullptr;
    return;
  }
  detail::WriteRecordFields(kind->type(), kind->self(e.get()), out);
  // Read refuses an object without this key, so it has to accompany the fields.
  out["type"] = kind->name;
}

void ValueTraits<std::unique_ptr<PostProcessEffectSettings>>::Copy(const void* src, void* dst, const CloneMap*) {
  const auto& s = *static_cast<const std::unique_ptr<PostProcessEffectSettings>*>(src);
  *static_cast<std::unique_ptr<PostProcessEffectSettings>*>(dst) = s ? s->Clone() : nullptr;
}

// ---- profile and volume -----------------------------------------------------------------------------------

std::unique_ptr<PostProcessProfile> PostProcessProfile::CreateInstance() const {
  auto p = std::make_unique<PostProcessProfile>();
  p->set_type(TypeOf<PostProcessProfile>());
  p->set_name(name() + " (Instance)");
  // Effects are cloned, not shared, so changes to the instance never reach this profile. Null
  // entries are dropped.
  for (const auto& s : settings)
    if (s) p->settings.push_back(s->Clone());
  return p;
}

PostProcessProfile* PostProcessVolume::sharedProfile() const { return shared_ ? shared_.get() : profile.get(); }

void PostProcessVolume::MakeOwnProfile() {
  // Awake and OnEnable both come here; the second call finds its own copy and returns. A different
  // profile assigned later is copied at the next enable.
  if (!profile || profile.get() == own_.get()) return;
  // Must come before profile is redirected, or the link to the original asset would be lost.
  shared_ = profile;
  own_ = profile->CreateInstance();
  profile = own_.get();
}

void PostProcessVolume::Awake() { MakeOwnProfile(); }

void PostProcessVolume::OnEnable() {
  MakeOwnProfile();
  RenderSystem::Register(*this, reg_);
}

void PostProcessVolume::OnDisable() { RenderSystem::Unregister(*this, reg_); }

}  // namespace ih
