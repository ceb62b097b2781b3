/*
 * Turns the UI draw list into Dear ImGui draw calls. Draw rebuilds items_ and hands each item to
 * DrawText or DrawImage in list order, so later items cover earlier ones. Shapes are worked out
 * with y up and converted by the frame when they are drawn. items_ and lines_ are members so their
 * memory is reused; items_ is rebuilt for each Draw and lines_ for each text.
 */
#include "engine/ui/ImGuiUiDrawer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ih {

namespace {

constexpr float kReferencePixelsPerUnit = 100.f;
constexpr int kMaxTiles = 4096;
constexpr size_t kMaxLines = 512;

// A textured triangle fan around pts[0]; uv follows the position inside `r`.
void Fan(UiFrame& f, ImTextureID tex, const Vector2* pts, int n, const Rect& r, ImU32 col) {
  if (n < 3) return;
  auto uv = [&](Vector2 p) { return ImVec2((p.x - r.x) / r.width, (p.y - r.y) / r.height); };
  if (!tex) {
    for (int i = 1; i + 1 < n; ++i)
      f.drawList->AddTriangleFilled(f.ToScreen(pts[0]), f.ToScreen(pts[i]), f.ToScreen(pts[i + 1]), col);
    return;
  }
  f.drawList->PushTextureID(tex);
  const int tris = n - 2;
  // PrimVtx writes one vertex and one index, so the reserve must match the loop exactly: 4 points
  // give 2 triangles, so 6 of each.
  f.drawList->PrimReserve(tris * 3, tris * 3);
  for (int i = 1; i + 1 < n; ++i) {
    f.drawList->PrimVtx(f.ToScreen(pts[0]), uv(pts[0]), col);
    f.drawList->PrimVtx(f.ToScreen(pts[i]), uv(pts[i]), col);
    f.drawList->PrimVtx(f.ToScreen(pts[i + 1]), uv(pts[i + 1]), col);
  }
  f.drawList->PopTextureID();
}

void Patch(UiFrame& f, ImTextureID tex, const Rect& r, const Rect& uv, Color c) {
  // Empty cells are skipped, such as the left column of a sliced sprite without a left border.
  if (r.width <= 0.f || r.height <= 0.f) return;
  if (tex)
    f.Image(tex, r, uv, c);
  else
    f.FilledRect(r, c);
}

}  // namespace

void ImGuiUiDrawer::Draw(UiFrame& frame, const WorldToScreen& worldToScreen) {
  if (!frame.drawList) return;
  BuildUiDrawList(items_, worldToScreen);
  for (const UiDrawItem& item : items_) {
    if (item.text)
      DrawText(frame, item);
    else
      DrawImage(frame, item);
  }
}

void ImGuiUiDrawer::DrawImage(UiFrame& f, const UiDrawItem& item) {
  const Image* img = item.image;
  const Sprite* sprite = img ? img->sprite.get() : nullptr;
  ImTextureID tex = sprite ? f.Texture(sprite->texturePath()) : ImTextureID{};
  ImU32 col = UiFrame::ToImColor(item.color);

  if (!item.axisAligned) {
    // Turned rectangles are drawn whole; fills and slices assume an upright one.
    ImVec2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = f.ToScreen(item.corners[i]);
    if (tex)
      f.drawList->AddImageQuad(tex, p[0], p[1], p[2], p[3], ImVec2(0, 0), ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), col);
    else
      f.drawList->AddQuadFilled(p[0], p[1], p[2], p[3], col);
    return;
  }

  const Rect& r = item.rect;
  ImageType type = img ? img->type : ImageType::Simple;
  // The cases below rely on these fallbacks: Sliced and Tiled read the sprite without a null
  // check, and an item with no image is Simple.
  if (type == ImageType::Sliced && !(sprite && sprite->border().any())) type = ImageType::Simple;
  if (type == ImageType::Tiled && !sprite) type = ImageType::Simple;

  switch (type) {
    case ImageType::Simple: Patch(f, tex, img ? img->DrawRect(r) : r, {0, 0, 1, 1}, item.color); break;
    case ImageType::Filled: {
      Rect dr = img->DrawRect(r);
      Image::FillShape s = img->ComputeFill(dr);
      Fan(f, tex, s.points, s.count, dr, col);
      break;
    }
    case ImageType::Sliced: {
      const SpriteBorder& b = sprite->border();
      // Drawn size of one sprite pixel: at scale 1, 200 pixels per unit gives 0.5, so a 20-pixel
      // border is drawn 10 wide.
      float k = item.scale * kReferencePixelsPerUnit / sprite->pixelsPerUnit;
      float l = b.left * k, rt = b.right * k, bo = b.bottom * k, t = b.top * k;
      // Borders wider than the rectangle shrink together.
      if (l + rt > r.width && l + rt > 0.f) {
        // With l = 30, rt = 10 and a width of 20, s is 0.5 and the borders become 15 and 5.
        float s = r.width / (l + rt);
        l *= s, rt *= s;
      }
      if (bo + t > r.height && bo + t > 0.f) {
        float s = r.height / (bo + t);
        bo *= s, t *= s;
      }
      float w = static_cast<float>(std::max(1, sprite->width())), h = static_cast<float>(std::max(1, sprite->height()));
      const float xs[4] = {r.x, r.x + l, r.x + r.width - rt, r.x + r.width};
      const float ys[4] = {r.y, r.y + bo, r.y + r.height - t, r.y + r.height};
      // Texture cuts use the unshrunk borders, so a narrow rectangle squeezes the border art and
      // does not crop it.
      const float us[4] = {0.f, b.left / w, 1.f - b.right / w, 1.f};
      const float vs[4] = {0.f, b.bottom / h, 1.f - b.top / h, 1.f};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          Patch(f, tex, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, item.color);
      break;
    }
    case ImageType::Tiled: {
      float k = item.scale * kReferencePixelsPerUnit / sprite->pixelsPerUnit;
      float tw = sprite->width() * k, th = sprite->height() * k;
      // Tiny tiles would flood the draw list: a 1000x1000 rectangle with 10-pixel tiles needs
      // 10000, above kMaxTiles, so one stretched copy is drawn.
      if (!(tw > 0.5f) || !(th > 0.5f) || (r.width / tw) * (r.height / th) > kMaxTiles) {
        Patch(f, tex, r, {0, 0, 1, 1}, item.color);
        break;
      }
      for (float y = r.y; y < r.y + r.height - 1e-3f; y += th) {
        float hh = std::fmin(th, r.y + r.height - y);
        for (float x = r.x; x < r.x + r.width - 1e-3f; x += tw) {
          float ww = std::fmin(tw, r.x + r.width - x);
          // Edge tiles are cropped, not squeezed: a width of 100 with 32-pixel tiles ends in a
          // 4-pixel tile with u up to 0.125.
          Patch(f, tex, {x, y, ww, hh}, {0, 0, ww / tw, hh / th}, item.color);
        }
      }
      break;
    }
  }
}

