#pragma once
// The UI's part of the frame loop. Before behaviours' Update (and whatever the time scale, so paused
// menus work) it lays out every canvas and runs the frame's pointer input through the UI: raycasts to
// the top-most target, enter/exit, down, drag, up and click. At the end of the frame it closes the
// input frame. One per world; canvases and event systems register themselves.
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Input.h"
#include "engine/ui/PointerEvents.h"

namespace ih {

class Canvas;
class EventSystem;
class Graphic;

// A graphic as the canvases draw it, with what its canvas groups add up to.
struct UiElement {
  Graphic* graphic;
  Canvas* canvas;  // the canvas it sorts with
  float alpha;
  bool interactable;
  bool blocksRaycasts;
  int sortingOrder;
};

class UiSystem final : public WorldSystem {
 public:
  explicit UiSystem(World& world);
  // The current world's; null when there is no world.
  static UiSystem* Current();

  void OnBeforeUpdate() override;
  void OnEndOfFrame() override;

  void AddCanvas(Canvas& c);
  void RemoveCanvas(Canvas& c);
  void AddEventSystem(EventSystem& e);
  void RemoveEventSystem(EventSystem& e);
  // The first enabled event system component, if the scene has one.
  EventSystem* eventSystem() const { return eventSystems_.empty() ? nullptr : eventSystems_.front(); }

  // Sizes screen-space root canvases to the screen and lays out every canvas tree.
  void UpdateLayout();
  void LayOut(Canvas& c);
  // Gives a screen-space root canvas its rect transform (and takes it back); true for a root.
  bool UpdateDriving(Canvas& c);
  // Enabled canvases that sort on their own, bottom first.
  const std::vector<Canvas*>& SortedCanvases();
  // Every enabled graphic of the screen-space canvases (and world-space ones on request), bottom first.
  void CollectElements(std::vector<UiElement>& out, bool includeWorldSpace = false);

  // The top-most raycast target under the point; false when there is none.
  bool Raycast(Vector2 screenPoint, RaycastResult& hit);
  // Every raycast target under the point, top first.
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out);

  // Runs this frame's pointer input through the UI. OnBeforeUpdate calls it.
  void ProcessPointerInput();
  // The state of a pointer that is down (or of the mouse, once seen); null otherwise.
  const PointerEventData* FindPointer(int pointerId) const;
  // Whether the pointer (any, with -1) is over a raycast target now.
  bool IsPointerOverGameObject(int pointerId);
  int pixelDragThreshold() const;

 private:
  struct PointerState {
    bool inUse = false;
    bool pressed = false;
    bool hasPosition = false;
    PointerEventData data;
    Ref<GameObject> lastPress;  // for counting quick repeated clicks
  };
  PointerState& StateFor(int pointerId);
  void HandlePointer(const PointerInput& in);
  void Press(PointerState& st);
  void Drag(PointerState& st);
  void Release(PointerState& st, bool canClick);
  void UpdateHover(PointerEventData& d, GameObject* over);
  void Walk(Transform& t, float alpha, bool interactable, bool blocks, Canvas* owner, int order, bool isStart,
            std::vector<UiElement>& out);
  bool HitFrom(const UiElement& e, Vector2 screenPoint, int depth, RaycastResult& hit) const;

  std::vector<Canvas*> canvases_;
  std::vector<Canvas*> sorted_;
  std::vector<EventSystem*> eventSystems_;
  std::vector<UiElement> elements_;
  std::vector<PointerState> pointers_;
  std::vector<Ref<GameObject>> chain_;
  uint64_t serial_ = 0;
};

}  // namespace ih
