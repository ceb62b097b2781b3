#pragma once
// What a UI drawing callback gets inside the renderer's Dear ImGui frame. ImGui works top-down in pixels;
// the UI model works bottom-up, so points go through ToScreen.
#include <imgui.h>

#include <string>
#include <string_view>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ih {

class GLRenderer;

struct UiFrame {
  ImDrawList* drawList = nullptr;  // behind any ImGui windows, above the 3D picture
  float width = 0, height = 0;     // drawable pixels
  GLRenderer* renderer = nullptr;

  ImVec2 ToScreen(Vector2 ui) const { return {ui.x, height - ui.y}; }
  // Colours pass through unchanged: the UI is drawn over the finished sRGB picture.
  static ImU32 ToImColor(Color c) {
    auto b = [](float v) { return static_cast<int>(Mathf::Clamp01(v) * 255.f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
  }

  // The loaded face closest to `pixelSize` (never null).
  ImFont* Font(float pixelSize, bool bold = false) const;
  // A texture by path or registered name; `size` gets its pixel size.
  ImTextureID Texture(const std::string& pathOrName, Vector2Int* size = nullptr) const;
  // A textured rectangle: `rect` in UI pixels (bottom-left origin), `uv` the texture region with its
  // origin at the bottom-left as well.
  void Image(ImTextureID texture, const Rect& rect, const Rect& uv, Color tint) const;
  void FilledRect(const Rect& rect, Color color, float rounding = 0.f) const;
  // Text with its top-left corner at `topLeft` (UI pixels).
  void Text(Vector2 topLeft, std::string_view text, float pixelSize, Color color, bool bold = false) const;
};

}  // namespace ih
