/*
 * Works out how a canvas scales and sorts by walking up the transform tree to the enabled canvases
 * above it. Scale and screen-space mode come from the root canvas, while sorting order comes from
 * the nearest canvas that overrides it. These answers are computed on each call, so a reparented
 * or disabled ancestor takes effect at once. OnEnable and OnDisable add the canvas to the current
 * UiSystem and remove it, and the UiSystem does the layout.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiSystem.h"

namespace ih {

namespace {
// The nearest enabled canvas strictly above `t`.
Canvas* CanvasAbove(const Transform& t) {
  for (const Transform* p = t.parent(); p; p = p->parent())
    for (Component* c : p->gameObject().components())
      if ((UiKind::Of(c) & UiKind::kCanvas) && static_cast<Canvas*>(c)->enabled()) return static_cast<Canvas*>(c);
  return nullptr;
}
}  // namespace

IH_ENUM(RenderMode, {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}});

IH_COMPONENT(Canvas, Behaviour) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("overrideSorting", &Canvas::overrideSorting);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

// A 3840x1080 screen with a 1920x1080 reference gives w = 1 and h = 0; match 0.5 blends them to
// 0.5, and the scale is 2^0.5, about 1.41.
float Canvas::ComputeScaleFactor(Vector2 screen, Vector2 reference, float match) {
  // Written as negated comparisons so that NaN sizes also fall back to a scale of 1.
  if (!(reference.x > 0.f) || !(reference.y > 0.f) || !(screen.x > 0.f) || !(screen.y > 0.f)) return 1.f;
  float w = std::log2(screen.x / reference.x);
  float h = std::log2(screen.y / reference.y);
  float m = std::isfinite(match) ? Mathf::Clamp01(match) : 0.5f;
  return std::exp2(Mathf::LerpUnclamped(w, h, m));
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  while (Canvas* up = CanvasAbove(root->transform())) root = up;
  return root;
}

bool Canvas::isScreenSpace() const { return rootCanvas()->renderMode != RenderMode::WorldSpace; }

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  if (root->renderMode == RenderMode::WorldSpace) return 1.f;
  return ComputeScaleFactor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())},
                            root->referenceResolution, root->matchWidthOrHeight);
}

int Canvas::effectiveSortingOrder() const {
  const Canvas* c = this;
  // The climb ends at the outermost enabled canvas, whose sortingOrder counts even without
  // overrideSorting.
  while (!c->overrideSorting) {
    const Canvas* up = CanvasAbove(c->transform());
    if (!up) break;
    c = up;
  }
  return c->sortingOrder;
}

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

void Canvas::Awake() {
  if (!rectTransform())
    Log::Error(Str("Canvas on '", gameObject().name(), "' needs a RectTransform (\"transform\": {\"type\": \"RectTransform\"})"));
}

void Canvas::OnEnable() {
  if (UiSystem* ui = UiSystem::Current()) ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
  if (UiSystem* ui = UiSystem::Current()) ui->RemoveCanvas(*this);
  // Releases the rect only while this canvas drives it, so another canvas's claim is left alone.
  if (RectTransform* rt = rectTransform(); rt && rt->drivingCanvas() == this) rt->SetDrivingCanvas(nullptr);
}

void Canvas::ForceUpdateCanvases() {
  if (UiSystem* ui = UiSystem::Current()) ui->UpdateLayout();
}

}  // namespace ih
