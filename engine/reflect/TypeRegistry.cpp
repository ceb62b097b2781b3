/*
 * Holds the tables of registered types and enums and moves values between JSON, live objects and
 * their copies. Registration fills one TypeInfo slot per C++ type; lookups by name, type index or
 * object then lead to its fields, each pairing an address function with a ValueOps that reads,
 * writes or copies the value found there. Reading recurses with a ReadContext, whose path stack
 * records the current spot in the data, and a mismatch leaves as the AssetError thrown by Fail.
 * References are not resolved while reading: ReadRef checks them and hands a request to the
 * context. Copying remaps references through a CloneMap, which has to be filled and then sealed
 * before the first lookup.
 */
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/JsonText.h"

namespace ih {

// The base class is initialised before the members, so the what() text is built from the three
// strings before they are moved from. An empty path, meaning the document root, shows as "/" in
// that text, while jsonPath() still returns it empty.
AssetError::AssetError(std::string file, std::string jsonPath, std::string message)
    : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message),
      file_(std::move(file)),
      jsonPath_(std::move(jsonPath)),
      message_(std::move(message)) {}

// ---- registry -------------------------------------------------------------------------------------

TypeRegistry& TypeRegistry::Instance() {
  // Built on the first call, so registrations that run as static initialisers in other source
  // files can use the registry whatever order those files start in.
  static TypeRegistry r;
  return r;
}

// Gives out the same TypeInfo for a type however often it is asked, leaving it unnamed until the
// type registers. A derived class can therefore point at its base before the base has registered.
// The unique_ptr keeps the address fixed when the map rehashes, which TypeOf relies on when it
// caches the pointer.
TypeInfo& TypeRegistry::Slot(std::type_index t) {
  auto& p = byType_[t];
  if (!p) {
    p = std::make_unique<TypeInfo>();
    p->cppType = t;
  }
  return *p;
}

// A second type given the same name takes over the name lookup; the first one is then found only
// by its type index.
void TypeRegistry::Name(TypeInfo& t, const std::string& name) {
  t.name = name;
  byName_[name] = &t;
}

// `base` may still be an unnamed, empty slot at this point. Only its address is stored, so
// whatever its own registration adds later is seen through the same pointer.
void RegisterTypeInfo(TypeInfo& t, const std::string& name, TypeCategory cat, const TypeInfo* base) {
  TypeRegistry::Instance().Name(t, name);
  t.category = cat;
  t.base = base;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// A slot without a name was only mentioned, by TypeOf or as somebody's base, and never registered,
// so it counts as not found.
const TypeInfo* TypeRegistry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() || it->second->name.empty() ? nullptr : it->second.get();
}

// Matches the exact dynamic type: an object of an unregistered subclass yields null, not its
// registered base. A hit is stored on the object, so later calls skip the map, and the const_cast
// is there for that cache alone. A miss is not stored and is looked up again next time.
const TypeInfo* TypeRegistry::Of(const Object* o) const {
  if (!o) return nullptr;
  if (o->type()) return o->type();
  const TypeInfo* t = Find(std::type_index(typeid(*o)));
  if (t) const_cast<Object*>(o)->set_type(t);
  return t;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [k, v] : byType_)
    if (!v->name.empty()) out.push_back(v.get());
  // The hash map has no useful order; sorting by name makes the result the same from run to run.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

void TypeRegistry::RegisterEnum(std::type_index t, EnumInfo info) { enums_[t] = std::move(info); }

const TypeRegistry::EnumInfo* TypeRegistry::FindEnum(std::type_index t) const {
  auto it = enums_.find(t);
  return it == enums_.end() ? nullptr : &it->second;
}

// A type counts as being itself. Comparing pointers is enough because each C++ type has a single
// slot. A null `other` gives false, since the loop ends before null is ever compared.
bool TypeInfo::IsA(const TypeInfo* other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == other) return true;
  return false;
}

// Collects the chain from this type up to the root, then walks it backwards so that base fields
// come first. The pointers lead into the `fields` vectors, so registering another field on one of
// these types can invalidate them.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
  return out;
}

