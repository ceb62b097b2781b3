// Draws a scene made of components through the real renderer and checks its pixels. Needs a display
// (xvfb-run in CI); without one the test is skipped.
#include <gtest/gtest.h>

#include "engine/render/testing/RenderScene.h"

#ifdef IH_HAS_WINDOW
#include "engine/platform/GLRenderer.h"
#include "engine/platform/Window.h"

namespace ih {
namespace {

constexpr int kWidth = 480, kHeight = 270;

class RenderPixelTest : public testing::RenderScene {
 protected:
  static void SetUpTestSuite() {
    WindowConfig wc;
    wc.width = kWidth;
    wc.height = kHeight;
    wc.hidden = true;
    wc.vsync = false;
    window_ = Window::Create(wc, skip_).release();
    if (!window_) return;
    RendererConfig rc;
    rc.msaaSamples = 0;
    renderer_ = GLRenderer::Create(*window_, rc, skip_).release();
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no OpenGL window: " << skip_;
    Vector2Int size = window_->DrawableSize();
    Device::SetScreenSize(size.x, size.y);
    render().SetPresenter([](const RenderFrame& f) { renderer_->Render(f); });
  }
  Bitmap Frame() {
    world.Tick(kStep);
    Bitmap img;
    EXPECT_TRUE(renderer_->ReadPixels(img));
    return img;
  }
  // How many pixels match, and their mean column.
  template <typename Pred>
  static int Count(const Bitmap& img, Pred pred, float* meanX = nullptr) {
    int n = 0;
    double sx = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = img.At(x, y);
        if (pred(p[0], p[1], p[2])) {
          ++n;
          sx += x;
        }
      }
    if (meanX) *meanX = n ? static_cast<float>(sx / n) : -1.f;
    return n;
  }
  static bool Red(int r, int g, int b) { return r > 90 && r > 2 * g && r > 2 * b; }
  static bool Blue(int r, int g, int b) { return b > 90 && b > 2 * r && b > 2 * g; }
  static bool Green(int r, int g, int b) { return g > 90 && g > 2 * r && g > 2 * b; }

  static inline Window* window_ = nullptr;
  static inline GLRenderer* renderer_ = nullptr;
  static inline std::string skip_;
};

TEST_F(RenderPixelTest, ComponentsLandWhereTheCameraPutsThemAndChangesShowNextFrame) {
  Camera* cam = MakeCamera({0, 1, -8});
  cam->backgroundColor = {0.2f, 0.2f, 0.2f, 1};
  MakeSun({40, 20, 0})->shadows = LightShadows::None;
  MeshRenderer* red = MakeMesh("Red", "Cube", MakeMaterial("Red", {0.9f, 0.1f, 0.1f, 1}), {-2.5f, 1, 0});
  MeshRenderer* blue = MakeMesh("Blue", "Sphere", MakeMaterial("Blue", {0.1f, 0.2f, 0.9f, 1}), {2.5f, 1, 0});
  blue->transform().set_localScale(Vector3::one() * 1.5f);

  Bitmap img = Frame();
  ASSERT_EQ(img.width, kWidth);
  float redX = 0, blueX = 0;
  ASSERT_GT(Count(img, Red, &redX), 300);
  ASSERT_GT(Count(img, Blue, &blueX), 300);
  // Left-handed: -x on the left, +x on the right, each near where the camera maths puts it.
  EXPECT_LT(redX, kWidth / 2);
  EXPECT_GT(blueX, kWidth / 2);
  EXPECT_NEAR(redX, cam->WorldToViewportPoint(red->transform().position()).x * kWidth, 6.f);
  EXPECT_NEAR(blueX, cam->WorldToViewportPoint(blue->transform().position()).x * kWidth, 6.f);

  // Recolouring one renderer's instance, hiding the other.
  red->material()->color = {0.1f, 0.8f, 0.1f, 1};
  blue->set_enabled(false);
  img = Frame();
  EXPECT_EQ(Count(img, Red), 0);
  EXPECT_EQ(Count(img, Blue), 0);
  EXPECT_GT(Count(img, Green), 300);

  // Emission only glows with its keyword: a black cube stays dark without it.
  Material* m = red->material();
  m->color = Color::black();
  m->emissionColor = {0.9f, 0.9f, 0.9f, 1};
  img = Frame();
  auto bright = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
  EXPECT_EQ(Count(img, bright), 0);
  m->EnableKeyword("_EMISSION");
  img = Frame();
  EXPECT_GT(Count(img, bright), 300);
}

}  // namespace
}  // namespace ih

#else

TEST(RenderPixelTest, ComponentsLandWhereTheCameraPutsThemAndChangesShowNextFrame) {
  GTEST_SKIP() << "built without the window front end";
}

#endif
