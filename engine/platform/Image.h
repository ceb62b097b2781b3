#pragma once
// PNG files in and out (stb_image / stb_image_write). RGBA8, rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace ih {

// Pixels of a picture; the name leaves Image to the UI component.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  // Bytes of pixel (x, y), y counted from the top row.
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// False with a reason in `error` for a missing, unreadable or non-image file.
bool LoadPng(const std::string& path, Bitmap& out, std::string& error);
bool WritePng(const std::string& path, const Bitmap& image, std::string& error);

}  // namespace ih
