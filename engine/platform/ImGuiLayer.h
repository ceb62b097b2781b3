#pragma once
// Dear ImGui for the window: context, the SDL2 and OpenGL3 back ends, and the DejaVu faces at a few sizes.
#include <imgui.h>

#include <string>
#include <vector>

namespace ih {

class Window;

class ImGuiLayer {
 public:
  bool Init(Window& window, std::string& error);
  void Shutdown();
  ~ImGuiLayer() { Shutdown(); }

  // Starts a frame measured in drawable pixels.
  void BeginFrame(int drawableWidth, int drawableHeight);
  // Draws the frame's lists into the bound framebuffer.
  void EndFrame();

  ImFont* Font(float pixelSize, bool bold) const;
  bool usingFallbackFont() const { return fallback_; }

 private:
  struct Face {
    float size;
    bool bold;
    ImFont* font;
  };
  Window* window_ = nullptr;
  ImGuiContext* context_ = nullptr;
  bool sdlBackend_ = false, glBackend_ = false;
  bool fallback_ = false;
  std::vector<Face> faces_;
};

}  // namespace ih
