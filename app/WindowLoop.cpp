#include "app/WindowLoop.h"

#include "app/DesktopControls.h"
#include "app/FrameTimeReport.h"
#include "app/WindowSize.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#ifdef IH_HAS_WINDOW
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/audio/mixer/MixerAudio.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/device/Device.h"
#include "engine/platform/GLRenderer.h"
#include "engine/platform/Window.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/ImGuiUiDrawer.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"
#endif

namespace ih {

#ifndef IH_HAS_WINDOW

// A constant false keeps RunGame on its windowless loop and makes it refuse --screenshot before
// anything starts.
bool WindowWanted(const CommandLine&) { return false; }

WindowRunResult RunWindowLoop(World&, const CommandLine&, const std::atomic<bool>&, FrameTimeReport*) {
  Log::Error("this build has no window front end");
  return {};
}

#else

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStep = 1.0 / 60.0;
// Longest real frame handed to the world: a stall (a debugger, a dragged window) must not become one
// giant step.
constexpr double kMaxFrame = 0.25;

std::unique_ptr<GLRenderer> MakeRenderer(Window& window, std::string& error) {
  RendererConfig rc;
  rc.assetRoot = Resources::Root().string();
  rc.msaaSamples = QualitySettings::antiAliasing();
  return GLRenderer::Create(window, rc, error);
}

}  // namespace

// The display is asked about only if --headless is absent.
bool WindowWanted(const CommandLine& cl) { return !cl.headless && Window::DisplayAvailable(); }

