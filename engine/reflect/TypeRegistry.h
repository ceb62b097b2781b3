#pragma once
// The type registry: every component, asset record and plain record class registers once, in its own
// source file, with its name, base, data fields and the one-argument methods designer data may name.
//
//   IH_COMPONENT(Health, Behaviour) {
//     t.Field("fullEnergy", &Health::fullEnergy);
//     t.Method("Heal", &Health::Heal);
//   }
//   IH_RECORD(VehicleSlotData) { t.Field("slotType", &VehicleSlotData::slotType); ... }
//   IH_ENUM(VehicleSlotType, {{"None", -1}, {"Body", 0}, ...});
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/reflect/JsonFwd.h"

namespace ih {

class TypeInfo;
class ReadContext;
class CloneMap;

// A data file that does not fit its types. The path is a JSON pointer into the file.
class AssetError : public std::runtime_error {
 public:
  AssetError(std::string file, std::string jsonPath, std::string message);
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return jsonPath_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_, jsonPath_, message_;
};

enum class ValueKind { Bool, Int, Float, String, Enum, Vector, Color, Curve, Record, List, Map, Ref, Other };

// What the registry knows about one C++ value type that can appear in a field.
struct ValueOps {
  ValueKind kind;
  std::string typeName;
  // The pointers address the value itself, not its owner. The functions behind them cast without a
  // check, so the value must have exactly the type this table was built for.
  void (*read)(const Json&, void* dst, ReadContext&) = nullptr;
  void (*write)(const void* src, Json& out) = nullptr;
  // A null remap means references are copied as they stand; values that hold no reference ignore
  // it.
  void (*copy)(const void* src, void* dst, const CloneMap* remap) = nullptr;
  // Ref fields only:
  bool (*acceptsTarget)(Object*) = nullptr;
  // A target of the wrong class is stored as null rather than reported, so a caller that wants an
  // error must ask acceptsTarget first.
  void (*assignTarget)(void* dst, Object*) = nullptr;
  Object* (*getTarget)(const void* src) = nullptr;
  // Held as a function so that building the table of a reference field does not look up the
  // target's slot; that happens when it is called.
  const TypeInfo* (*targetType)() = nullptr;  // registered type of the target, if any
  bool targetIsGameObject = false;
  const ValueOps* element = nullptr;  // lists: the element's ops
};

struct FieldInfo {
  std::string name;
  const ValueOps* ops;
  std::function<void*(void*)> address;  // self: Object* for object types, the record itself for records
  bool isPublic = true;
  // The class copies what this field names while it wakes up (Awake, OnEnable, Start): a template that
  // names itself here would copy itself without end, which the asset check reports.
  bool copiedOnWake = false;
  // The least a number field may be in data (a price or a cost: charged to the purse, below 0 it would
  // pay the player instead). A file below it is refused, naming the file and the field. NaN: no floor.
  double minimum = std::numeric_limits<double>::quiet_NaN();
  template <typename T>
  T& As(void* self) const {
    return *static_cast<T*>(address(self));
  }
  // Reads the field of `self` from `j`, with every rule registered for it; fails through `ctx`.
  void Read(const Json& j, void* self, ReadContext& ctx) const;
};

// One callable is set, the one that arg names, and the other three stay empty. Check arg before
// calling, because calling an empty std::function throws std::bad_function_call.
struct MethodInfo {
  enum class Arg { None, Float, Int, String };
  std::string name;
  Arg arg;
  std::function<void(Object*)> callNone;
  std::function<void(Object*, float)> callFloat;
  std::function<void(Object*, int)> callInt;
  std::function<void(Object*, const std::string&)> callString;
};

// Object is also the default of a fresh entry, so a slot that was created by a lookup but not yet
// registered carries it.
enum class TypeCategory { Component, AssetRecord, Record, Object };

class TypeInfo {
 public:
  std::string name;
  TypeCategory category = TypeCategory::Object;
  const TypeInfo* base = nullptr;
  bool configurable = false;  // accepts designer field overrides and upgrade method calls
  std::type_index cppType = typeid(void);
  std::function<void*()> create;  // null for abstract types; Object types return an Object*
  // Takes the pointer exactly as create returned it: an Object* for object types, the record's own
  // address for the others.
  std::function<void(void*)> destroy;
  std::vector<FieldInfo> fields;  // declared on this type only
  std::vector<MethodInfo> methods;
  // Tests an object against a type known only at run time, and accepts derived classes as well. It
  // stays null for types that do not derive from Object.
  bool (*isInstance)(const Object*) = nullptr;

