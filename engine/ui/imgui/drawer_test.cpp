// Draws UI models through the renderer and checks their pixels. Needs a display (xvfb-run in CI);
// without one every test here is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/GLRenderer.h"
#include "engine/platform/Window.h"
#include "engine/ui/ImGuiUiDrawer.h"
#include "engine/ui/testing/UiScene.h"

namespace ih {
namespace {

// Window, screen and canvas reference all use this size, so the canvas scale is 1 and one UI unit
// is one pixel.
constexpr int kWidth = 640, kHeight = 360;

// Channels from 0 to 255.
struct Rgb {
  int r, g, b;
};

// Shares one hidden window and renderer among all tests of the suite, while the canvas and drawer
// are new for each test. A test builds its UI, calls Draw for a picture and samples that with the
// helpers below.
class DrawerTest : public testing::UiScene {
 protected:
  // Runs once, before the first test. If the window or the renderer cannot be made, renderer_
  // stays null and skipReason_ holds the cause, which SetUp reports when it skips.
  static void SetUpTestSuite() {
    Log::SetConsole(false);
    WindowConfig wc;
    wc.width = kWidth;
    wc.height = kHeight;
    wc.hidden = true;
    wc.vsync = false;
    // release() hands ownership to the static pointer; TearDownTestSuite deletes it.
    window_ = Window::Create(wc, skipReason_).release();
    if (!window_) return;
    RendererConfig rc;
    rc.assetRoot = (std::filesystem::path(IH_SOURCE_DIR) / "engine/ui/testdata/good").string();
    // Without multisampling, edges are not blended by the frame buffer, which keeps the sampled
    // colours plain.
    rc.msaaSamples = 0;
    renderer_ = GLRenderer::Create(*window_, rc, skipReason_).release();
  }
  static void TearDownTestSuite() {
    // The renderer was created on the window, so it goes first. After a failed set-up the pointers
    // are null, and deleting null does nothing.
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    // Skipping here returns from SetUp, and GoogleTest then does not run the test body.
    if (!renderer_) GTEST_SKIP() << "no OpenGL window: " << skipReason_;
    Screen::SetResolution(kWidth, kHeight, false);
    canvas = MakeCanvas();
    canvas->referenceResolution = {kWidth, kHeight};
    // Lets the new resolution and reference reach the layout before a test places its boxes.
    Frame();
  }

  // Renders a frame with no scene content on black, so anything bright comes from the UI, and
  // reads it back. The check is EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  Bitmap Draw() {
    RenderFrame f;
    f.clearColor = {0, 0, 0, 1};
    f.shadows = ShadowQuality::Off;
    renderer_->Render(f, [this](UiFrame& ui) { drawer.Draw(ui); });
    Bitmap img;
    EXPECT_TRUE(renderer_->ReadPixels(img));
    return img;
  }
  // UI coordinates: y up from the bottom.
  static Rgb At(const Bitmap& img, int x, int y) {
    // Bitmap rows run from the top down, so y is flipped: in a picture 360 high, y 80 is row 279.
    // Coordinates outside are clamped to the nearest edge pixel.
    const uint8_t* p = img.At(std::clamp(x, 0, img.width - 1), std::clamp(img.height - 1 - y, 0, img.height - 1));
    return {p[0], p[1], p[2]};
  }
  // Counts the pixels whose green is above half. The right and top edges of the rectangle are
  // excluded.
  static int Bright(const Bitmap& img, Rect r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        if (At(img, x, y).g > 128) ++n;
    return n;
  }

  // Bounds of the bright pixels inside `r`.
  static Rect InkBounds(const Bitmap& img, Rect r) {
    // Start values that any found pixel replaces; x1 still at -1 afterwards means nothing was
    // bright, and the result is an empty rectangle.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        if (At(img, x, y).g > 128) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) return {};
    // Both ends are bright pixels, hence the + 1: columns 10 to 12 are 3 wide.
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)};
  }

  static inline Window* window_ = nullptr;
  static inline GLRenderer* renderer_ = nullptr;
  static inline std::string skipReason_;
  Canvas* canvas = nullptr;
  ImGuiUiDrawer drawer;
};

TEST_F(DrawerTest, ImagesLandWhereTheLayoutPutsThemWithTheirColour) {
  Image* red = ImageBox("Red", canvas, {-220, -100}, {100, 80});  // lower left
  red->color = Color::red();
  Image* faded = ImageBox("Faded", canvas, {220, 100}, {100, 80});  // upper right
  faded->color = Color::blue();
  faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.f;
  Bitmap img = Draw();
  // Box centres in pixels: 320 - 220 = 100 and 180 - 100 = 80 for red, (540, 280) for the faded
  // one. The point (320, 180) lies between them and shows the background.
  Rgb in = At(img, 100, 80), out = At(img, 320, 180);
  EXPECT_GT(in.r, 200);
  EXPECT_LT(in.g, 40);
  EXPECT_LT(out.r + out.g + out.b, 30);
  EXPECT_LT(At(img, 540, 280).b, 30);  // the faded one is not drawn
}

TEST_F(DrawerTest, SpritesFillsAndTextsDraw) {
  Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "engine/ui/testdata/good");
  Image* coin = ImageBox("Coin", canvas, {-200, 0}, {96, 64});
  coin->sprite = Resources::Load<Sprite>("sprites/coin");
  Image* clock = ImageBox("Clock", canvas, {0, 0}, {100, 100});
  clock->color = Color::green();
  clock->type = ImageType::Filled;
  clock->fillMethod = FillMethod::Radial360;
  clock->fillOrigin = 2;  // from the top, clockwise: the right half at one half
  clock->fillAmount = 0.5f;
  RectTransform* box = Box("Label", canvas, {200, 0}, {160, 60});
  Text* label = box->gameObject().AddComponent<Text>();
  label->set_text("HELLO");
  label->fontSize = 40;
  label->color = Color::white();
  label->alignment = TextAnchor::MiddleCenter;

  Bitmap img = Draw();
  Rgb gold = At(img, 120, 180);  // the coin's colour is (255, 200, 0)
  EXPECT_GT(gold.r, 200);
  EXPECT_GT(gold.g, 150);
  EXPECT_LT(gold.b, 60);
  // The clock is centred at x 320, so 340 and 300 lie 20 pixels to either side of the line where
  // the half fill ends.
  EXPECT_GT(At(img, 340, 180).g, 200);  // right of the clock's centre
  EXPECT_LT(At(img, 300, 180).g, 40);   // left of it
  int inLabel = Bright(img, {440, 150, 160, 60});
  EXPECT_GT(inLabel, 100);
  // Centred both ways in its box.
  Rect ink = InkBounds(img, {440, 150, 160, 60});
  EXPECT_NEAR(ink.x + ink.width * 0.5f, 520.f, 3.f);
  // Looser than the horizontal check: the ink of capitals need not sit in the exact middle of the
  // line of text.
  EXPECT_NEAR(ink.y + ink.height * 0.5f, 180.f, 6.f);
  // Saves the picture for a look by eye when the variable is set; the test's result does not
  // depend on it.
  if (const char* out = std::getenv("IH_UI_DRAWER_PNG")) {
    std::string error;
    WritePng(out, img, error);
  }
  EXPECT_EQ(Bright(img, {440, 230, 160, 40}), 0);  // nothing above the box
}

}  // namespace
}  // namespace ih
