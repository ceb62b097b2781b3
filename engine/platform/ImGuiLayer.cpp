/*
 * Runs Dear ImGui on the window's SDL2 and OpenGL 3 back ends and picks a loaded font face for a
 * requested pixel size. Init creates the context, fills the face list, starts both back ends and
 * then routes raw window events to ImGui. Each frame's UI is built between BeginFrame and
 * EndFrame, which submits the draw data to OpenGL. Shutdown undoes whatever Init completed.
 */
#include "engine/platform/ImGuiLayer.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"

namespace ih {

namespace {
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kSizes[] = {16.f, 24.f, 36.f, 56.f};

// Latin with its punctuation, currency signs, arrows and stars: what game texts use.
const ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x20A0, 0x20BF, 0x2122, 0x2122,
                                0x2190, 0x2193, 0x2605, 0x2606, 0};

bool Readable(const char* path) { return std::ifstream(path).good(); }
}  // namespace

bool ImGuiLayer::Init(Window& window, std::string& error) {
  window_ = &window;
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;

  for (bool bold : {false, true}) {
    const char* path = bold ? kBoldFont : kRegularFont;
    // Checked first because ImGui asserts on a font file it cannot open.
    if (!Readable(path)) {
      Log::Warning(Str("font ", path, " not found; using the built-in font"));
      fallback_ = true;
      continue;
    }
    for (float size : kSizes) {
      ImFontConfig cfg;
      // Faces of 16 and 24 get double horizontal sampling for smoother small text; 36 and 56 skip
      // it to save atlas space.
      cfg.OversampleH = size < 30.f ? 2 : 1;
      cfg.OversampleV = 1;
      ImFont* f = io.Fonts->AddFontFromFileTTF(path, size, &cfg, kGlyphRanges);
      if (f) faces_.push_back({size, bold, f});
    }
  }
  if (faces_.empty()) faces_.push_back({13.f, false, io.Fonts->AddFontDefault()});
  io.FontDefault = faces_.front().font;

  if (!ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext())) {
    error = "ImGui SDL2 back end failed to start";
    return false;
  }
  // Set only after success, so Shutdown after a failed Init stops just the back ends that started.
  sdlBackend_ = true;
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    error = "ImGui OpenGL3 back end failed to start";
    return false;
  }
  glBackend_ = true;
  window.SetRawEventObserver([](const SDL_Event& e) { ImGui_ImplSDL2_ProcessEvent(&e); });
  return true;
}

void ImGuiLayer::Shutdown() {
  // Detached first so no event reaches a stopped back end; the back ends in turn go before the
  // context that holds their state.
  if (window_) window_->SetRawEventObserver(nullptr);
  if (glBackend_) ImGui_ImplOpenGL3_Shutdown();
  if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
  if (context_) ImGui::DestroyContext(context_);
  glBackend_ = sdlBackend_ = false;
  context_ = nullptr;
  window_ = nullptr;
  faces_.clear();
}

void ImGuiLayer::BeginFrame(int w, int h) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The back end measures in window units; the UI model and the screenshots measure in pixels.
  ImGuiIO& io = ImGui::GetIO();
  // Read before it is overwritten below, since the mouse still needs it: at scale 2, x = 100
  // becomes 200.
  ImVec2 scale = io.DisplayFramebufferScale;
  if (scale.x <= 0.f || scale.y <= 0.f) scale = ImVec2(1.f, 1.f);
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
  // ImGui marks an absent mouse with -FLT_MAX, which must not be scaled.
  if (io.MousePos.x > -FLT_MAX * 0.5f) io.MousePos = ImVec2(io.MousePos.x * scale.x, io.MousePos.y * scale.y);
  ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

ImFont* ImGuiLayer::Font(float pixelSize, bool bold) const {
  // If no face has the requested weight, all faces compete.
  bool haveStyle = std::any_of(faces_.begin(), faces_.end(), [&](const Face& f) { return f.bold == bold; });
  const Face* best = nullptr;
  for (const Face& f : faces_) {
    if (haveStyle && f.bold != bold) continue;
    // Prefer the smallest face at least as large (scaling down stays sharp), else the largest.
    bool fits = f.size >= pixelSize * 0.9f;
    if (!best) {
      best = &f;
      continue;
    }
    bool bestFits = best->size >= pixelSize * 0.9f;
    // With all sizes loaded, 26 accepts 24 (limit 23.4), 27 moves up to 36 (limit 24.3), and 100
    // settles for 56.
    if (fits && (!bestFits || f.size < best->size)) best = &f;
    else if (!fits && !bestFits && f.size > best->size) best = &f;
  }
  return best ? best->font : ImGui::GetIO().FontDefault;
}

}  // namespace ih
