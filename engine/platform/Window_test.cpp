// The window's size and fullscreen, on a real display (run under xvfb).
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/Window.h"

namespace ih {
namespace {

std::unique_ptr<Window> Open(WindowConfig wc, std::string& error) {
  wc.vsync = false;
  return Window::Create(wc, error);
}

TEST(Window, ARememberedSizeIsFittedToTheDisplayAndFullscreenComesAndGoes) {
  std::string error;
  WindowConfig wc;
  wc.width = 9000;
  wc.height = 7000;
  wc.fitDisplay = true;
  std::unique_ptr<Window> window = Open(wc, error);
  if (!window) GTEST_SKIP() << "no window: " << error;
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
  Vector2Int size = window->WindowSize();
  EXPECT_LE(size.x, usable.w);
  EXPECT_LE(size.y, usable.h);
  window.reset();

  wc.width = 640;
  wc.height = 400;
  window = Open(wc, error);
  ASSERT_TRUE(window) << error;
  EXPECT_EQ(window->WindowSize(), (Vector2Int{640, 400})) << "a size that fits is kept";
  EXPECT_FALSE(window->fullscreen());
  ASSERT_TRUE(window->SetFullscreen(true));
  EXPECT_TRUE(window->fullscreen());
  ASSERT_TRUE(window->SetFullscreen(false));
  EXPECT_FALSE(window->fullscreen());
  // The size it returns to is the window manager's business (Xvfb has none to restore it).
}

}  // namespace
}  // namespace ih
