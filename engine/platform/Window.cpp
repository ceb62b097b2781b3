/*
 * Opens an SDL window with an OpenGL core context and turns SDL's event queue into the engine's
 * input events. Window::Create sets everything up in a fixed order and returns null with a reason
 * on failure, leaving the destructor to undo whatever had been built. PollEvents then drains the
 * queue, passing events through an observer and the InputTranslator while it opens and closes
 * controllers. Size changes reach the translator through UpdateSizes. A process-wide count lets
 * several windows share SDL's video subsystem.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/InputTranslator.h"

namespace ih {

namespace {
// Windows now holding SDL's video and event subsystems: the first starts them, the last to go
// stops them. It is a plain int, so create and destroy windows on one thread.
int g_sdlUsers = 0;
}

// A variable that is set but empty counts as unset, hence the look at the first character.
bool Window::DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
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
  // Counted only once SDL is running. ownsSdl_ makes the destructor give back exactly this one
  // count, also when a later step of Create fails.
  ++g_sdlUsers;
  std::unique_ptr<Window> w(new Window());
  w->ownsSdl_ = true;
  // Controllers are a nicety: without the subsystem the game still runs on keys, mouse and touch.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    w->hasGamepads_ = true;
  else
    Log::Warning(Str("no game controllers: ", SDL_GetError()));

  // These attributes must be set before the window is created, because SDL picks the pixel format
  // then.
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
  int width = config.width, height = config.height;
  SDL_Rect usable;
  // The bounds are read only if the query succeeds. Each axis is cut on its own, so the aspect
  // ratio can change: 9000×7000 on a usable area of 1920×1040 becomes 1920×1040, while 640×400
  // stays as it is.
  if (config.fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
  // Returning early destroys w, and its destructor skips the handles that are still null.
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
  // Looked up through SDL, and only after the context is current, since glGetString answers for
  // the current context.
  auto getString = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* version = getString ? getString(0x1F02 /* GL_VERSION */) : nullptr;
  int major = 0, minor = 0;
  // Major and minor are folded into one number: "4.5" gives 45 and passes, "3.2" gives 32 and is
  // refused. A string that does not start with two numbers is refused as well.
  if (!version || std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &major, &minor) != 2 ||
      major * 10 + minor < 33) {
    error = std::string("OpenGL 3.3 is needed, the driver gives ") +
            (version ? reinterpret_cast<const char*>(version) : "nothing");
    return nullptr;
  }
  w->glVersion_ = reinterpret_cast<const char*>(version);
  w->SetVsync(config.vsync);

  // UpdateSizes writes through translator_, so the translator has to exist first.
  w->translator_ = std::make_unique<InputTranslator>();
  w->UpdateSizes();
  w->translator_->AcknowledgeSize();
  return w;
}

// Teardown runs against the order of creation: controllers close before their subsystem stops, the
// context goes before its window, and video stops last, only when no other window holds it.
Window::~Window() {
  for (const Gamepad& g : gamepads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(g.handle));
  if (hasGamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsSdl_ && --g_sdlUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Passes on both the window size and the drawable size, as they differ on high-DPI displays: a
// 1280×720 window may have 2560×1440 pixels.
void Window::UpdateSizes() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  translator_->SetSizes(ww, wh, dw, dh);
}

// The order within the loop matters. The observer sees the raw event first, and a new size is
// stored before the event is translated. An added controller bypasses the translator because
// OpenGamepad queues its own event; a removed one is translated before its handle closes.
const std::vector<InputEvent>& Window::PollEvents() {
  events_.clear();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (observer_) observer_(e);
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSizes();
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
      // For an added controller SDL puts a device index in `which`; for a removed one it is the
      // instance id.
      OpenGamepad(e.cdevice.which);
      continue;
    }
    translator_->Translate(e, events_);
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) CloseGamepad(e.cdevice.which);
  }
  return events_;
}

void Window::OpenGamepad(int deviceIndex) {
  // SDL reports a controller once per plug; a second report of the same one (at start-up) is ignored.
  const int id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (const Gamepad& g : gamepads_)
    if (g.id == id) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warning(Str("game controller ", deviceIndex, " could not be opened: ", SDL_GetError()));
    return;
  }
  // The instance id is stored because device indices shift as controllers come and go, while the
  // id stays the same and is what the removal event carries.
  const int opened = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  gamepads_.push_back({opened, pad});
  const char* name = SDL_GameControllerName(pad);
  Log::Info(Str("game controller: ", name ? name : "unnamed"));
  InputEvent ev;
  ev.type = InputEventType::GamepadAdded;
  ev.gamepad = opened;
  events_.push_back(ev);
}

// Ids in the list are unique, so the search stops at the first match, right after the erase. An
// unknown id, such as that of a controller that failed to open, changes nothing.
void Window::CloseGamepad(int instanceId) {
  for (size_t i = 0; i < gamepads_.size(); ++i) {
    if (gamepads_[i].id != instanceId) continue;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(gamepads_[i].handle));
    gamepads_.erase(gamepads_.begin() + static_cast<std::ptrdiff_t>(i));
    Log::Info("game controller removed");
    return;
  }
}

bool Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(Str("fullscreen ", on ? "on" : "off", " refused: ", SDL_GetError()));
    return false;
  }
  // Sizes are refreshed at once, so the translator need not wait for the resize event of a later
  // poll.
  UpdateSizes();
  return true;
}

bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool Window::maximized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0; }

Vector2Int Window::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

Vector2Int Window::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

// Interval -1 asks for adaptive sync, which not every driver offers; a refusal falls through to
// plain vsync at 1. Only when both fail is a warning logged.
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
