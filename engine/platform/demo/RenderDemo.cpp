// Renders the demo scene and writes it to a PNG: ih_render_demo [out.png] [--frames N] [--no-msaa]
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/GLRenderer.h"
#include "engine/platform/Window.h"
#include "engine/platform/testing/DemoScene.h"

// Draws one fixed scene several times in a window and saves the last picture as a PNG. The command
// line sets the file name, frame count and multisampling; the scene is built once, after its
// textures are registered, and the loop renders that same frame again each time. Errors go to
// stderr with exit code 1.
int main(int argc, char** argv) {
  std::string out = "render_demo.png";
  int frames = 3;
  int msaa = 4;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--no-msaa")) msaa = 0;
    else out = argv[i];
  }
  std::string error;
  ih::WindowConfig wc;
  wc.title = "Ironhold render demo";
  // Without vsync the loop does not wait for the display between frames.
  wc.vsync = false;
  auto window = ih::Window::Create(wc, error);
  if (!window) {
    std::fprintf(stderr, "render demo: %s\n", error.c_str());
    return 1;
  }
  ih::RendererConfig rc;
  rc.msaaSamples = msaa;
  // Declared after window, so it is destroyed first, while the GL context still exists.
  auto renderer = ih::GLRenderer::Create(*window, rc, error);
  if (!renderer) {
    std::fprintf(stderr, "render demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("OpenGL %s\n", window->glVersion().c_str());
  ih::demo::RegisterTextures(*renderer);
  ih::RenderFrame frame;
  ih::demo::BuildFrame(frame);
  for (int i = 0; i < frames; ++i) {
    for (const ih::InputEvent& e : window->PollEvents())
      if (e.type == ih::InputEventType::QuitRequested) return 0;
    renderer->Render(frame, ih::demo::DrawUi);
    // Saved on the last pass, after drawing and before the buffers are swapped.
    if (i + 1 == frames && !renderer->SaveScreenshot(out, error)) {
      std::fprintf(stderr, "render demo: %s\n", error.c_str());
      return 1;
    }
    window->SwapBuffers();
  }
  const ih::RenderStats& s = renderer->stats();
  std::printf("wrote %s: %d draw calls, %d mesh instances, %lld triangles\n", out.c_str(), s.drawCalls,
              s.meshInstances, static_cast<long long>(s.triangles));
  return 0;
}
