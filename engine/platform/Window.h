#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, and the input event pump.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/ui/InputEvent.h"

struct SDL_Window;
typedef union SDL_Event SDL_Event;

namespace ih {

class InputTranslator;

struct WindowConfig {
  std::string title = "Ironhold";
  int width = 1280, height = 720;  // in the desktop's units; the drawable may be larger on high-DPI
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // for tests and benchmarks: rendering and screenshots still work
  // Shrinks the size to the display's usable area (a size remembered from a bigger screen).
  bool fitDisplay = false;
};

class Window {
 public:
  // True when an X11 or Wayland display is named in the environment; Create may still fail.
  static bool DisplayAvailable();
  // Null with a reason in `error` when there is no display or no suitable OpenGL.
  static std::unique_ptr<Window> Create(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Everything that happened since the last call. The returned list is reused by the next call.
  // Game controllers are opened as they arrive (those plugged in at start arrive with the first poll)
  // and closed when they go.
  const std::vector<InputEvent>& PollEvents();
  void SwapBuffers();
  // Pixels of the GL drawable.
  Vector2Int DrawableSize() const;
  // False when the driver refuses the change.
  bool SetVsync(bool on);
  void SetTitle(const std::string& title);
  bool minimized() const;
  // Desktop fullscreen (the display's own mode, no mode switch). False when the driver refuses.
  bool SetFullscreen(bool on);
  bool fullscreen() const;
  bool maximized() const;
  // In the desktop's units, as WindowConfig takes it.
  Vector2Int WindowSize() const;
  int gamepadCount() const { return static_cast<int>(gamepads_.size()); }

  // Sees every SDL event before translation (the UI library's back end needs them).
  void SetRawEventObserver(std::function<void(const SDL_Event&)> observer) { observer_ = std::move(observer); }
  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }
  // The driver's version string, e.g. "4.5 (Core Profile) Mesa 22.3.6".
  const std::string& glVersion() const { return glVersion_; }

 private:
  Window() = default;
  void UpdateSizes();
  void OpenGamepad(int deviceIndex);
  void CloseGamepad(int instanceId);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<InputTranslator> translator_;
  std::vector<InputEvent> events_;
  std::function<void(const SDL_Event&)> observer_;
  std::string glVersion_;
  bool ownsSdl_ = false;
  bool hasGamepads_ = false;  // the controller subsystem started
  struct Gamepad {
    int id;          // SDL's instance id
    void* handle;    // SDL_GameController
  };
  std::vector<Gamepad> gamepads_;
};

}  // namespace ih