void ImGuiUiDrawer::DrawText(UiFrame& f, const UiDrawItem& item) {
  const Text& t = *item.text;
  float size = static_cast<float>(t.fontSize) * item.scale;
  if (!(size >= 1.f)) return;
  ImFont* font = f.Font(size, t.bold);
  const float scale = size / font->FontSize;
  const Rect& r = item.rect;

  // Lines: the text's own breaks, then word wrap at the rectangle's width.
  lines_.clear();
  // lines_ points into this buffer, so the text must stay unchanged until the lines are drawn.
  const char* p = t.text().data();
  const char* end = p + t.text().size();
  // Using <= gives empty text, or text ending in a newline, one last empty line.
  while (p <= end && lines_.size() < kMaxLines) {
    const char* nl = std::find(p, end, '\n');
    const char* s = p;
    do {
      const char* brk = font->CalcWordWrapPositionA(scale, s, nl, r.width);
      if (brk == s && s < nl) ++brk;  // a word wider than the line still moves on
      const char* le = brk;
      while (le > s && (le[-1] == ' ' || le[-1] == '\r')) --le;
      // The width leaves out trailing spaces, so they don't shift centred or right-aligned lines.
      lines_.push_back({s, le, font->CalcTextSizeA(size, FLT_MAX, 0.f, s, le).x});
      s = brk;
      while (s < nl && *s == ' ') ++s;
    } while (s < nl && lines_.size() < kMaxLines);
    if (nl == end) break;
    p = nl + 1;
  }

  const float lineHeight = size;
  const float total = lineHeight * static_cast<float>(lines_.size());
  const int hi = Text::HorizontalIndex(t.alignment), vi = Text::VerticalIndex(t.alignment);
  // y points up, so lines go down from top. Two 20-pixel lines in a height of 100 start 30 below
  // the upper edge when centred, or 40 above the lower edge when bottom-aligned.
  float top = r.y + r.height;
  if (vi == 1) top -= (r.height - total) * 0.5f;
  if (vi == 2) top = r.y + total;

  ImU32 col = UiFrame::ToImColor(item.color);
  Color oc = t.outlineColor;
  oc.a *= item.color.a;
  ImU32 outlineCol = UiFrame::ToImColor(oc);
  // One pixel up to size 24, then growing with the text: 2 pixels at size 48.
  const float o = std::fmax(1.f, size / 24.f);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& ln = lines_[i];
    float x = r.x;
    if (hi == 1) x += (r.width - ln.width) * 0.5f;
    if (hi == 2) x += r.width - ln.width;
    ImVec2 pos = f.ToScreen({x, top - lineHeight * static_cast<float>(i)});
    // The outline copies go first so that the text covers their middle.
    if (t.outline) {
      static constexpr float kDirs[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
      for (const auto& d : kDirs)
        f.drawList->AddText(font, size, ImVec2(pos.x + d[0] * o, pos.y + d[1] * o), outlineCol, ln.begin, ln.end);
    }
    f.drawList->AddText(font, size, pos, col, ln.begin, ln.end);
  }
}

}  // namespace ih