// Searches the most derived type first, so a field registered again under the same name hides the
// one in the base. AllFields lists both.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// The name and the argument kind must both match, so a Heal(float) and a Heal(int) can be
// registered side by side and told apart here.
const MethodInfo* TypeInfo::FindMethod(const std::string& n, MethodInfo::Arg arg) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const MethodInfo& m : t->methods)
      if (m.name == n && m.arg == arg) return &m;
  return nullptr;
}

// Takes the first method of that name whatever its argument, in registration order on the most
// derived type that has one. Check `arg` before choosing which of the call functions to use, as
// only the matching one is set.
const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const MethodInfo& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

// ---- reading context ------------------------------------------------------------------------------

std::string ReadContext::pointer() const {
  // Keys are escaped as JSON pointers require, or a key holding a slash would read as two steps:
  // the path "a/b", "0" becomes "/a~1b/0". Going character by character keeps the '~' of an escape
  // from being escaped again. An empty path gives an empty string.
  std::string s;
  for (const std::string& p : path_) {
    s += '/';
    for (char c : p) {
      if (c == '~')
        s += "~0";
      else if (c == '/')
        s += "~1";
      else
        s += c;
    }
  }
  return s;
}

// The pointer is taken before the throw, while the ScopedPath objects of the callers are still in
// place; unwinding then pops them.
void ReadContext::Fail(const std::string& message) const { throw AssetError(file_, pointer(), message); }

// A plain ReadContext refuses references, so FromJsonImpl accepts only null ones, which ReadRef
// settles without asking the context. A context that can resolve them overrides this.
void ReadContext::RequestRef(RefRequest) { Fail("references cannot be read here"); }

// ---- clone map --------------------------------------------------------------------------------------

void CloneMap::Seal() {
  // Call it after the last Add and before the first Lookup: the binary search there gives wrong
  // answers on unsorted pairs.
  std::sort(pairs_.begin(), pairs_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

Object* CloneMap::Lookup(const Object* from) const {
  if (!from) return nullptr;
  // lower_bound stops at the first key not below `from`, which may be a different object, hence
  // the equality test. Null here means the object was not copied, and a Ref copy then keeps its
  // original target.
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), from, [](auto& p, const Object* k) { return p.first < k; });
  return it != pairs_.end() && it->first == from ? it->second : nullptr;
}

// ---- detail helpers --------------------------------------------------------------------------------