  bool IsA(const TypeInfo* other) const;
  // Fields of this type and its bases, bases first.
  std::vector<const FieldInfo*> AllFields() const;
  const FieldInfo* FindField(const std::string& n) const;  // walks bases
  const MethodInfo* FindMethod(const std::string& n, MethodInfo::Arg arg) const;
  const MethodInfo* FindMethod(const std::string& n) const;
  // Meant for types that derive from Object. A record's create returns the record's address, which
  // this cast would wrongly treat as an Object.
  Object* CreateObject() const { return create ? static_cast<Object*>(create()) : nullptr; }
};

class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index t) const;
  const TypeInfo* Of(const Object* o) const;  // most derived registered type of an object
  // Creation on demand lets a class point to its base before the base has registered, since static
  // initialisation has no fixed order across source files. The later registration fills in the
  // same entry.
  TypeInfo& Slot(std::type_index t);          // created on first use
  void Name(TypeInfo& t, const std::string& name);
  std::vector<const TypeInfo*> All() const;

  struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
  };
  void RegisterEnum(std::type_index t, EnumInfo info);
  const EnumInfo* FindEnum(std::type_index t) const;

 private:
  // Owns the entries. Each sits in its own heap block, so the TypeInfo pointers kept in byName_,
  // in base and in TypeOf stay valid when the map grows.
  std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, EnumInfo> enums_;
};

template <typename T>
const TypeInfo* TypeOf() {
  // The lookup runs once per T and the pointer is kept. It is never null, even for a type that has
  // not registered, so a non-null result does not prove registration.
  static const TypeInfo* t = &TypeRegistry::Instance().Slot(typeid(T));
  return t;
}
inline const TypeInfo* TypeOfObject(const Object* o) { return TypeRegistry::Instance().Of(o); }

// ---- reading context, implemented by the asset loader -----------------------------------------

struct RefRequest {
  std::string localPath;      // {"ref": "Child/Grandchild"} inside the same tree
  std::string assetPath;      // {"asset": "templates/enemies/Soldier"}
  std::string componentType;  // optional "component"
  // Written to after the read has moved on, so the storage must not move or die between the
  // request and its resolution.
  void* target;               // the Ref storage
  const ValueOps* ops;
  std::string file, jsonPath;  // for errors
};

class ReadContext {
 public:
  explicit ReadContext(std::string file) : file_(std::move(file)) {}
  virtual ~ReadContext() = default;
  const std::string& file() const { return file_; }
  // Built from the pushed keys and indexes: "slots", 0 and "slotType" give /slots/0/slotType.
  std::string pointer() const;
  void Push(const std::string& key) { path_.push_back(key); }
  void Push(size_t index) { path_.push_back(std::to_string(index)); }
  // Each Pop must match one earlier Push, and popping an empty path is undefined. ScopedPath keeps
  // the two paired.
  void Pop() { path_.pop_back(); }
  [[noreturn]] void Fail(const std::string& message) const;
  // A reference is resolved once every object it could point to exists.
  virtual void RequestRef(RefRequest r);

 protected:
  std::string file_;
  std::vector<std::string> path_;
};

// Adds one path step for the lifetime of a scope. The destructor also runs when a nested read
// throws, so a caller that catches the error finds the path as it was before.
struct ScopedPath {
  ReadContext& c;
  template <typename K>
  ScopedPath(ReadContext& ctx, K key) : c(ctx) {
    c.Push(key);
  }
  ~ScopedPath() { c.Pop(); }
};