WindowRunResult RunWindowLoop(World& world, const CommandLine& cl, const std::atomic<bool>& stop,
                              FrameTimeReport* report) {
  WindowRunResult result;
  const bool screenshot = !cl.screenshot.empty();
  // Fixed 1/60 s steps when a rate is asked for or a screenshot must show the same moment every time.
  const bool fixedSteps = cl.speedGiven || screenshot;
  const double fixedRate = cl.speedGiven ? cl.speed : 0.0;  // 0: as fast as possible

  std::string error;
  WindowConfig wc;
  wc.title = "Ironhold";
  wc.hidden = screenshot;
  // The command line's size wins and is not remembered; a screenshot is always the default size.
  const bool rememberSize = cl.windowWidth <= 0 && !screenshot;
  if (cl.windowWidth > 0) {
    wc.width = cl.windowWidth;
    wc.height = cl.windowHeight;
  } else if (std::optional<Vector2Int> remembered = rememberSize ? LoadWindowSize() : std::nullopt) {
    wc.width = remembered->x;
    wc.height = remembered->y;
    wc.fitDisplay = true;  // remembered from a bigger screen, perhaps
  }
  wc.vsync = !fixedSteps && Application::targetFrameRate() <= 0;
  std::unique_ptr<Window> window = Window::Create(wc, error);
  if (!window) {
    Log::Warning(Str("no window: ", error));
    return result;
  }
  std::unique_ptr<GLRenderer> renderer = MakeRenderer(*window, error);
  if (!renderer) {
    Log::Warning(Str("no renderer: ", error));
    return result;
  }
  result.opened = true;
  Log::Info(Str("window: OpenGL ", window->glVersion()));
  const Vector2Int opened = window->WindowSize();
  Log::Info(Str("window size: ", opened.x, "x", opened.y, wc.fitDisplay ? " (as it was left)" : ""));
  // A screenshot is a picture of one moment: it plays nothing.
  if (AudioSystem* audio = world.GetSystem<AudioSystem>(); audio && !screenshot)
    audio->SetBackend(std::make_unique<MixerAudio>());

  Vector2Int size = window->DrawableSize();
  Device::SetScreenSize(size.x, size.y);
  InstallDesktopControls(world);
  // The size the player left the window at: not while fullscreen or maximised, which are not sizes
  // to come back to.
  auto remember = [&] {
    if (rememberSize && !window->fullscreen() && !window->maximized()) SaveWindowSize(window->WindowSize());
  };

  RenderSystem* render = world.GetSystem<RenderSystem>();
  // Jolts are for a player looking at the screen; headless the camera stays exactly where the rig puts it.
  CameraBrain::shakeAllowed = true;
  ImGuiUiDrawer ui;
  // World-space canvases (labels over the town's places) are drawn through the frame's camera.
  const RenderFrame* presented = nullptr;
  const WorldToScreen project = [&](Vector3 world, Vector2& screen) {
    if (!presented) return false;
    const Vector2Int px = window->DrawableSize();
    const float aspect = px.y > 0 ? static_cast<float>(px.x) / static_cast<float>(px.y) : 1.f;
    const Vector3 v = CameraMath::WorldToViewportPoint(presented->camera, aspect, world);
    if (!(v.z > presented->camera.nearClipPlane)) return false;
    screen = {v.x * static_cast<float>(px.x), v.y * static_cast<float>(px.y)};
    return true;
  };
  const GLRenderer::UiCallback drawUi = [&ui, &project](UiFrame& f) { ui.Draw(f, project); };
  bool minimized = false;
  if (render)
    render->SetPresenter([&](const RenderFrame& frame) {
      presented = &frame;
      if (!minimized) renderer->Render(frame, drawUi);
      presented = nullptr;
    });
  uint32_t aaVersion = QualitySettings::antiAliasingVersion();
  bool vsync = wc.vsync;

  Clock::time_point last = Clock::now();
  const Clock::time_point start = last;
  Clock::time_point nextFrame = last;
  bool quit = false;
  while (!quit && !stop && !Application::quitRequested()) {
    for (const InputEvent& e : window->PollEvents()) {
      switch (e.type) {
        case InputEventType::PointerDown:
        case InputEventType::PointerMove:
        case InputEventType::PointerUp: {
          // Touches land in the game's resolution, which the picture is stretched from.
          InputEvent scaled = e;
          Vector2Int drawable = window->DrawableSize();
          Vector2Int game = renderer->RenderSize(drawable);
          if (game != drawable && drawable.x > 0 && drawable.y > 0)
            scaled.position = {e.position.x * game.x / drawable.x, e.position.y * game.y / drawable.y};
          Input::Inject(scaled);
          break;
        }
        case InputEventType::KeyDown:
          if (e.key == KeyCode::F11) window->SetFullscreen(!window->fullscreen());
          Input::Inject(e);
          break;
        case InputEventType::KeyUp:
        case InputEventType::GamepadRemoved:
        case InputEventType::GamepadAxisMoved:
        case InputEventType::GamepadButtonDown:
        case InputEventType::GamepadButtonUp: Input::Inject(e); break;
        case InputEventType::GamepadAdded: break;  // heard from its first move on
        case InputEventType::WindowResized:
          Device::SetScreenSize(e.width, e.height);
          remember();
          break;
        case InputEventType::Minimized:
          if (!minimized) world.SendApplicationPause(true);
          minimized = true;
          break;
        case InputEventType::Restored:
          if (minimized) world.SendApplicationPause(false);
          minimized = false;
          last = Clock::now();  // the time spent minimised is not a frame
          break;
        case InputEventType::FocusLost: world.SendApplicationFocus(false); break;
        case InputEventType::FocusGained: world.SendApplicationFocus(true); break;
        case InputEventType::QuitRequested: quit = true; break;
      }
    }
    if (quit) break;
    if (minimized) {
      // Paused, as a phone app in the background: nothing ticks until the window is back.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }

    if (QualitySettings::antiAliasingVersion() != aaVersion) {
      // Multisampling is fixed when the renderer is made; a quality change with expensive changes
      // makes a new one.
      aaVersion = QualitySettings::antiAliasingVersion();
      if (render) render->SetPresenter({});
      renderer.reset();
      renderer = MakeRenderer(*window, error);
      if (!renderer) {
        Log::Error(Str("the renderer could not be rebuilt: ", error));
        result.exitCode = kExitNoPicture;
        break;
      }
      if (render)
        render->SetPresenter([&](const RenderFrame& frame) {
          if (!minimized) renderer->Render(frame, drawUi);
        });
    }

    Clock::time_point now = Clock::now();
    double dt = fixedSteps ? kStep : std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kMaxFrame);
    last = now;
    renderer->SetResolution({Screen::width(), Screen::height()});
    world.Tick(static_cast<float>(dt));
    if (report) report->Frame(std::chrono::duration<double>(Clock::now() - now).count());
    ++result.frames;
    result.seconds += dt;

    const bool done = cl.seconds && result.seconds >= *cl.seconds - 1e-9;
    if (done && screenshot) {
      if (renderer->SaveScreenshot(cl.screenshot, error)) {
        Log::Info(Str("screenshot: ", cl.screenshot));
      } else {
        Log::Error(Str("screenshot failed: ", error));
        result.exitCode = kExitNoPicture;
      }
    }
    window->SwapBuffers();
    if (done) break;

    // Pacing: a fixed rate, the game's target frame rate, or the display's refresh.
    if (fixedSteps) {
      if (fixedRate > 0) std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                                   std::chrono::duration<double>(result.frames / fixedRate)));
      continue;
    }
    int target = Application::targetFrameRate();
    if ((target <= 0) != vsync) {
      vsync = target <= 0;
      window->SetVsync(vsync);
    }
    if (target > 0) {
      nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
      Clock::time_point t = Clock::now();
      if (nextFrame < t) nextFrame = t;  // behind: do not race to catch up
      std::this_thread::sleep_until(nextFrame);
    }
  }
  if (render) render->SetPresenter({});
  return result;
}

#endif

}  // namespace ih