namespace detail {

// The article is part of each phrase because callers append it straight after "found ".
std::string JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

void ReadEnum(std::type_index t, const char* typeName, const Json& j, int& out, ReadContext& ctx) {
  const auto* info = TypeRegistry::Instance().FindEnum(t);
  // A number is taken as it stands, without comparing it with the registered values. This is the
  // form WriteEnum saves.
  if (j.is_number_integer()) {
    out = j.get<int>();
    return;
  }
  if (!j.is_string()) ctx.Fail(std::string("expected a name of ") + typeName + ", found " + JsonTypeName(j));
  std::string s = j.get<std::string>();
  if (info) {
    for (auto& [n, v] : info->values)
      if (n == s) {
        out = v;
        return;
      }
  }
  // Reached only when no name matched. An enum that was never registered has no names to offer, so
  // every string ends here and the message leaves out the list. Fail does not return, so `out`
  // stays as it was.
  std::string names;
  if (info)
    for (auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
  ctx.Fail("'" + s + "' is not a " + typeName + (names.empty() ? "" : " (one of " + names + ")"));
}

void WriteEnum(int v, Json& out) { out = v; }

// Checks the shape of a reference and passes it on as a request. Only null is settled at once, by
// clearing the target.
void ReadRef(const Json& j, void* dst, ReadContext& ctx, const ValueOps* ops) {
  if (j.is_null()) {
    ops->assignTarget(dst, nullptr);
    return;
  }
  if (!j.is_object()) ctx.Fail("expected a reference {\"ref\": ...} or {\"asset\": ...}, found " + JsonTypeName(j));
  // File and path are copied into the request because the context's path will have moved on if the
  // request is resolved later. The target is a raw address, so the Ref must not move before then;
  // list reading resizes its vector once, before it reads any element, which keeps these addresses
  // steady.
  RefRequest r;
  r.target = dst;
  r.ops = ops;
  r.file = ctx.file();
  r.jsonPath = ctx.pointer();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (!it.value().is_string()) {
      ScopedPath p(ctx, k);
      ctx.Fail("expected a string");
    }
    if (k == "ref")
      r.localPath = it.value().get<std::string>();
    else if (k == "asset")
      r.assetPath = it.value().get<std::string>();
    else if (k == "component")
      r.componentType = it.value().get<std::string>();
    else {
      ScopedPath p(ctx, k);
      ctx.Fail("unknown key in a reference (use ref, asset, component)");
    }
  }
  // Equal answers mean both keys or neither: {"component": "Shot"} alone gives false == false and
  // fails.
  if (j.contains("ref") == j.contains("asset")) ctx.Fail("a reference names exactly one of ref or asset");
  // The type name is checked here, while the path still points at the offending key.
  if (!r.componentType.empty() && !TypeRegistry::Instance().Find(r.componentType)) {
    ScopedPath p(ctx, "component");
    ctx.Fail("unknown component type '" + r.componentType + "'");
  }
  ctx.RequestRef(std::move(r));
}

bool ReadBool(const Json& j, ReadContext& ctx) {
  if (!j.is_boolean()) ctx.Fail("expected true or false, found " + JsonTypeName(j));
  return j.get<bool>();
}
int64_t ReadInteger(const Json& j, ReadContext& ctx, int64_t lo, int64_t hi) {
  if (!j.is_number_integer()) ctx.Fail("expected a whole number, found " + JsonTypeName(j));
  // An unsigned value is compared as uint64_t, since one above the int64_t maximum would turn
  // negative if read as signed. It needs no test against `lo`, which ValueTraits passes as zero or
  // below; `hi` must not be negative. For an 8-bit unsigned field the range is 0 to 255: 300 fails
  // the first comparison, -1 the second.
  const bool inside = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                             : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
  if (!inside) ctx.Fail(Str("expected a whole number from ", lo, " to ", hi, ", found ", j.dump()));
  return j.get<int64_t>();
}
double ReadNumber(const Json& j, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number, found " + JsonTypeName(j));
  return j.get<double>();
}
std::string ReadString(const Json& j, ReadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a string, found " + JsonTypeName(j));
  return j.get<std::string>();
}
size_t ListSize(const Json& j, ReadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list, found " + JsonTypeName(j));
  return j.size();
}
const Json& ListItem(const Json& j, size_t i) { return j[i]; }
void WriteBool(bool v, Json& out) { out = v; }
void WriteInteger(int64_t v, Json& out) { out = v; }
void WriteNumber(double v, Json& out) { out = v; }
void WriteFloat(float v, Json& out) {
  // Saved at the float's own precision, so 0.1f is written 0.1 and not 0.10000000149011612.
  if (!std::isfinite(v)) {
    // JSON has no NaN or infinity, so these are written as null, which ReadNumber does not accept
    // back.
    out = nullptr;
    return;
  }
  char buf[32];
  // Without a precision, to_chars gives the shortest digits that read back as the same float. It
  // writes no terminator, so a string is made of the range before strtod turns it into the double
  // nearest to those digits.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}
void WriteString(const std::string& v, Json& out) { out = v; }
void WriteNull(Json& out) { out = nullptr; }
void WriteEmptyList(Json& out) { out = Json::array(); }
// The reference is good only until the next append, which may move the items. The list writer
// fills each item before adding another.
Json& AppendListItem(Json& list) {
  list.push_back(nullptr);
  return list.back();
}

}  // namespace detail

// The value is stored before the minimum is checked, so a refused number is already in `self` when
// Fail throws. Callers that need the old value must read into a copy, as FromJson does.
void FieldInfo::Read(const Json& j, void* self, ReadContext& ctx) const {
  ops->read(j, address(self), ctx);
  // A field without a floor holds NaN, and a comparison with NaN is false, so it passes. With a
  // minimum of 0, reading -5 reports "must not be negative, found -5".
  if (j.is_number() && j.get<double>() < minimum)
    ctx.Fail(minimum == 0 ? "must not be negative, found " + j.dump() : Str("must be at least ", minimum, ", found ", j.dump()));
}

namespace detail {

// Fields missing from the JSON keep the value they already have, so data needs to name only what
// differs. An unknown key is an error, which catches misspelt names.
void ReadRecordFields(const TypeInfo* t, const Json& j, void* self, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object of type " + t->name + ", found " + JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    // Pushed before the lookup, so that the error for an unknown field also points at its key.
    ScopedPath p(ctx, k);
    const FieldInfo* f = t->FindField(k);
    if (!f) ctx.Fail("'" + t->name + "' has no field '" + k + "'");
    f->Read(it.value(), self, ctx);
  }
}

void WriteRecordFields(const TypeInfo* t, const void* self, Json& out) {
  out = Json::object();
  // Bases come first, so if a derived type registers the same name again its value overwrites the
  // base's, matching what FindField would return.
  for (const FieldInfo* f : t->AllFields()) {
    Json v;
    f->ops->write(f->address(const_cast<void*>(self)), v);
    out[f->name] = std::move(v);
  }
}

void CopyRecordFields(const TypeInfo* t, const void* src, void* dst, const CloneMap* map) {
  // Base fields first, as AllFields lists them, without building the list: records are copied for every
  // instantiated component that holds one.
  if (!t) return;
  CopyRecordFields(t->base, src, dst, map);
  // The const_cast is needed only because `address` takes a mutable pointer; `copy` receives the
  // source as const.
  for (const FieldInfo& f : t->fields) f.ops->copy(f.address(const_cast<void*>(src)), f.address(dst), map);
}

}  // namespace detail

