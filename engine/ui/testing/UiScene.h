#pragma once
// A world with a 1920 x 1080 screen and helpers that build UI in code and feed pointers the way the
// front end does.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace ih::testing {

// A rectangle of `size` whose point anchor sits at `anchor` of the parent (0..1 each way), `pos` away from it.
inline RectTransform* AnchoredBox(const char* name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->set_anchorMin(anchor);
  rt->set_anchorMax(anchor);
  rt->set_anchoredPosition(pos);
  rt->set_sizeDelta(size);
  return rt;
}

class UiScene : public ::testing::Test {
 protected:
  UiScene() {
    Log::SetConsole(false);
    Screen::SetResolution(1920, 1080, false);
  }
  ~UiScene() override {
    Screen::SetResolution(1920, 1080, false);
    Time::set_timeScale(1.f);
    Log::SetConsole(true);
  }

  Canvas* MakeCanvas(const char* name = "Canvas", int sortingOrder = 0) {
    RectTransform* rt = RectTransform::Create(name);
    auto* c = rt->gameObject().AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }
  // A rectangle of `size` at `pos` from the parent's centre (point anchors in the middle).
  static RectTransform* Box(const char* name, Component* parent, Vector2 pos, Vector2 size) {
    RectTransform* rt = RectTransform::Create(name, &parent->transform());
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(pos);
    return rt;
  }
  static Image* ImageBox(const char* name, Component* parent, Vector2 pos, Vector2 size) {
    return Box(name, parent, pos, size)->gameObject().AddComponent<Image>();
  }
  static Button* ButtonBox(const char* name, Component* parent, Vector2 pos, Vector2 size) {
    Image* img = ImageBox(name, parent, pos, size);
    return img->gameObject().AddComponent<Button>();
  }

  void Frame(float dt = 1.f / 60.f) { world.Tick(dt); }
  // One pointer change, then the frame that delivers it.
  void Pointer(int id, TouchPhase phase, Vector2 at) {
    Input::BeginFrame();
    Input::InjectPointer(id, phase, at);
    Frame();
  }
  void Down(int id, Vector2 at) { Pointer(id, TouchPhase::Began, at); }
  void Move(int id, Vector2 at) { Pointer(id, TouchPhase::Moved, at); }
  void Up(int id, Vector2 at) { Pointer(id, TouchPhase::Ended, at); }
  void Tap(int id, Vector2 at) {
    Down(id, at);
    Up(id, at);
  }

  World world;
};

}  // namespace ih::testing