// Old object → its copy, for remapping references inside a copied tree.
class CloneMap {
 public:
  // Pairs are gathered first, then Seal is called, then Lookup; a pair added after Seal needs
  // another Seal before it can be relied on.
  void Add(const Object* from, Object* to) { pairs_.push_back({from, to}); }
  void Seal();  // sorts for lookup
  // Null means the object is not part of the copied tree, which the Ref copy takes as the sign to
  // keep the original target.
  Object* Lookup(const Object* from) const;
  void Clear() { pairs_.clear(); }
  size_t size() const { return pairs_.size(); }

 private:
  std::vector<std::pair<const Object*, Object*>> pairs_;
};

// ---- value traits ------------------------------------------------------------------------------

template <typename T, typename = void>
struct ValueTraits;  // specialised below for every supported field type

template <typename T>
const ValueOps* OpsFor();

namespace detail {
void ReadEnum(std::type_index t, const char* typeName, const Json& j, int& out, ReadContext& ctx);
void WriteEnum(int v, Json& out);
void ReadRef(const Json& j, void* dst, ReadContext& ctx, const ValueOps* ops);
void ReadRecordFields(const TypeInfo* t, const Json& j, void* self, ReadContext& ctx);
void WriteRecordFields(const TypeInfo* t, const void* self, Json& out);
void CopyRecordFields(const TypeInfo* t, const void* src, void* dst, const CloneMap* map);
std::string JsonTypeName(const Json& j);
// Scalar and list access, kept out of line so that registering a type needs only the JSON declarations.
bool ReadBool(const Json& j, ReadContext& ctx);
// A whole number from `lo` to `hi`: one past the field's type would wrap (a price of 4294967196 reads -100).
int64_t ReadInteger(const Json& j, ReadContext& ctx, int64_t lo, int64_t hi);
double ReadNumber(const Json& j, ReadContext& ctx);
std::string ReadString(const Json& j, ReadContext& ctx);
size_t ListSize(const Json& j, ReadContext& ctx);  // fails unless j is a list
const Json& ListItem(const Json& j, size_t i);
void WriteBool(bool v, Json& out);
void WriteInteger(int64_t v, Json& out);
void WriteNumber(double v, Json& out);
void WriteFloat(float v, Json& out);  // the shortest text that reads back as the same float
void WriteString(const std::string& v, Json& out);
void WriteNull(Json& out);
void WriteEmptyList(Json& out);
Json& AppendListItem(Json& list);
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
}  // namespace detail

template <typename T>
struct ValueTraits<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  static ValueKind Kind() {
    if constexpr (std::is_same_v<T, bool>)
      return ValueKind::Bool;
    else if constexpr (std::is_integral_v<T>)
      return ValueKind::Int;
    else
      return ValueKind::Float;
  }
  static std::string Name() {
    if constexpr (std::is_same_v<T, bool>)
      return "bool";
    else if constexpr (std::is_integral_v<T>)
      return "int";
    else
      return "float";
  }
  static void Read(const Json& j, void* dst, ReadContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
      *static_cast<T*>(dst) = detail::ReadBool(j, ctx);
    } else if constexpr (std::is_integral_v<T>) {
      constexpr int64_t lo = std::is_signed_v<T> ? static_cast<int64_t>(std::numeric_limits<T>::min()) : 0;
      constexpr int64_t hi = std::is_signed_v<T> || sizeof(T) < sizeof(int64_t)
                                 ? static_cast<int64_t>(std::numeric_limits<T>::max())
                                 : std::numeric_limits<int64_t>::max();
      *static_cast<T*>(dst) = static_cast<T>(detail::ReadInteger(j, ctx, lo, hi));
    } else {
      *static_cast<T*>(dst) = static_cast<T>(detail::ReadNumber(j, ctx));
    }
  }
  static void Write(const void* src, Json& out) {
    const T v = *static_cast<const T*>(src);
    if constexpr (std::is_same_v<T, bool>)
      detail::WriteBool(v, out);
    else if constexpr (std::is_integral_v<T>)
      detail::WriteInteger(static_cast<int64_t>(v), out);
    else if constexpr (std::is_same_v<T, float>)
      detail::WriteFloat(v, out);
    else
      detail::WriteNumber(static_cast<double>(v), out);
  }
};

