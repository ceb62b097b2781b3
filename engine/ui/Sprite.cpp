/*
 * Makes sprites out of PNG files without decoding any pixels. A loader registered for ".png"
 * during static initialisation reads the picture's header, applies the optional settings record
 * beside it and returns the finished Sprite. ReadPngInfo reports a problem through its return
 * value and a message, which LoadSprite turns into an AssetError naming the file.
 */
#include "engine/ui/Sprite.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/reflect/TypeRegistry.h"

namespace fs = std::filesystem;

namespace ih {

IH_REGISTER_TYPE_(Sprite, Object, TypeCategory::Object) {}
IH_ASSET(SpriteSettings, AssetRecord) {
  t.Field("border", &SpriteSettings::border);
  t.Field("pixelsPerUnit", &SpriteSettings::pixelsPerUnit);
}

Sprite::Sprite(std::string assetPath, std::string texturePath, int width, int height, SpriteBorder border)
    : assetPath_(std::move(assetPath)), texturePath_(std::move(texturePath)), width_(width), height_(height), border_(border) {}

namespace {

uint32_t BigEndian(const unsigned char* p) {
  // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would not
  // fit when moved up 24 bits.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t Crc32(const unsigned char* data, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= data[i];
    // One step per bit: 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so
    // the polynomial is mixed in without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// Shortens paths for error messages: a file below the working directory is shown relative to it,
// and one whose relative path starts with ".." is shown as given.
std::string ShownName(const fs::path& file) {
  std::error_code ec;
  fs::path rel = fs::relative(file, fs::current_path(), ec);
  if (!ec && !rel.empty() && rel.native().rfind("..", 0) != 0) return rel.generic_string();
  return file.generic_string();
}

Object* LoadSprite(const std::string& path, const fs::path& file) {
  PngInfo info;
  std::string error;
  if (!ReadPngInfo(file, info, error)) throw AssetError(ShownName(file), "", error);
  SpriteBorder border;
  float ppu = 100.f;
  // The sidecar is an asset of its own, so it is validated and reported like any other record.
  std::string sidecar = path + ".sprite";
  if (Resources::Exists(sidecar)) {
    auto* settings = dynamic_cast<SpriteSettings*>(AssetStore::Current().Load(sidecar));
    std::string sideFile = ShownName(Resources::Root() / (sidecar + ".json"));
    if (!settings) throw AssetError(sideFile, "", "expected a SpriteSettings record");
    const std::vector<float>& b = settings->border;
    // An empty list means no border was given, so the zero default stays.
    if (!b.empty()) {
      if (b.size() != 4) throw AssetError(sideFile, "/border", "expected four numbers: left, bottom, right, top");
      for (float v : b)
        if (!(v >= 0.f)) throw AssetError(sideFile, "/border", "border widths cannot be negative");
      // Opposite borders may meet but not overlap: on a picture 64 wide, 32 + 32 passes and 40 +
      // 30 is refused.
      if (b[0] + b[2] > static_cast<float>(info.width) || b[1] + b[3] > static_cast<float>(info.height))
        throw AssetError(sideFile, "/border", "the border is wider than the picture");
      border = {b[0], b[1], b[2], b[3]};
    }
    // The negated test also refuses NaN, which a plain "<= 0" would let through.
    if (!(settings->pixelsPerUnit > 0.f)) throw AssetError(sideFile, "/pixelsPerUnit", "expected a positive number");
    ppu = settings->pixelsPerUnit;
  }
  std::error_code ec;
  fs::path rel = fs::relative(file, Resources::Root(), ec);
  // Allocated only after the checks above, so a rejected file leaves no sprite behind.
  auto* s = new Sprite(path, ec ? file.generic_string() : rel.generic_string(), info.width, info.height, border);
  s->pixelsPerUnit = ppu;
  return s;
}

[[maybe_unused]] const bool kPngLoader = [] {
  Resources::RegisterLoader(".png", &LoadSprite);
  return true;
}();

}  // namespace

// Fills `out` only after the last check, so a failed call leaves it untouched.
bool ReadPngInfo(const fs::path& file, PngInfo& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  // Signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
  std::array<unsigned char, 33> h{};
  in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(h.size()));
  size_t got = static_cast<size_t>(in.gcount());
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Tested before the length, so a short file of another kind is called "not a PNG" and only a
  // real signature can lead to "truncated".
  if (got < 8 || !std::equal(kSignature, kSignature + 8, h.begin())) {
    error = "not a PNG file (bad signature)";
    return false;
  }
  if (got < h.size()) {
    error = "truncated PNG header";
    return false;
  }
  if (BigEndian(&h[8]) != 13 || std::string(reinterpret_cast<const char*>(&h[12]), 4) != "IHDR") {
    error = "broken PNG: the header chunk is missing";
    return false;
  }
  // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
  // offset 12, which puts the stored value at offset 29.
  if (Crc32(&h[12], 17) != BigEndian(&h[29])) {
    error = "broken PNG: the header chunk fails its checksum";
    return false;
  }
  uint32_t w = BigEndian(&h[16]), ht = BigEndian(&h[20]);
  // The format allows up to 2^31 - 1; nothing the UI draws comes near that.
  if (w == 0 || ht == 0 || w > 65535 || ht > 65535) {
    error = "broken PNG: picture size " + std::to_string(w) + " x " + std::to_string(ht);
    return false;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(ht);
  out.bitDepth = h[24];
  out.colorType = h[25];
  return true;
}

}  // namespace ih
