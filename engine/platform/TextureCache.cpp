#include "engine/platform/TextureCache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace ih {

TextureCache::TextureCache(std::string assetRoot) : root_(std::move(assetRoot)) {}

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t.loaded) gl::DeleteTextures(1, &t.id);
  if (white_.id) gl::DeleteTextures(1, &white_.id);
  if (dot_.id) gl::DeleteTextures(1, &dot_.id);
}

void TextureCache::Init() {
  Bitmap white;
  white.width = white.height = 2;
  white.rgba.assign(16, 255);
  white_ = Upload(white);

  Bitmap dot;
  dot.width = dot.height = 64;
  dot.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Sampling at pixel centres keeps the spot symmetric: x = 0 gives -0.984 and x = 63 gives
      // +0.984.
      float dx = (x + 0.5f) / 32.f - 1.f, dy = (y + 0.5f) / 32.f - 1.f;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(1.f - r, 0.f, 1.f);
      // Smoothstep softens the centre and the rim: at r = 0.75, a goes from 0.25 to 0.156, stored
      // as alpha 40.
      a = a * a * (3.f - 2.f * a);
      uint8_t* p = &dot.rgba[(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(a * 255.f + 0.5f);
    }
  dot_ = Upload(dot);
}

// The caller guarantees width * height * 4 bytes in rgba. Mipmaps are built after the last row
// because they derive from the complete level 0. The 2D binding ends up as 0, whatever it was
// before.
Texture TextureCache::Upload(const Bitmap& image) {
  Texture t;
  t.width = image.width;
  t.height = image.height;
  t.loaded = true;
  gl::GenTextures(1, &t.id);
  gl::BindTexture(GL_TEXTURE_2D, t.id);
  // Flip to bottom-up rows while uploading, one row at a time so no copy is needed.
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const size_t row = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, image.height - 1 - y, image.width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      image.rgba.data() + row * y);
  gl::GenerateMipmap(GL_TEXTURE_2D);
  // UI images sample with these; meshes bind a repeating sampler of their own.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl::BindTexture(GL_TEXTURE_2D, 0);
  return t;
}

std::string TextureCache::Resolve(const std::string& path) const {
  // front() needs a non-empty path, which Get checks before calling.
  if (root_.empty() || path.front() == '/') return path;
  return root_ + "/" + path;
}

// The reference points into the map and survives later insertions, but not a Release or Create of
// the same name. Failures are cached too, so a missing file is not tried again.
const Texture& TextureCache::Get(const std::string& pathOrName) {
  if (auto it = textures_.find(pathOrName); it != textures_.end()) return it->second;

  Texture t = white_;
  t.loaded = false;
  if (pathOrName.empty()) {
    Log::Warning("texture with an empty path; drawing it white");
  } else {
    std::string path = Resolve(pathOrName);
    size_t slash = path.find_last_of('/');
    // Just the last path component is searched, so "v1.2/icon" still gets ".png" appended.
    bool hasExtension = path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    Bitmap image;
    std::string error;
    if (LoadPng(hasExtension ? path : path + ".png", image, error)) {
      t = Upload(image);
    } else {
      Log::Warning(Str("cannot load texture '", pathOrName, "' (", error, "); drawing it white"));
    }
  }
  return textures_.emplace(pathOrName, t).first->second;
}

const Texture& TextureCache::Create(const std::string& name, const Bitmap& image) {
  Release(name);
  ++generation_;
  Texture t = white_;
  t.loaded = false;
  if (image.width > 0 && image.height > 0 && image.rgba.size() == static_cast<size_t>(image.width) * image.height * 4)
    t = Upload(image);
  else
    Log::Warning(Str("texture '", name, "' has no pixels or the wrong number of bytes; drawing it white"));
  return textures_.emplace(name, t).first->second;
}

void TextureCache::Release(const std::string& name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) return;
  if (it->second.loaded) gl::DeleteTextures(1, &it->second.id);
  textures_.erase(it);
  ++generation_;
}

}  // namespace ih