template <>
struct ValueTraits<std::string> {
  static ValueKind Kind() { return ValueKind::String; }
  static std::string Name() { return "string"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx) {
    *static_cast<std::string*>(dst) = detail::ReadString(j, ctx);
  }
  static void Write(const void* src, Json& out) { detail::WriteString(*static_cast<const std::string*>(src), out); }
};

template <typename E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static ValueKind Kind() { return ValueKind::Enum; }
  static std::string Name() {
    auto* e = TypeRegistry::Instance().FindEnum(typeid(E));
    // An enum that is not registered still gets a usable name for messages.
    return e ? e->name : "enum";
  }
  static void Read(const Json& j, void* dst, ReadContext& ctx) {
    int v = 0;
    // The value passes through an int so that one untemplated function serves all enums. The
    // temporary string from Name() lives until the end of this statement, so its c_str() is valid
    // during the call.
    detail::ReadEnum(typeid(E), Name().c_str(), j, v, ctx);
    *static_cast<E*>(dst) = static_cast<E>(v);
  }
  // Saved records carry enums as their numbers.
  static void Write(const void* src, Json& out) { detail::WriteEnum(static_cast<int>(*static_cast<const E*>(src)), out); }
};

// Read and Write are only declared here and are defined out of line. There is no Copy, so OpsFor
// falls back to plain assignment for these types.
#define IH_MATH_TRAITS(T)                                                   \
  template <>                                                               \
  struct ValueTraits<T> {                                                   \
    static ValueKind Kind() { return ValueKind::Vector; }                   \
    static std::string Name() { return #T; }                                \
    static void Read(const Json& j, void* dst, ReadContext& ctx);           \
    static void Write(const void* src, Json& out);                          \
  };
IH_MATH_TRAITS(Vector2)
IH_MATH_TRAITS(Vector3)
IH_MATH_TRAITS(Vector2Int)
IH_MATH_TRAITS(Vector3Int)
IH_MATH_TRAITS(Quaternion)
IH_MATH_TRAITS(Bounds)
IH_MATH_TRAITS(Rect)
IH_MATH_TRAITS(Color)
IH_MATH_TRAITS(AnimationCurve)
#undef IH_MATH_TRAITS

template <typename T>
struct ValueTraits<Ref<T>> {
  static ValueKind Kind() { return ValueKind::Ref; }
  static std::string Name() { return "reference"; }
  // Hands over its own table, because the reference may be resolved later, when T is no longer
  // known.
  static void Read(const Json& j, void* dst, ReadContext& ctx) { detail::ReadRef(j, dst, ctx, OpsFor<Ref<T>>()); }
  static void Write(const void* src, Json& out) {
    // References are not saved; records that are saved hold names instead.
    (void)src;
    detail::WriteNull(out);
  }
  static void Copy(const void* src, void* dst, const CloneMap* map) {
    const auto& s = *static_cast<const Ref<T>*>(src);
    auto& d = *static_cast<Ref<T>*>(dst);
    // With a map, a reference to a copied object is redirected to its copy. The static_cast relies
    // on the copy having the same class as its source. A target outside the tree has no pair and
    // falls through to the plain assignment below.
    if (map) {
      if (Object* o = map->Lookup(static_cast<Object*>(s.get()))) {
        d = static_cast<T*>(o);
        return;
      }
    }
    d = s;
  }
};

template <typename T>
struct ValueTraits<std::vector<T>> {
  static ValueKind Kind() { return ValueKind::List; }
  static std::string Name() { return "list"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx) {
    const size_t n = detail::ListSize(j, ctx);
    auto& v = *static_cast<std::vector<T>*>(dst);
    // Clearing first makes resize build every element anew, so a field that the JSON omits gets
    // its default and not a value left over from the old list.
    v.clear();
    // The full size is set before any element is read. Growing the list during the loop could move
    // elements whose addresses were already handed to a RefRequest.
    v.resize(n);
    const ValueOps* e = OpsFor<T>();
    for (size_t i = 0; i < n; ++i) {
      ScopedPath p(ctx, i);
      e->read(detail::ListItem(j, i), &v[i], ctx);
    }
  }
  static void Write(const void* src, Json& out) {
    const auto& v = *static_cast<const std::vector<T>*>(src);
    // Written before the loop so that an empty vector is stored as an empty list.
    detail::WriteEmptyList(out);
    const ValueOps* e = OpsFor<T>();
    for (const T& x : v) e->write(&x, detail::AppendListItem(out));
  }
  static void Copy(const void* src, void* dst, const CloneMap* map) {
    const auto& s = *static_cast<const std::vector<T>*>(src);
    auto& d = *static_cast<std::vector<T>*>(dst);
    const ValueOps* e = OpsFor<T>();
    // No clear is needed here, unlike in Read, because each element is overwritten by the copy.
    // Elements go one by one through their table so that references nested in them are remapped
    // too.
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) e->copy(&s[i], &d[i], map);
  }
};

