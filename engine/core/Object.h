#pragma once
// Base of everything that lives in a scene or in the asset store, and the weak reference to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace ih {

class Object;
class TypeInfo;
struct RoutinePromise;

namespace detail {
// Shared by an object and every Ref to it; outlives the object while refs remain. Blocks come and go
// with every pooled or short-lived object, so they are recycled through a free list of their own.
struct ControlBlock {
  Object* object;
  uint32_t refs;
  RoutinePromise* routines = nullptr;  // the owner's running routines, oldest first (the scheduler's list)

  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size);
};
}  // namespace detail

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  uint64_t GetInstanceID() const { return id_; }

  // Registered type of the most derived class (set by the registry's factory); may be null for
  // objects made directly in code with `new` or AddComponent before registration.
  const TypeInfo* type() const { return type_; }
  void set_type(const TypeInfo* t) { type_ = t; }

  detail::ControlBlock* control() {
    if (!cb_) cb_ = new detail::ControlBlock{this, 1};
    return cb_;
  }
  // The block if one was ever made (nothing refers to the object otherwise).
  detail::ControlBlock* existingControl() const { return cb_; }

 protected:
  std::string name_;

 private:
  friend class World;
  // Lets every reference to the object read empty, as destruction does, while the object itself stays
  // (a pooled copy being parked); the next reference gets a fresh block.
  void DetachControl();
  detail::ControlBlock* cb_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint64_t id_ = NextId();
  static uint64_t NextId();
};

// Weak reference: reads empty as soon as its target has been destroyed. Single-threaded.
template <typename T>
class Ref {
  static_assert(!std::is_pointer_v<T>);

 public:
  using element_type = T;
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Attach(p); }  // NOLINT: implicit, as game code assigns pointers freely
  Ref(T& p) { Attach(&p); }
  Ref(const Ref& o) : cb_(o.cb_) {
    if (cb_) ++cb_->refs;
  }
  Ref(Ref&& o) noexcept : cb_(o.cb_) { o.cb_ = nullptr; }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    Attach(static_cast<T*>(o.get()));
  }
  ~Ref() { Release(); }
  Ref& operator=(const Ref& o) {
    if (o.cb_) ++o.cb_->refs;
    Release();
    cb_ = o.cb_;
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      Release();
      cb_ = o.cb_;
      o.cb_ = nullptr;
    }
    return *this;
  }
  Ref& operator=(T* p) {
    Ref tmp(p);
    return *this = std::move(tmp);
  }
  Ref& operator=(std::nullptr_t) {
    Release();
    return *this;
  }

  T* get() const { return cb_ && cb_->object ? static_cast<T*>(cb_->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return cb_ && cb_->object; }
  operator T*() const { return get(); }  // NOLINT: lets a Ref pass where a pointer is expected

  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

  // The raw block, for the registry's reference remapping.
  detail::ControlBlock* block() const { return cb_; }

 private:
  template <typename U>
  friend class Ref;
  void Attach(T* p) {
    if (p) {
      cb_ = static_cast<Object*>(p)->control();
      ++cb_->refs;
    }
  }
  void Release() {
    if (cb_ && --cb_->refs == 0) delete cb_;
    cb_ = nullptr;
  }
  detail::ControlBlock* cb_ = nullptr;
};

template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace ih
