#include "ui/testing/HudTest.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/DataDir.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/testing/ScratchDir.h"

namespace ih {

namespace fs = std::filesystem;

void HudTest::SetUp() {
  Log::SetConsole(false);
  dir_ = ih::testing::ScratchDir("ui");
  DataDir::Set(dir_.string());
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Time::set_timeScale(1.f);
  log_ = std::make_unique<LogCapture>();
  world_ = std::make_unique<World>();
}

void HudTest::TearDown() {
  world_.reset();
  log_.reset();
  Prefs::Close();
  DataDir::Set("");
  Time::set_timeScale(1.f);
  fs::remove_all(dir_);
}

void HudTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60.f);
}

void HudTest::StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * 60.f))); }

Vector2 HudTest::Middle(Component* c) {
  Rect r = static_cast<RectTransform&>(c->transform()).ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void HudTest::Tap(Component* c) {
  ASSERT_NE(c, nullptr);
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