// ---- math values ------------------------------------------------------------------------------------

namespace {
float Num(const Json& j, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number, found " + detail::JsonTypeName(j));
  return j.get<float>();
}
int Int(const Json& j, ReadContext& ctx) {
  if (!j.is_number_integer()) ctx.Fail("expected a whole number, found " + detail::JsonTypeName(j));
  return j.get<int>();
}
// Reads [a, b, ...] or {"x": a, ...} into `out` by the given component names.
template <size_t N, typename F>
void ReadComponents(const Json& j, ReadContext& ctx, const char* const (&names)[N], size_t minCount, F&& set) {
  if (j.is_array()) {
    // N follows from the name array. A colour passes four names and a minimum of 3, so [r, g, b]
    // and [r, g, b, a] both fit, while a Vector3 takes exactly three.
    if (j.size() < minCount || j.size() > N)
      ctx.Fail("expected a list of " + std::to_string(minCount) + (minCount == N ? "" : " to " + std::to_string(N)) +
               " numbers");
    for (size_t i = 0; i < j.size(); ++i) {
      ScopedPath p(ctx, i);
      set(i, j[i]);
    }
    return;
  }
  // The object form has no minimum count. Components it leaves out are not set and keep what the
  // caller put there: {"y": 2} read over a Vector3 of (1, 1, 1) gives (1, 2, 1).
  if (!j.is_object()) ctx.Fail("expected a list or an object, found " + detail::JsonTypeName(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    ScopedPath p(ctx, it.key());
    // Ends at N when no name matches, which the next check turns into an error.
    size_t i = 0;
    while (i < N && it.key() != names[i]) ++i;
    if (i == N) ctx.Fail("unknown component '" + it.key() + "'");
    set(i, it.value());
  }
}
}  // namespace

void ValueTraits<Vector2>::Read(const Json& j, void* dst, ReadContext& ctx) {
  static const char* const n[] = {"x", "y"};
  auto& v = *static_cast<Vector2*>(dst);
  ReadComponents(j, ctx, n, 2, [&](size_t i, const Json& x) { (i == 0 ? v.x : v.y) = Num(x, ctx); });
}
void ValueTraits<Vector2>::Write(const void* src, Json& out) {
  auto& v = *static_cast<const Vector2*>(src);
  out = Json{{"x", v.x}, {"y", v.y}};
}
void ValueTraits<Vector2Int>::Read(const Json& j, void* dst, ReadContext& ctx) {
  static const char* const n[] = {"x", "y"};
  auto& v = *static_cast<Vector2Int*>(dst);
  ReadComponents(j, ctx, n, 2, [&](size_t i, const Json& x) { (i == 0 ? v.x : v.y) = Int(x, ctx); });
}
void ValueTraits<Vector2Int>::Write(const void* src, Json& out) {
  auto& v = *static_cast<const Vector2Int*>(src);
  out = Json{{"x", v.x}, {"y", v.y}};
}
void ValueTraits<Vector3>::Read(const Json& j, void* dst, ReadContext& ctx) {
  static const char* const n[] = {"x", "y", "z"};
  auto& v = *static_cast<Vector3*>(dst);
  ReadComponents(j, ctx, n, 3, [&](size_t i, const Json& x) { v[static_cast<int>(i)] = Num(x, ctx); });
}
void ValueTraits<Vector3>::Write(const void* src, Json& out) {
  auto& v = *static_cast<const Vector3*>(src);
  out = Json{{"x", v.x}, {"y", v.y}, {"z", v.z}};
}
void ValueTraits<Vector3Int>::Read(const Json& j, void* dst, ReadContext& ctx) {
  static const char* const n[] = {"x", "y", "z"};
  auto& v = *static_cast<Vector3Int*>(dst);
  ReadComponents(j, ctx, n, 3, [&](size_t i, const Json& x) { (i == 0 ? v.x : i == 1 ? v.y : v.z) = Int(x, ctx); });
}
void ValueTraits<Vector3Int>::Write(const void* src, Json& out) {
  auto& v = *static_cast<const Vector3Int*>(src);
  out = Json{{"x", v.x}, {"y", v.y}, {"z", v.z}};
}
// Rotations: three numbers are Euler degrees; four (or x, y, z, w) are a quaternion.
void ValueTraits<Quaternion>::Read(const Json& j, void* dst, ReadContext& ctx) {
  auto& q = *static_cast<Quaternion*>(dst);
  // Has to come before the quaternion form, which would refuse a list of three because it asks for
  // four numbers.
  if (j.is_array() && j.size() == 3) {
    Vector3 e;
    ValueTraits<Vector3>::Read(j, &e, ctx);
    q = Quaternion::Euler(e);
    return;
  }
  static const char* const n[] = {"x", "y", "z", "w"};
  // Starts from identity, not from the old value in `dst`, so components left out of an object are
  // those of no rotation.
  float c[4] = {0, 0, 0, 1};
  ReadComponents(j, ctx, n, 4, [&](size_t i, const Json& x) { c[i] = Num(x, ctx); });
  // Data need not be of unit length: {"y": 1} gives (0, 1, 0, 1), scaled to about (0, 0.707, 0,
  // 0.707), a quarter turn about y.
  q = Quaternion{c[0], c[1], c[2], c[3]}.normalized();
}
void ValueTraits<Quaternion>::Write(const void* src, Json& out) {
  auto& q = *static_cast<const Quaternion*>(src);
  out = Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
}
// Colours: [r, g, b(, a)], {"r", "g", "b", "a"} or "#RRGGBB(AA)".
void ValueTraits<Color>::Read(const Json& j, void* dst, ReadContext& ctx) {
  auto& c = *static_cast<Color*>(dst);
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Turns the two hex digits at `at` into 0 to 1: in "#FF8000" they give 1, 128/255 (about
    // 0.502) and 0, with alpha 1 as no fourth pair follows.
    auto hex = [&](size_t at) -> float {
      auto v = std::stoi(s.substr(at, 2), nullptr, 16);
      return static_cast<float>(v) / 255.f;
    };
    // Every character after '#' must be a hex digit before stoi sees it, as stoi throws its own
    // exceptions on text it cannot convert and accepts signs and leading spaces.
    bool ok = s.size() >= 7 && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
              s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!ok) ctx.Fail("expected a colour like \"#RRGGBB\" or \"#RRGGBBAA\"");
    c = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f);
    return;
  }
  static const char* const n[] = {"r", "g", "b", "a"};
  // Starts as opaque black, so {"r": 1} gives solid red whatever the field held before, unlike the
  // vectors. Reading into a local also leaves `c` unchanged if a component fails.
  Color r(0, 0, 0, 1);
  float* p[] = {&r.r, &r.g, &r.b, &r.a};
  ReadComponents(j, ctx, n, 3, [&](size_t i, const Json& x) { *p[i] = Num(x, ctx); });
  c = r;
}
void ValueTraits<Color>::Write(const void* src, Json& out) {
  auto& c = *static_cast<const Color*>(src);
  out = Json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
}
void ValueTraits<Bounds>::Read(const Json& j, void* dst, ReadContext& ctx) {
  auto& b = *static_cast<Bounds*>(dst);
  // Either key may be left out, and that half of the bounds then keeps its current value.
  if (!j.is_object()) ctx.Fail("expected {\"center\": [...], \"size\": [...]}");
  for (auto it = j.begin(); it != j.end(); ++it) {
    ScopedPath p(ctx, it.key());
    if (it.key() == "center")
      ValueTraits<Vector3>::Read(it.value(), &b.center, ctx);
    else if (it.key() == "size")
      ValueTraits<Vector3>::Read(it.value(), &b.size, ctx);
    else
      ctx.Fail("unknown key (use center, size)");
  }
}
void ValueTraits<Bounds>::Write(const void* src, Json& out) {
  auto& b = *static_cast<const Bounds*>(src);
  Json c, s;
  ValueTraits<Vector3>::Write(&b.center, c);
  ValueTraits<Vector3>::Write(&b.size, s);
  out = Json{{"center", c}, {"size", s}};
}
void ValueTraits<Rect>::Read(const Json& j, void* dst, ReadContext& ctx) {
  static const char* const n[] = {"x", "y", "width", "height"};
  auto& r = *static_cast<Rect*>(dst);
  float* p[] = {&r.x, &r.y, &r.width, &r.height};
  ReadComponents(j, ctx, n, 4, [&](size_t i, const Json& x) { *p[i] = Num(x, ctx); });
}
void ValueTraits<Rect>::Write(const void* src, Json& out) {
  auto& r = *static_cast<const Rect*>(src);
  out = Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}
