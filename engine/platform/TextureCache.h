#pragma once
// GL textures loaded from PNG files (or registered from memory), cached by path or name. Rows are stored
// bottom-up so that uv (0,0) is the bottom-left corner for meshes and sprites alike.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/platform/GL.h"
#include "engine/platform/Image.h"

namespace ih {

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  bool loaded = false;  // false: the file was missing or broken and this is the white stand-in
  // For ImGui draw lists.
  void* imTextureId() const { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
};

class TextureCache {
 public:
  explicit TextureCache(std::string assetRoot);
  ~TextureCache();  // needs the GL context still current
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  void Init();

  // Absolute, or relative to the asset root, with or without ".png"; or a name given to Create. A texture
  // that cannot be loaded is reported once and stands in as plain white.
  const Texture& Get(const std::string& pathOrName);
  // Registers (or replaces) a texture under a name.
  const Texture& Create(const std::string& name, const Bitmap& image);
  void Release(const std::string& name);

  const Texture& white() const { return white_; }
  // A soft round spot, for particles without a texture.
  const Texture& dot() const { return dot_; }
  size_t size() const { return textures_.size(); }
  // Changes whenever a GL texture behind a name may have changed (Create, Release).
  uint64_t generation() const { return generation_; }

 private:
  static Texture Upload(const Bitmap& image);
  std::string Resolve(const std::string& path) const;

  std::string root_;
  std::unordered_map<std::string, Texture> textures_;
  Texture white_, dot_;
  uint64_t generation_ = 0;
};

}  // namespace ih
