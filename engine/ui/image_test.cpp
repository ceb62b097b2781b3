/*
 * Checks pictures from file to shape: reading a PNG's header, loading it as a Sprite with optional
 * border settings, fitting it into a rectangle, and cutting partial fills out of that rectangle.
 * The loading tests run on two data folders, "good", which must load and validate without
 * complaint, and "broken", where each bad file must be named in its error. The fill tests need no
 * scene: they compute the shape and compare its area and centroid with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/testing/UiScene.h"

namespace ih {
namespace {

using testing::UiScene;

// Built from the source directory, so the tests find their data whatever directory they are run
// from.
const std::filesystem::path kData = std::filesystem::path(IH_SOURCE_DIR) / "engine/ui/testdata";

TEST(PngInfoTest, ReadsTheSizeAndRejectsWhatIsNotAPng) {
  PngInfo info;
  std::string error;
  ASSERT_TRUE(ReadPngInfo(kData / "good/sprites/coin.png", info, error)) << error;
  EXPECT_EQ(info.width, 24);
  EXPECT_EQ(info.height, 16);
  EXPECT_EQ(info.bitDepth, 8);

  struct Case {
    // A substring of the expected message, so the wording around it may change.
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"broken/text.png", "bad signature"},
      {"broken/empty.png", "bad signature"},
      {"broken/truncated.png", "truncated"},
      {"broken/badcrc.png", "checksum"},
      {"broken/missing.png", "cannot be opened"},
  };
  for (const Case& c : cases) {
    // Cleared for each file, so a message left by the previous one cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(ReadPngInfo(kData / c.file, info, error)) << c.file;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
  }
}

class SpriteTest : public UiScene {};

TEST_F(SpriteTest, PngsLoadAsSpritesWithTheirSizeAndBorder) {
  Resources::SetRoot(kData / "good");
  Sprite* coin = Resources::Load<Sprite>("sprites/coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->name(), "coin");
  EXPECT_EQ(coin->assetPath(), "sprites/coin");
  // The asset path has no extension, while the texture path keeps it and names the real file under
  // the root.
  EXPECT_EQ(coin->texturePath(), "sprites/coin.png");
  EXPECT_EQ(coin->size(), (Vector2{24, 16}));
  EXPECT_FALSE(coin->border().any());

  Sprite* panel = Resources::Load<Sprite>("sprites/panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->border(), (SpriteBorder{6, 4, 6, 8}));
  // A folder lists its sprites, not their settings records.
  EXPECT_EQ(Resources::LoadAll<Sprite>("sprites").size(), 2u);
  EXPECT_TRUE(AssetStore::Current().ValidateAll().empty());
}

TEST_F(SpriteTest, BrokenPicturesAndSettingsNameTheirFile) {
  Resources::SetRoot(kData / "broken");
  struct Case {
    const char* path;
    const char* where;
    const char* what;
  };
  const Case cases[] = {
      {"text", "broken/text.png", "not a PNG file"},
      {"badcrc", "broken/badcrc.png", "checksum"},
      {"wide", "broken/wide.sprite.json: /border", "wider than the picture"},
      {"threeborders", "broken/threeborders.sprite.json: /border", "four numbers"},
  };
  for (const Case& c : cases) {
    try {
      // The store itself throws, and the message must name the file. For a bad settings record it
      // must also give the place inside the JSON, here "/border".
      AssetStore::Current().Load(c.path);
      // Reached only if the load did not throw; without this line a broken file that loads would
      // pass unnoticed.
      ADD_FAILURE() << c.path << " loaded";
    } catch (const AssetError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.what), std::string::npos) << msg;
    }
  }
  // Through the ordinary call it is a logged error and a null, not a crash.
  LogCapture log;
  EXPECT_EQ(Resources::Load<Sprite>("text"), nullptr);
  EXPECT_TRUE(log.Contains("broken/text.png"));
}

TEST_F(SpriteTest, NativeSizeAndPreservedAspect) {
  Sprite coin("sprites/coin", "sprites/coin.png", 24, 16);
  Canvas* canvas = MakeCanvas();
  Image* img = ImageBox("Coin", canvas, {0, 0}, {300, 300});
  img->sprite = &coin;
  Rect r{0, 0, 300, 300};
  EXPECT_EQ(img->DrawRect(r), r);
  img->preserveAspect = true;
  // 24 x 16 fits 300 x 300 at the smaller of 300/24 = 12.5 and 300/16 = 18.75. That gives 300 x
  // 200, and the 100 units left over are split above and below, so y is 50.
  EXPECT_EQ(img->DrawRect(r), (Rect{0, 50, 300, 200}));
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->rect().width, 24.f);
  EXPECT_EQ(img->rectTransform()->rect().height, 16.f);
}

// Area and centroid of a triangle fan.
struct FanStats {
  // Signed: positive when the points run counter-clockwise with y up.
  float area = 0;
  Vector2 centroid;
};
// Splits the fan into triangles that share the first point, and weights each triangle's centroid
// by its signed area. Fewer than three points give zero area, and the division is then skipped.
FanStats Stats(const Image::FillShape& s) {
  FanStats f;
  for (int i = 1; i + 1 < s.count; ++i) {
    Vector2 a = s.points[0], b = s.points[i], c = s.points[i + 1];
    // Half the cross product of two edges. For (0, 0), (100, 0), (100, 100) it is 0.5 * (100 * 100
    // - 100 * 0) = 5000, half the square.
    float t = 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    f.area += t;
    f.centroid += (a + b + c) * (t / 3.f);
  }
  if (f.area != 0.f) f.centroid = f.centroid / f.area;
  return f;
}

TEST(ImageFillTest, FilledShapesCoverTheirShareFromTheirOrigin) {
  const Rect square{0, 0, 100, 100};
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;      // fraction of the square
    // Tells apart fills of equal area: a quarter clockwise and a quarter counter-clockwise from
    // the top differ only here.
    Vector2 centroid;
  };
  // Worked example, the eighth: 45 degrees clockwise from the top reaches the corner, giving the
  // triangle (50, 50), (50, 100), (100, 100). Its area is 1250, or 0.125 of 10000, and its
  // centroid is (200/3, 250/3), the same as (50 + 50/3, 50 + 100/3).
  const Case cases[] = {
      {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {15, 50}},
      {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {85, 50}},
      {"vertical from the top", FillMethod::Vertical, 1, true, 0.5f, 0.5f, {50, 75}},
      {"clock from the top, clockwise, a quarter", FillMethod::Radial360, 2, true, 0.25f, 0.25f, {75, 75}},
      {"clock from the top, counter-clockwise", FillMethod::Radial360, 2, false, 0.25f, 0.25f, {25, 75}},
      {"clock from the bottom, half", FillMethod::Radial360, 0, true, 0.5f, 0.5f, {25, 50}},
      {"clock, an eighth to the first corner", FillMethod::Radial360, 2, true, 0.125f, 0.125f, {50 + 50 / 3.f, 50 + 100 / 3.f}},
      {"clock, full", FillMethod::Radial360, 3, true, 1.f, 1.f, {50, 50}},
      {"quarter turn from the bottom-left, half", FillMethod::Radial90, 0, false, 0.5f, 0.5f, {200 / 3.f, 100 / 3.f}},
      {"half turn on the bottom edge, half", FillMethod::Radial180, 0, false, 0.5f, 0.5f, {75, 50}},
      {"half turn on the bottom edge, clockwise", FillMethod::Radial180, 0, true, 0.5f, 0.5f, {25, 50}},
  };
  for (const Case& c : cases) {
    Image::FillShape s = Image::ComputeFill(square, c.method, c.origin, c.amount, c.clockwise);
    FanStats f = Stats(s);
    // Comparing the signed area also fixes the winding: points in clockwise order would come out
    // negative, whichever way the fill itself turns.
    EXPECT_NEAR(f.area, c.area * 10000.f, 0.5f) << c.name;  // positive: counter-clockwise
    EXPECT_NEAR(f.centroid.x, c.centroid.x, 0.05f) << c.name;
    EXPECT_NEAR(f.centroid.y, c.centroid.y, 0.05f) << c.name;
    // Area and centroid could match by chance with a point outside, so each corner is checked too,
    // with a little room for rounding.
    for (int i = 0; i < s.count; ++i) {
      EXPECT_TRUE(s.points[i].x >= -1e-3f && s.points[i].x <= 100.001f && s.points[i].y >= -1e-3f &&
                  s.points[i].y <= 100.001f)
          << c.name << " point " << i << " leaves the rectangle";
    }
  }
  // Nothing to fill gives no points at all, rather than a flat shape. An amount above 1 fills the
  // whole square, even with an origin as high as 7.
  EXPECT_EQ(Image::ComputeFill(square, FillMethod::Radial360, 0, 0.f, true).count, 0);
  EXPECT_EQ(Image::ComputeFill(square, FillMethod::Radial360, 0, -1.f, true).count, 0);
  EXPECT_NEAR(Stats(Image::ComputeFill(square, FillMethod::Radial360, 7, 3.f, true)).area, 10000.f, 0.5f);
  EXPECT_EQ(Image::ComputeFill({0, 0, 0, 10}, FillMethod::Horizontal, 0, 1.f, true).count, 0);
}

}  // namespace
}  // namespace ih
