#pragma once
// Every text the game shows: one label with a size, an alignment inside its rectangle, bold and an
// outline. Lines wrap at the rectangle's width when drawn.
#include <string>

#include "engine/ui/Graphic.h"

namespace ih {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string t) { text_ = std::move(t); }

  int fontSize = 14;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  bool outline = false;
  Color outlineColor{0.f, 0.f, 0.f, 0.5f};

  // 0, 1, 2 for left/centre/right and upper/middle/lower.
  static int HorizontalIndex(TextAnchor a) { return static_cast<int>(a) % 3; }
  static int VerticalIndex(TextAnchor a) { return static_cast<int>(a) / 3; }

 private:
  friend struct UiAccess;
  std::string text_;
};

}  // namespace ih
