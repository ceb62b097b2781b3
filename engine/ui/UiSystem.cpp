/*
 * Lays out the canvases each frame and turns raw pointer input into enter, exit, press, drag, drop
 * and click events. Canvases are sorted bottom first and their object trees flattened into one
 * list of graphics in drawing order; a raycast reads that list from the end, so the topmost
 * graphic wins. Each pointer has a slot in pointers_ that carries its position, press and drag
 * from one input event to the next. HandlePointer updates the slot, casts, settles the hover and
 * then hands over to Press, Drag or Release according to the phase.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace ih {

IH_WORLD_SYSTEM(UiSystem, 50);

std::vector<Ref<Component>>& ExecuteEvents::HandlerScratch() {
  static std::vector<Ref<Component>> found;
  return found;
}

UiSystem::UiSystem(World&) {
  // Input is global; a new world starts with nothing held.
  Input::Reset();
  // Room for 16 pointers, so StateFor can append that many slots without moving the ones handlers
  // hold references to.
  pointers_.reserve(16);
  chain_.reserve(16);
}

UiSystem* UiSystem::Current() {
  World* w = World::CurrentOrNull();
  return w ? w->GetSystem<UiSystem>() : nullptr;
}

void UiSystem::OnBeforeUpdate() {
  Input::OpenFrame();
  // Layout comes before the pointer events because raycasts test the rectangles it places.
  UpdateLayout();
  ProcessPointerInput();
}

void UiSystem::OnEndOfFrame() { Input::EndFrame(); }

// ---- canvases ---------------------------------------------------------------------------------------------

void UiSystem::AddCanvas(Canvas& c) {
  if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
  // A canvas added again keeps its single entry but gets a new serial, which puts it above others
  // of the same sorting order.
  c.enableSerial_ = ++serial_;
  LayOut(c);
}

void UiSystem::RemoveCanvas(Canvas& c) { std::erase(canvases_, &c); }

void UiSystem::AddEventSystem(EventSystem& e) {
  if (std::find(eventSystems_.begin(), eventSystems_.end(), &e) == eventSystems_.end()) eventSystems_.push_back(&e);
}

void UiSystem::RemoveEventSystem(EventSystem& e) { std::erase(eventSystems_, &e); }

int UiSystem::pixelDragThreshold() const {
  EventSystem* e = eventSystem();
  // Without an event system the threshold is 10 pixels; a negative setting counts as 0.
  return e ? std::max(0, e->pixelDragThreshold) : 10;
}

// Returns whether the canvas is a root, not whether it drives its rectangle: a world-space root
// drives nothing, yet still has to be laid out by the caller.
bool UiSystem::UpdateDriving(Canvas& c) {
  RectTransform* rt = c.rectTransform();
  if (!rt) return false;
  bool root = c.isRootCanvas();
  bool drives = root && c.renderMode != RenderMode::WorldSpace;
  if (drives != (rt->drivingCanvas() == &c)) rt->SetDrivingCanvas(drives ? &c : nullptr);
  return root;
}

void UiSystem::LayOut(Canvas& c) {
  if (UpdateDriving(c)) c.rectTransform()->Relayout(true);  // nested canvases are laid out with their root
}

void UiSystem::UpdateLayout() {
  // Whole trees every frame: cheap next to drawing them, and fields changed by name or screen size
  // changes need no notice. Which canvases are roots first, as one may have moved into another.
  for (Canvas* c : canvases_) UpdateDriving(*c);
  for (Canvas* c : canvases_)
    if (RectTransform* rt = c->rectTransform(); rt && c->isActiveAndEnabled() && c->isRootCanvas()) rt->Relayout(true);
}

// The result is a reference to sorted_, which the next call refills.
const std::vector<Canvas*>& UiSystem::SortedCanvases() {
  sorted_.clear();
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && c->sortsOnItsOwn()) sorted_.push_back(c);
  // Few canvases: an insertion sort, stable and without allocating.
  for (size_t i = 1; i < sorted_.size(); ++i) {
    Canvas* c = sorted_[i];
    int order = c->effectiveSortingOrder();
    size_t j = i;
    while (j > 0) {
      Canvas* p = sorted_[j - 1];
      int po = p->effectiveSortingOrder();
      // Lower orders come first and ties go by enable serial: orders 5, 0, 5 with serials 1, 2, 3
      // end up as serials 2, 1, 3.
      if (po < order || (po == order && p->enableSerial_ < c->enableSerial_)) break;
      sorted_[j] = p;
      --j;
    }
    sorted_[j] = c;
  }
  return sorted_;
}

void UiSystem::CollectElements(std::vector<UiElement>& out, bool includeWorldSpace) {
  out.clear();
  for (Canvas* c : SortedCanvases()) {
    if (!includeWorldSpace && !c->isScreenSpace()) continue;
    // The walk starts at the canvas itself, so what the groups above it contribute must be worked
    // out beforehand.
    CanvasGroup::State above;
    if (Transform* p = c->transform().parent()) above = CanvasGroup::Evaluate(p->gameObject());
    Walk(c->transform(), above.alpha, above.interactable, above.blocksRaycasts, c, c->effectiveSortingOrder(), true,
         out);
  }
}

// Adds an object's own graphics before visiting its children, so children land later in the list
// and lie over their parent. The group state is passed by value, so a group affects its own
// subtree and not its siblings. An inactive object ends the walk for everything below it.
void UiSystem::Walk(Transform& t, float alpha, bool interactable, bool blocks, Canvas* owner, int order,
                    bool isStart, std::vector<UiElement>& out) {
  GameObject& go = t.gameObject();
  if (!go.activeInHierarchy()) return;
  uint8_t kinds = 0;
  // The combined bits let the loops below be skipped for objects that have no component of that
  // kind.
  for (Component* c : go.components()) kinds |= UiKind::Of(c);
  // The starting canvas is exempt; otherwise one that overrides sorting would end its own walk at
  // once.
  if (!isStart && (kinds & UiKind::kCanvas)) {
    for (Component* c : go.components())
      if (UiKind::Of(c) & UiKind::kCanvas) {
        // The kind bit was set by a successful dynamic_cast on this class, so the static_cast
        // holds.
        auto* cv = static_cast<Canvas*>(c);
        if (cv->enabled() && cv->overrideSorting) return;  // drawn on its own
      }
  }
  CanvasGroup::State s{alpha, interactable, blocks};
  if (kinds & UiKind::kCanvasGroup) s = CanvasGroup::Combine(s, go);
  if (kinds & UiKind::kGraphic) {
    for (Component* c : go.components())
      if (UiKind::Of(c) & UiKind::kGraphic) {
        auto* g = static_cast<Graphic*>(c);
        if (g->enabled()) out.push_back({g, owner, s.alpha, s.interactable, s.blocksRaycasts, order});
      }
  }
  for (Transform* child : t.children()) Walk(*child, s.alpha, s.interactable, s.blocksRaycasts, owner, order, false, out);
}

// ---- raycasts ---------------------------------------------------------------------------------------------

bool UiSystem::HitFrom(const UiElement& e, Vector2 p, int depth, RaycastResult& hit) const {
  // `hit` is written only after all the tests pass; a miss leaves it as it was.
  if (!e.blocksRaycasts || !e.graphic->raycastTarget || !e.graphic->Raycast(p)) return false;
  hit.gameObject = &e.graphic->gameObject();
  hit.graphic = e.graphic;
  hit.screenPosition = p;
  hit.sortingOrder = e.sortingOrder;
  hit.depth = depth;
  // The screen point stands in as the world position unless the graphic's rectangle can convert it
  // below.
  hit.worldPosition = {p.x, p.y, 0.f};
  if (RectTransform* rt = e.graphic->rectTransform()) {
    Vector2 local;
    if (rt->ScreenPointToLocalPoint(p, local)) hit.worldPosition = rt->TransformPoint({local.x, local.y, 0.f});
  }
  return true;
}

bool UiSystem::Raycast(Vector2 p, RaycastResult& hit) {
  CollectElements(elements_);
  // The test comes before the decrement, so with three elements i takes 2, 1, 0 and the loop also
  // ends properly on an empty list.
  for (size_t i = elements_.size(); i-- > 0;)
    if (HitFrom(elements_[i], p, static_cast<int>(i), hit)) return true;
  // Callers reuse their result object, so a miss has to wipe the earlier hit.
  hit = RaycastResult{};
  return false;
}

void UiSystem::RaycastAll(Vector2 p, std::vector<RaycastResult>& out) {
  // Only the element list is refilled; hits are appended to whatever `out` already holds, topmost
  // first.
  CollectElements(elements_);
  for (size_t i = elements_.size(); i-- > 0;) {
    RaycastResult r;
    if (HitFrom(elements_[i], p, static_cast<int>(i), r)) out.push_back(std::move(r));
  }
}

bool UiSystem::IsPointerOverGameObject(int pointerId) {
  RaycastResult hit;
  for (PointerState& st : pointers_) {
    // A slot freed by a lifted finger still holds its old position and must not count.
    if (!st.inUse || !st.hasPosition) continue;
    if (pointerId != EventSystem::kAnyPointer && st.data.pointerId != pointerId) continue;
    if (Raycast(st.data.position, hit)) return true;
  }
  return false;
}

// The pointer leads into pointers_, so it holds only until that vector grows or the slot is
// reused.
const PointerEventData* UiSystem::FindPointer(int pointerId) const {
  for (const PointerState& st : pointers_)
    if (st.inUse && st.data.pointerId == pointerId) return &st.data;
  return nullptr;
}

// ---- pointer events ---------------------------------------------------------------------------------------

UiSystem::PointerState& UiSystem::StateFor(int pointerId) {
  for (PointerState& st : pointers_)
    if (st.inUse && st.data.pointerId == pointerId) return st;
  for (PointerState& st : pointers_)
    if (!st.inUse) {
      // A freed slot keeps its old data until this reset, which also clears hasPosition so that
      // the new pointer's first delta is zero.
      st = PointerState{};
      st.inUse = true;
      st.data.pointerId = pointerId;
      return st;
    }
  pointers_.emplace_back();
  PointerState& st = pointers_.back();
  st.inUse = true;
  st.data.pointerId = pointerId;
  return st;
}

void UiSystem::ProcessPointerInput() {
  const std::vector<PointerInput>& events = Input::pointerEvents();
  for (size_t i = 0; i < events.size(); ++i) HandlePointer(events[i]);
}

void UiSystem::HandlePointer(const PointerInput& in) {
  // Handlers get a reference into pointers_, which must not move while they run: find the slot first.
  PointerState& st = StateFor(in.pointerId);
  PointerEventData& d = st.data;
  d.Reset();
  // Taken before the position is overwritten: going from (10, 10) to (13, 14) gives (3, 4).
  d.delta = st.hasPosition ? in.position - d.position : Vector2::zero();
  d.position = in.position;
  st.hasPosition = true;
  Raycast(in.position, d.pointerCurrentRaycast);
  // Hover is settled before the phase, so an object receives its enter event ahead of the press.
  UpdateHover(d, d.pointerCurrentRaycast.gameObject.get());

  switch (in.phase) {
    case TouchPhase::Began:
      if (st.pressed) Release(st, true);  // the release never came
      Press(st);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (st.pressed) Drag(st);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      // A cancelled touch (the system took it) lets go without clicking.
      if (st.pressed) Release(st, in.phase == TouchPhase::Ended);
      // The mouse keeps its slot after the button goes up, because it goes on hovering.
      if (in.pointerId != Input::kMousePointer) {
        // A lifted finger is nowhere.
        UpdateHover(d, nullptr);
        st.inUse = false;
      }
      break;
  }
}

void UiSystem::Press(PointerState& st) {
  PointerEventData& d = st.data;
  d.eligibleForClick = true;
  d.delta = Vector2::zero();
  d.dragging = false;
  d.button = PointerButton::Left;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;

  // Held as a Ref because the handlers called below may destroy the object.
  Ref<GameObject> hit = d.pointerCurrentRaycast.gameObject;
  Ref<GameObject> pressed =
      ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit.get(), [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  // An object that only clicks still takes the press.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.get());

  float now = Time::unscaledTime();
  // The gap is measured from the previous press: presses on one object at 1.0, 1.2 and 1.6 seconds
  // count 1, 2 and 1 again.
  if (pressed && pressed == st.lastPress && now - d.clickTime < 0.3f)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  st.lastPress = pressed;
  d.pointerPress = pressed;
  d.rawPointerPress = hit;
  d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit.get());
  // Set before the handler runs, so that it can switch the threshold off for this press.
  d.useDragThreshold = true;
  if (d.pointerDrag)
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        d.pointerDrag.get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
  st.pressed = true;
}

void UiSystem::Drag(PointerState& st) {
  PointerEventData& d = st.data;
  if (!d.pointerDrag) return;
  if (!d.dragging) {
    float t = d.useDragThreshold ? static_cast<float>(pixelDragThreshold()) : 0.f;
    // Compared as squares: with a threshold of 10, a move of (6, 8) gives 100 and starts the drag,
    // while (6, 7) gives 85 and does not.
    if (!d.IsPointerMoving() || (d.position - d.pressPosition).sqrMagnitude() < t * t) return;
    ExecuteEvents::Execute<IBeginDragHandler>(d.pointerDrag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
    // Dragging something else than what took the press releases the press and cancels the click.
    if (d.pointerPress && d.pointerPress != d.pointerDrag) {
      // For a button inside a draggable list, the button gets its release here, and the cleared
      // pointerPress keeps Release from clicking it.
      ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress = nullptr;
      d.rawPointerPress = nullptr;
    }
  }
  // Checked again because the handlers above may have destroyed the dragged object. The first
  // OnDrag follows OnBeginDrag within the same input event.
  if (d.pointerDrag)
    ExecuteEvents::Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

// The order is up, click, drop, end of drag. canClick holds back the click alone.
void UiSystem::Release(PointerState& st, bool canClick) {
  PointerEventData& d = st.data;
  ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  // Looked up from what lies under the pointer now, so letting go over another object's handler
  // makes no click.
  Ref<GameObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(d.pointerCurrentRaycast.gameObject.get());
  if (canClick && d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(d.pointerPress.get(), [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  if (d.dragging && d.pointerDrag)
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(d.pointerCurrentRaycast.gameObject.get(), [&](IDropHandler& h) { h.OnDrop(d); });
  // Tested anew, since a drop handler may destroy the dragged object.
  if (d.dragging && d.pointerDrag)
    ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  // Cleared only after the handlers have run, as they read these fields. lastPress and clickTime
  // stay for the next press to count from.
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  st.pressed = false;
}

void UiSystem::UpdateHover(PointerEventData& d, GameObject* overRaw) {
  Ref<GameObject> over = overRaw;
  if (d.pointerEnter.get() == overRaw) return;
  Ref<GameObject> old = d.pointerEnter;
  // Objects above both keep the pointer; only the branches below them change.
  const Transform* common = nullptr;
  // Climbs from the new object to the first ancestor that also holds the old one: moving from
  // Panel/A to Panel/B finds Panel, so A gets the exit, B the enter and Panel neither.
  if (old && over)
    for (const Transform* t = &over->transform(); t && !common; t = t->parent())
      if (old->transform().IsChildOf(t)) common = t;

  // The path is gathered before any handler runs, because a handler may reparent or destroy
  // objects along it. Both paths run from the innermost object outward.
  chain_.clear();
  for (Transform* t = old ? &old->transform() : nullptr; t && t != common; t = t->parent())
    chain_.push_back(&t->gameObject());
  for (size_t i = 0; i < chain_.size(); ++i)
    ExecuteEvents::Execute<IPointerExitHandler>(chain_[i].get(), [&](IPointerExitHandler& h) { h.OnPointerExit(d); });

  // Switched between the two rounds: exit handlers still see the old object here, enter handlers
  // the new one.
  d.pointerEnter = over;
  chain_.clear();
  for (Transform* t = over ? &over->transform() : nullptr; t && t != common; t = t->parent())
    chain_.push_back(&t->gameObject());
  for (size_t i = 0; i < chain_.size(); ++i)
    ExecuteEvents::Execute<IPointerEnterHandler>(chain_[i].get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
  chain_.clear();
}

}  // namespace ih
