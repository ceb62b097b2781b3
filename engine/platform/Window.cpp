/*
 * Opens a desktop window with an OpenGL 3.3 core context through SDL and pumps its events. Create
 * builds in a fixed order: SDL video, GL attributes, window, context, version check, then the
 * translator. PollEvents passes each SDL event first to observer_ and then to translator_, which
 * fills events_. The destructor undoes the steps in reverse and copes with a window that was only
 * partly built, which is what lets Create simply return on failure.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/InputTranslator.h"

namespace ih {

namespace {
// Windows that hold SDL's video subsystem; the first one starts it and the last one shuts it down.
int g_sdlUsers = 0;
}

bool Window::DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as unset.
  return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<Window> Window::Create(const WindowConfig& config, std::string& error) {
  if (!DisplayAvailable()) {
    error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return nullptr;
  }
  // Touch and mouse stay separate pointers; SDL must not fake one from the other.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (g_sdlUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  ++g_sdlUsers;
  std::unique_ptr<Window> w(new Window());
  // Set right after the count goes up, so the destructor gives the use back on the error returns
  // below.
  w->ownsSdl_ = true;

  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The scene is drawn off screen; the window only receives the finished picture.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                config.width, config.height, flags);
  if (!w->window_) {
    error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // What the driver actually made, e.g. "4.5 (Core Profile) Mesa 22.3.6".
  using GetStringFn = const unsigned char* (*)(unsigned int);
  // The lookup and the call both rely on the context made current just above.
  auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* version = getString ? getString(0x1F02 /* GL_VERSION */) : nullptr;
  int major = 0, minor = 0;
  // Major and minor are folded into one number: "4.5" gives 45 and passes, "3.2" gives 32 and is
  // refused. Text that does not start with two numbers is refused as well.
  if (!version || std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &major, &minor) != 2 ||
      major * 10 + minor < 33) {
    error = std::string("OpenGL 3.3 is needed, the driver gives ") +
            (version ? reinterpret_cast<const char*>(version) : "nothing");
    return nullptr;
  }
  w->glVersion_ = reinterpret_cast<const char*>(version);
  w->SetVsync(config.vsync);

  w->translator_ = std::make_unique<InputTranslator>();
  // UpdateSizes writes into translator_, so the translator must exist by now.
  w->UpdateSizes();
  w->translator_->AcknowledgeSize();
  return w;
}

Window::~Window() {
  // The context goes before the window it was created for, and SDL's video after both.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsSdl_ && --g_sdlUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::UpdateSizes() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  translator_->SetSizes(ww, wh, dw, dh);
}

const std::vector<InputEvent>& Window::PollEvents() {
  events_.clear();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (observer_) observer_(e);
    // The new sizes reach the translator before it sees the event itself or any later one in the
    // queue.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSizes();
    translator_->Translate(e, events_);
  }
  return events_;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

Vector2Int Window::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

// Returns whether the driver accepted the setting. Drivers without adaptive vsync refuse -1, and
// plain vsync is tried next.
bool Window::SetVsync(bool on) {
  if (!on) return SDL_GL_SetSwapInterval(0) == 0;
  // Adaptive first: a late frame tears instead of waiting a whole refresh.
  if (SDL_GL_SetSwapInterval(-1) == 0) return true;
  if (SDL_GL_SetSwapInterval(1) == 0) return true;
  Log::Warning(Str("vsync unavailable: ", SDL_GetError()));
  return false;
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

bool Window::minimized() const { return translator_->minimized(); }

}  // namespace ih
