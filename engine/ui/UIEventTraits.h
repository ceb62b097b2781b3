#pragma once
// How UI events appear in data: a list of persistent calls.
//   "onClick": [{"target": {"ref": "Menu", "component": "MainMenu"}, "method": "Play"},
//               {"target": {"ref": "Menu"}, "method": "SetLevel", "argument": 2}]
// Include in the .cpp that registers an event field.
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIEvent.h"

namespace ih {

namespace detail {
void ReadPersistentCalls(const Json& j, std::vector<UIPersistentCall>& calls, ReadContext& ctx);
void WritePersistentCalls(const std::vector<UIPersistentCall>& calls, Json& out);
void CopyPersistentCalls(const std::vector<UIPersistentCall>& src, std::vector<UIPersistentCall>& dst, const CloneMap* map);

template <typename E>
struct UIEventTraits {
  static ValueKind Kind() { return ValueKind::Other; }
  static std::string Name() { return "event"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx) {
    ReadPersistentCalls(j, static_cast<E*>(dst)->persistentCalls(), ctx);
  }
  static void Write(const void* src, Json& out) { WritePersistentCalls(static_cast<const E*>(src)->persistentCalls(), out); }
  static void Copy(const void* src, void* dst, const CloneMap* map) {
    CopyPersistentCalls(static_cast<const E*>(src)->persistentCalls(), static_cast<E*>(dst)->persistentCalls(), map);
  }
};
}  // namespace detail

template <>
struct ValueTraits<UIEvent> : detail::UIEventTraits<UIEvent> {};
template <typename T>
struct ValueTraits<UIEvent1<T>> : detail::UIEventTraits<UIEvent1<T>> {};

}  // namespace ih