// Curves: a list of keys, each [time, value] or [time, value, inTangent, outTangent] or an object.
// Keys given without tangents get smooth ones from their neighbours.
void ValueTraits<AnimationCurve>::Read(const Json& j, void* dst, ReadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of keys, found " + detail::JsonTypeName(j));
  std::vector<Keyframe> keys;
  std::vector<bool> hasTangents;
  for (size_t i = 0; i < j.size(); ++i) {
    ScopedPath p(ctx, i);
    const Json& k = j[i];
    Keyframe key;
    // In the object form a single tangent is enough to set this; the other then keeps Keyframe's
    // default and is not worked out from the neighbours.
    bool tangents = false;
    if (k.is_array()) {
      if (k.size() != 2 && k.size() != 4) ctx.Fail("a key is [time, value] or [time, value, in, out]");
      key.time = Num(k[0], ctx);
      key.value = Num(k[1], ctx);
      if (k.size() == 4) {
        key.inTangent = Num(k[2], ctx);
        key.outTangent = Num(k[3], ctx);
        tangents = true;
      }
    } else if (k.is_object()) {
      for (auto it = k.begin(); it != k.end(); ++it) {
        ScopedPath q(ctx, it.key());
        if (it.key() == "time")
          key.time = Num(it.value(), ctx);
        else if (it.key() == "value")
          key.value = Num(it.value(), ctx);
        else if (it.key() == "inTangent")
          key.inTangent = Num(it.value(), ctx), tangents = true;
        else if (it.key() == "outTangent")
          key.outTangent = Num(it.value(), ctx), tangents = true;
        else
          ctx.Fail("unknown key field (use time, value, inTangent, outTangent)");
      }
    } else {
      ctx.Fail("a key is a list or an object");
    }
    // Equal times are allowed, for instance for a sudden step in value; only going back in time is
    // refused.
    if (!keys.empty() && key.time < keys.back().time) ctx.Fail("keys must be in time order");
    keys.push_back(key);
    hasTangents.push_back(tangents);
  }
  for (size_t i = 0; i < keys.size(); ++i) {
    // A lone key has no neighbours to take a slope from and keeps its default tangents.
    if (hasTangents[i] || keys.size() < 2) continue;
    // The slope runs from the previous key to the next, and an end key uses itself in place of the
    // missing neighbour. For (0, 0), (1, 2), (2, 2) the tangents are 2 for the first, (2 - 0) / 2
    // = 1 for the middle and 0 for the last.
    size_t a = i == 0 ? 0 : i - 1, b = i + 1 < keys.size() ? i + 1 : i;
    float dt = keys[b].time - keys[a].time;
    // Neighbours at the same time would divide by zero, so they get a flat tangent.
    float slope = dt > 0 ? (keys[b].value - keys[a].value) / dt : 0.f;
    keys[i].inTangent = keys[i].outTangent = slope;
  }
  *static_cast<AnimationCurve*>(dst) = AnimationCurve(std::move(keys));
}
void ValueTraits<AnimationCurve>::Write(const void* src, Json& out) {
  // Each key is written with both tangents, so reading it back keeps them and does not smooth the
  // curve afresh.
  out = Json::array();
  for (const Keyframe& k : static_cast<const AnimationCurve*>(src)->keys())
    out.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
}

