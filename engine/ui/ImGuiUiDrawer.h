#pragma once
// Draws the UI model with Dear ImGui draw lists inside the renderer's UI pass:
//   ImGuiUiDrawer drawer;
//   renderer.Render(frame, [&](UiFrame& ui) { drawer.Draw(ui); });
// Desktop builds only (engine_ui_imgui).
#include <vector>

#include "engine/platform/UiFrame.h"
#include "engine/ui/UiDraw.h"

namespace ih {

class ImGuiUiDrawer {
 public:
  // The current world's canvases, bottom first; world-space ones only when their projection is given.
  void Draw(UiFrame& frame, const WorldToScreen& worldToScreen = {});

 private:
  void DrawImage(UiFrame& f, const UiDrawItem& item);
  void DrawText(UiFrame& f, const UiDrawItem& item);
  std::vector<UiDrawItem> items_;
  struct Line {
    const char* begin;
    const char* end;
    float width;
  };
  std::vector<Line> lines_;
};

}  // namespace ih
