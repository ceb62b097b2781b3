#pragma once
// What pointer events carry and the interfaces game components implement to receive them.
//
//   class Stick : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
//     void OnDrag(PointerEventData& e) override { knob->set_anchoredPosition(...e.position...); }
//   };
//
// A handler is looked up on the object hit and then on its parents: the first object with an enabled
// component implementing the interface gets the event, on every such component it has.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/math/Vector.h"

namespace ih {

class Graphic;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Graphic* graphic = nullptr;  // valid while gameObject is
  Vector3 worldPosition;       // where the pointer meets the graphic's plane
  Vector2 screenPosition;
  int sortingOrder = 0;
  int depth = 0;  // draw position: higher is nearer the top
  bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class PointerButton : uint8_t { Left, Right, Middle };

class PointerEventData {
 public:
  // 0 is the mouse; touch fingers are 1, 2, … while they stay down.
  int pointerId = 0;
  Vector2 position;  // screen pixels, y up from the bottom
  Vector2 delta;     // since the pointer's previous event
  Vector2 pressPosition;
  PointerButton button = PointerButton::Left;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;     // object the pointer is over
  Ref<GameObject> pointerPress;     // object that took the press (down handler, or click handler)
  Ref<GameObject> rawPointerPress;  // object hit at the press, handler or not
  Ref<GameObject> pointerDrag;      // object that gets the drag events of this press
  bool dragging = false;
  // Cleared by an IInitializePotentialDragHandler that wants drags from the first movement (sliders).
  bool useDragThreshold = true;
  bool eligibleForClick = false;
  float clickTime = 0;  // unscaled time of the press
  int clickCount = 0;

  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.f; }

 private:
  bool used_ = false;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Told at the press, before any drag, by the object that would get the drag.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& eventData) = 0;
};

namespace ExecuteEvents {

// An enabled component of `go` (active in the hierarchy) implementing I.
template <typename I>
bool CanHandle(const GameObject& go) {
  if (!go.activeInHierarchy()) return false;
  for (Component* c : go.components()) {
    if (!dynamic_cast<I*>(c)) continue;
    if (const Behaviour* b = c->AsBehaviour(); b && !b->enabled()) continue;
    return true;
  }
  return false;
}

// The first object from `start` upwards that can handle I, or null.
template <typename I>
GameObject* GetEventHandler(GameObject* start) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent())
    if (CanHandle<I>(t->gameObject())) return &t->gameObject();
  return nullptr;
}

// Handlers found by the Execute calls in progress, innermost last: a handler may itself send an event.
// Kept between calls, so a warm dispatch allocates nothing however many handlers an object has.
std::vector<Ref<Component>>& HandlerScratch();

// Calls `fn(I&)` on every enabled component of `go` implementing I. Components removed, disabled or
// destroyed by an earlier handler are skipped; one that throws is logged and the rest still run. True
// when there was at least one.
template <typename I, typename F>
bool Execute(GameObject* go, F&& fn) {
  if (!go || !go->activeInHierarchy()) return false;
  std::vector<Ref<Component>>& found = HandlerScratch();
  const size_t first = found.size();
  for (Component* c : go->components())
    if (dynamic_cast<I*>(c)) found.emplace_back(c);
  const size_t end = found.size();
  Ref<GameObject> keep(go);
  bool any = false;
  for (size_t i = first; i < end; ++i) {
    Component* c = found[i].get();
    if (!c || !keep || !keep->activeInHierarchy()) continue;
    if (const Behaviour* b = c->AsBehaviour(); b && !b->enabled()) continue;
    any = true;
    Guarded("A pointer event handler", c, [&] { fn(*dynamic_cast<I*>(c)); });
  }
  found.resize(first);
  return any;
}

// Execute on the handler object found from `start` upwards; returns that object (empty when there was
// none, or when a handler destroyed it).
template <typename I, typename F>
Ref<GameObject> ExecuteHierarchy(GameObject* start, F&& fn) {
  Ref<GameObject> h = GetEventHandler<I>(start);
  if (h) Execute<I>(h.get(), fn);
  return h;
}

}  // namespace ExecuteEvents

}  // namespace ih