// ---- operations -------------------------------------------------------------------------------------

void CopyFields(const TypeInfo* t, const Object* src, Object* dst, const CloneMap* map) {
  // Only registered fields are copied; other members of `dst` keep their values. Both objects must
  // be of type `t`, because the address functions cast without checking. With a null map,
  // references are copied as they are.
  for (const TypeInfo* c = t; c; c = c->base)
    for (const FieldInfo& f : c->fields)
      f.ops->copy(f.address(const_cast<Object*>(src)), f.address(dst), map);
}

// The argument kind is part of the match, so a method of that name taking an int is not called
// with a converted value. A null or unregistered object has no type and gives false. The other
// three Call functions work the same way for their own kind.
bool CallFloatMethod(Object* o, const std::string& name, float value) {
  const TypeInfo* t = TypeOfObject(o);
  const MethodInfo* m = t ? t->FindMethod(name, MethodInfo::Arg::Float) : nullptr;
  if (!m) return false;
  m->callFloat(o, value);
  return true;
}

bool CallIntMethod(Object* o, const std::string& name, int value) {
  const TypeInfo* t = TypeOfObject(o);
  const MethodInfo* m = t ? t->FindMethod(name, MethodInfo::Arg::Int) : nullptr;
  if (!m) return false;
  m->callInt(o, value);
  return true;
}

