/*
 * Loads PNG files into 8-bit RGBA bitmaps and writes them back out, using stb for the coding. On
 * failure either function returns false with the path and a reason in error.
 */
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
  // stb gets only a pointer, so a short buffer would be read past its end. The cast widens the
  // product before it can overflow int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    error = path + ": image has no pixels or the wrong number of bytes";
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = path + ": cannot write file";
    return false;
  }
  return true;
}

}  // namespace ih
