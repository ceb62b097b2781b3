/*
 * Finds UI objects and presses them through injected touches, stepping the world once for the
 * press and once for the release.
 */
#include "ui/testing/HudTest.h"

#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace ih {

Vector2 HudTest::Middle(Component* c) {
  Rect r = static_cast<RectTransform&>(c->transform()).ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void HudTest::Tap(Component* c) {
  ASSERT_NE(c, nullptr);
  // Taken once, so the release lands where the press did even if the object moves in between.
  Vector2 at = Middle(c);
  Input::InjectPointer(1, TouchPhase::Began, at);
  Step();
  Input::InjectPointer(1, TouchPhase::Ended, at);
  Step();
}

Button* HudTest::ButtonCalling(const char* method) {
  for (Button* b : FindObjectsOfType<Button>())
    for (const UIPersistentCall& call : b->onClick.persistentCalls())
      if (call.method == method) return b;
  ADD_FAILURE() << "no button calls " << method;
  return nullptr;
}

}  // namespace ih
