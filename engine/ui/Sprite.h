#pragma once
// A picture for the UI: a PNG under assets/ (assets/sprites/coin.png loads as "sprites/coin"). Headless
// runs need only its size; the front end uploads the texture from texturePath().
//
// A 9-slice border comes from an optional record beside the picture, coin.sprite.json:
//   {"type": "SpriteSettings", "border": [left, bottom, right, top]}   (pixels)
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/math/Vector.h"

namespace ih {

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
  bool operator==(const SpriteBorder&) const = default;
};

class Sprite : public Object {
 public:
  Sprite() = default;
  Sprite(std::string assetPath, std::string texturePath, int width, int height, SpriteBorder border = {});

  const std::string& assetPath() const { return assetPath_; }
  // Relative to the assets folder, with the extension (what the front end's texture cache takes).
  const std::string& texturePath() const { return texturePath_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Vector2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  const SpriteBorder& border() const { return border_; }
  float pixelsPerUnit = 100.f;

 private:
  std::string assetPath_, texturePath_;
  int width_ = 0, height_ = 0;
  SpriteBorder border_;
};

// The sidecar record of a sprite.
class SpriteSettings : public AssetRecord {
 public:
  std::vector<float> border;  // left, bottom, right, top
  float pixelsPerUnit = 100.f;
};

struct PngInfo {
  int width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
};
// Reads the size from the file's header; false with the reason in `error` for anything that is not a
// well-formed PNG header.
bool ReadPngInfo(const std::filesystem::path& file, PngInfo& out, std::string& error);

}  // namespace ih