// Plain records: structs registered with IH_RECORD.
template <typename T>
struct RecordTraits {
  static ValueKind Kind() { return ValueKind::Record; }
  static std::string Name() { return TypeOf<T>()->name; }
  // The type entry replaces T from here on, so field handling needs no template and nested records
  // recurse through their fields' tables.
  static void Read(const Json& j, void* dst, ReadContext& ctx) {
    detail::ReadRecordFields(TypeOf<T>(), j, dst, ctx);
  }
  static void Write(const void* src, Json& out) { detail::WriteRecordFields(TypeOf<T>(), src, out); }
  static void Copy(const void* src, void* dst, const CloneMap* map) {
    detail::CopyRecordFields(TypeOf<T>(), src, dst, map);
  }
};

// The primary ValueTraits is declared but not defined, so this is false for a type without a
// specialisation. OpsFor then treats the type as a record, which must be registered for its fields
// to be known.
template <typename T>
concept HasTraits = requires { ValueTraits<T>::Kind(); };

template <typename T>
void DefaultCopy(const void* src, void* dst, const CloneMap*) {
  *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

template <typename T>
const ValueOps* OpsFor() {
  // One table per type, built on first use and kept for the rest of the program, so FieldInfo and
  // element can hold bare pointers to it.
  static const ValueOps ops = [] {
    ValueOps o;
    using Tr = std::conditional_t<HasTraits<T>, ValueTraits<T>, RecordTraits<T>>;
    o.kind = Tr::Kind();
    o.typeName = Tr::Name();
    o.read = &Tr::Read;
    o.write = &Tr::Write;
    // Detects whether the traits supply a Copy. References, lists and records do, because they may
    // hold something to remap; the others use assignment.
    if constexpr (requires { Tr::Copy(nullptr, nullptr, nullptr); })
      o.copy = &Tr::Copy;
    else
      o.copy = &DefaultCopy<T>;
    if constexpr (detail::IsRef<T>::value) {
      using Target = typename T::element_type;
      // Asks whether the object is of the target class or derived from it; null is not accepted,
      // since dynamic_cast of null gives null.
      o.acceptsTarget = [](Object* x) { return dynamic_cast<Target*>(x) != nullptr; };
      o.assignTarget = [](void* d, Object* x) { *static_cast<T*>(d) = dynamic_cast<Target*>(x); };
      o.getTarget = [](const void* s) -> Object* { return static_cast<const T*>(s)->get(); };
      o.targetType = []() { return TypeOf<Target>(); };
      o.targetIsGameObject = std::is_same_v<Target, class GameObject>;
    }
    if constexpr (detail::IsVector<T>::value) o.element = OpsFor<typename T::value_type>();
    return o;
  }();
  return &ops;
}

// ---- registration ------------------------------------------------------------------------------

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& t) : t_(t) {}

  template <typename C, typename M>
  TypeBuilder& Field(const std::string& name, M C::*member, bool isPublic = true) {
    static_assert(std::is_base_of_v<C, T>, "field of another class");
    FieldInfo f;
    f.name = name;
    f.ops = OpsFor<M>();
    f.isPublic = isPublic;
    if constexpr (std::is_base_of_v<Object, T>)
      f.address = [member](void* self) -> void* { return &(static_cast<T*>(static_cast<Object*>(self))->*member); };
    else
      f.address = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
    t_.fields.push_back(std::move(f));
    return *this;
  }
  template <typename C, typename M>
  TypeBuilder& PrivateField(const std::string& name, M C::*member) {
    return Field(name, member, false);
  }
  template <typename C>
  TypeBuilder& Method(const std::string& name, void (C::*m)(float)) {
    MethodInfo mi{name, MethodInfo::Arg::Float, {}, {}, {}, {}};
    mi.callFloat = [m](Object* o, float v) { (static_cast<T*>(o)->*m)(v); };
    t_.methods.push_back(std::move(mi));
    return *this;
  }
  template <typename C>
  TypeBuilder& Method(const std::string& name, void (C::*m)(int)) {
    MethodInfo mi{name, MethodInfo::Arg::Int, {}, {}, {}, {}};
    mi.callInt = [m](Object* o, int v) { (static_cast<T*>(o)->*m)(v); };
    t_.methods.push_back(std::move(mi));
    return *this;
  }
  template <typename C>
  TypeBuilder& Method(const std::string& name, void (C::*m)()) {
    MethodInfo mi{name, MethodInfo::Arg::None, {}, {}, {}, {}};
    mi.callNone = [m](Object* o) { (static_cast<T*>(o)->*m)(); };
    t_.methods.push_back(std::move(mi));
    return *this;
  }
  template <typename C>
  TypeBuilder& Method(const std::string& name, void (C::*m)(const std::string&)) {
    MethodInfo mi{name, MethodInfo::Arg::String, {}, {}, {}, {}};
    mi.callString = [m](Object* o, const std::string& v) { (static_cast<T*>(o)->*m)(v); };
    t_.methods.push_back(std::move(mi));
    return *this;
  }
  // Gives the number field registered last the least value data may give it.
  TypeBuilder& Minimum(double least) {
    FieldInfo& f = t_.fields.back();
    if (f.ops->kind != ValueKind::Int && f.ops->kind != ValueKind::Float)
      throw std::logic_error(t_.name + "." + f.name + ": only a number can have a minimum");
    f.minimum = least;
    return *this;
  }
  // Prices and costs: data may not make them negative.
  TypeBuilder& NotNegative() { return Minimum(0); }
  // Marks the field registered last as one whose template the class copies when it wakes up.
  TypeBuilder& CopiedOnWake() {
    t_.fields.back().copiedOnWake = true;
    return *this;
  }
  // Marks the class as open to designer field overrides and by-name upgrade calls.
  TypeBuilder& Configurable() {
    t_.configurable = true;
    return *this;
  }

 private:
  TypeInfo& t_;
};