bool CallMethod(Object* o, const std::string& name) {
  const TypeInfo* t = TypeOfObject(o);
  const MethodInfo* m = t ? t->FindMethod(name, MethodInfo::Arg::None) : nullptr;
  if (!m) return false;
  m->callNone(o);
  return true;
}

bool CallStringMethod(Object* o, const std::string& name, const std::string& value) {
  const TypeInfo* t = TypeOfObject(o);
  const MethodInfo* m = t ? t->FindMethod(name, MethodInfo::Arg::String) : nullptr;
  if (!m) return false;
  m->callString(o, value);
  return true;
}

std::string ToJsonImpl(const void* record, const ValueOps* ops) {
  Json j;
  ops->write(record, j);
  return j.dump();
}

// May leave `record` partly filled on failure, since fields are stored as they are read. The
// FromJson template passes a temporary and moves it into place only on success.
bool FromJsonImpl(const std::string& text, void* record, const ValueOps* ops, std::string* error) {
  Json j;
  std::string syntax;
  if (!ParseJsonText(text, j, syntax)) {
    if (error) *error = syntax;
    return false;
  }
  ReadContext ctx("<text>");
  try {
    ops->read(j, record, ctx);
  } catch (const AssetError& e) {
    // The message leaves out the context's "<text>" name and keeps path and reason, as in "/speed:
    // expected a number, found a string". Exceptions other than AssetError pass through to the
    // caller.
    if (error) *error = (e.jsonPath().empty() ? std::string("/") : e.jsonPath()) + ": " + e.message();
    return false;
  }
  return true;
}

}  // namespace ih
