#include "engine/platform/Image.h"

// The only place the stb implementations are compiled. Static, so they cannot clash with the copy that
// the system's stb library exports.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace ih {

bool LoadPng(const std::string& path, Bitmap& out, std::string& error) {
  int w = 0, h = 0, channels = 0;
  // The last argument makes stb expand the data to four channels whatever the file holds, so the
  // buffer is w * h * 4 bytes.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot load image");
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return true;
}

bool WritePng(const std::string& path, const Bitmap& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error = path + ": image has no pixels or the wrong number of bytes";
    return false;
  }
  // Encoded in memory first: the writer below sees every failure (a full disk among them), where the
  // library's own file writer ignores them and leaves a cut-off file.
  std::vector<unsigned char> png;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = path + ": the image could not be encoded";
    return false;
  }
  // A regular file is written beside its place and renamed over it, so a failed write leaves the old file
  // (or none), never half a picture. Anything else (a device, a pipe) is written as it is.
  std::error_code ec;
  const bool direct = std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec);
  const std::string target = direct ? path : path + ".part";
  std::FILE* f = std::fopen(target.c_str(), "wb");
  if (!f) {
    error = path + ": cannot write file: " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  int savedErrno = errno;
  if (std::fflush(f) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && !direct && std::rename(target.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    if (!direct) std::remove(target.c_str());
    error = path + ": cannot write file: " + std::strerror(savedErrno);
  }
  return ok;
}

}  // namespace ih