void RegisterTypeInfo(TypeInfo& t, const std::string& name, TypeCategory cat, const TypeInfo* base);

// Fills the slot in a set order: name, category and base, then the lifetime functions, then the
// fields and methods from fill. The returned true exists so that a static variable can be
// initialised by the call.
template <typename T, typename Base>
bool RegisterType(const char* name, TypeCategory cat, void (*fill)(TypeBuilder<T>&)) {
  TypeInfo& t = TypeRegistry::Instance().Slot(typeid(T));
  const TypeInfo* base = nullptr;
  // Takes the base's slot whether or not the base has registered yet; void means no base.
  if constexpr (!std::is_void_v<Base>) base = &TypeRegistry::Instance().Slot(typeid(Base));
  RegisterTypeInfo(t, name, cat, base);
  // Abstract types and those without a default constructor keep create and destroy empty, so test
  // create before calling it.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    if constexpr (std::is_base_of_v<Object, T>) {
      const TypeInfo* self = &t;
      t.create = [self]() -> void* {
        T* o = new T();
        // Stamps the new object with its own entry, which only the creating code knows exactly.
        o->set_type(self);
        return static_cast<Object*>(o);
      };
      // Undoes the cast in create step by step: void* to Object*, then down to T. Going straight
      // to T could give a wrong address.
      t.destroy = [](void* p) { delete static_cast<T*>(static_cast<Object*>(p)); };
    } else {
      t.create = []() -> void* { return new T(); };
      t.destroy = [](void* p) { delete static_cast<T*>(p); };
    }
  }
  if constexpr (std::is_base_of_v<Object, T>)
    t.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
  TypeBuilder<T> b(t);
  fill(b);
  return true;
}

