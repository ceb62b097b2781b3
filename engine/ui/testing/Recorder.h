#pragma once
// Test components: one that records the pointer events it gets, and one with by-name methods for
// calls written in data.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace ih::testing {

class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
 public:
  // "down 1", "drag 2", ... with the pointer id.
  std::vector<std::string> events;
  Vector2 lastPosition, lastDelta;
  // Called after recording, to let a test act inside a handler.
  std::function<void(const std::string& kind)> onEvent;

  std::string Joined() const {
    std::string s;
    for (const std::string& e : events) s += (s.empty() ? "" : ", ") + e;
    return s;
  }

  void OnPointerDown(PointerEventData& e) override { Record("down", e); }
  void OnPointerUp(PointerEventData& e) override { Record("up", e); }
  void OnPointerClick(PointerEventData& e) override { Record("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Record("begin", e); }
  void OnDrag(PointerEventData& e) override { Record("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Record("end", e); }
  void OnPointerEnter(PointerEventData& e) override {
    if (recordHover) Record("enter", e);
  }
  void OnPointerExit(PointerEventData& e) override {
    if (recordHover) Record("exit", e);
  }
  bool recordHover = false;

 private:
  void Record(const char* kind, PointerEventData& e) {
    events.push_back(std::string(kind) + " " + std::to_string(e.pointerId));
    lastPosition = e.position;
    lastDelta = e.delta;
    // A copy: the callback may destroy this component, and itself with it.
    if (auto cb = onEvent) cb(kind);
  }
};

class Counter : public Behaviour {
 public:
  int total = 0;
  int bumps = 0;
  void Add(int n) { total += n; }
  void Scale(float f) { total = static_cast<int>(static_cast<float>(total) * f); }
  void Bump() { ++bumps; }
  // Game code gone wrong, for the tests of what the engine does when a call throws.
  void Fail() { throw std::runtime_error("the counter broke"); }
};

}  // namespace ih::testing