template <typename E>
bool RegisterEnum(const char* name, std::vector<std::pair<std::string, int>> values) {
  TypeRegistry::Instance().RegisterEnum(typeid(E), {name, std::move(values)});
  return true;
}

// ---- operations the rest of the engine uses -------------------------------------------------------

// Copies every registered field of `src` into `dst` (same type), remapping references through `map`.
void CopyFields(const TypeInfo* t, const Object* src, Object* dst, const CloneMap* map);
// Calls a registered one-float method by name; false (and nothing happens) when there is none.
bool CallFloatMethod(Object* o, const std::string& name, float value);
// The argument kind must match the registration: an int call does not reach a method that takes a
// float.
bool CallIntMethod(Object* o, const std::string& name, int value);
bool CallMethod(Object* o, const std::string& name);
bool CallStringMethod(Object* o, const std::string& name, const std::string& value);

// Plain records to and from compact JSON text, as saved records are stored.
std::string ToJsonImpl(const void* record, const ValueOps* ops);
template <typename T>
std::string ToJson(const T& record) {
  return ToJsonImpl(&record, OpsFor<T>());
}
// False (record untouched) when the text does not fit the record; `error` says why.
template <typename T>
bool FromJson(const std::string& text, T& record, std::string* error = nullptr);

bool FromJsonImpl(const std::string& text, void* record, const ValueOps* ops, std::string* error);
template <typename T>
bool FromJson(const std::string& text, T& record, std::string* error) {
  // Parsing works on a copy, so a failure halfway through a list cannot leave the caller's record
  // partly changed. The copy starts from the record's current values, not from defaults.
  T tmp = record;
  if (!FromJsonImpl(text, &tmp, OpsFor<T>(), error)) return false;
  record = std::move(tmp);
  return true;
}

}  // namespace ih

// ---- registration macros ----------------------------------------------------------------------------
#define IH_REFLECT_CAT2(a, b) a##b
// The extra level lets macro arguments expand before ## joins them, which a direct paste would
// prevent.
#define IH_REFLECT_CAT(a, b) IH_REFLECT_CAT2(a, b)

// Declares the fill function, starts a static variable whose initialiser registers the type, then
// opens the function's definition, so the braces after the macro become its body and t is its
// parameter. Type is pasted into identifiers and so must be a plain name without a namespace:
// Health gives ih_fill_Health.
#define IH_REGISTER_TYPE_(Type, Base, Category)                                                          \
  static void IH_REFLECT_CAT(ih_fill_, Type)(::ih::TypeBuilder<Type> & t);                              \
  [[maybe_unused]] static const bool IH_REFLECT_CAT(ih_registered_, Type) =                             \
      ::ih::RegisterType<Type, Base>(#Type, Category, &IH_REFLECT_CAT(ih_fill_, Type));                 \
  static void IH_REFLECT_CAT(ih_fill_, Type)([[maybe_unused]] ::ih::TypeBuilder<Type> & t)

#define IH_COMPONENT(Type, Base) IH_REGISTER_TYPE_(Type, Base, ::ih::TypeCategory::Component)
#define IH_ASSET(Type, Base) IH_REGISTER_TYPE_(Type, Base, ::ih::TypeCategory::AssetRecord)
#define IH_RECORD(Type) IH_REGISTER_TYPE_(Type, void, ::ih::TypeCategory::Record)
#define IH_RECORD_BASED(Type, Base) IH_REGISTER_TYPE_(Type, Base, ::ih::TypeCategory::Record)
// Variadic because the preprocessor splits a braced list at its commas; __VA_ARGS__ puts the
// pieces back together.
#define IH_ENUM(Type, ...)                                                                                \
  [[maybe_unused]] static const bool IH_REFLECT_CAT(ih_enum_registered_, Type) =                        \
      ::ih::RegisterEnum<Type>(#Type, __VA_ARGS__)
