// Renders real frames and checks facts about their pixels. Needs a display (run under xvfb-run in CI);
// without one every test here is skipped.
#include "engine/platform/GLRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/platform/testing/DemoScene.h"
#include "engine/render/Mesh.h"

// Counts C++ allocations while a test asks for it.
namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<int> g_allocations{0};
}  // namespace
// The replacements pair malloc with free; GCC cannot see that they belong together once inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace ih {
namespace {

constexpr int kWidth = 640, kHeight = 360;

struct Rgb {
  int r, g, b;
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class GLRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Log::SetConsole(false);
    WindowConfig wc;
    wc.width = kWidth;
    wc.height = kHeight;
    wc.hidden = true;
    wc.vsync = false;
    window_ = Window::Create(wc, skipReason_).release();
    if (!window_) return;
    renderer_ = GLRenderer::Create(*window_, RendererConfig{}, skipReason_).release();
    if (!renderer_) return;
    demo::RegisterTextures(*renderer_);
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no OpenGL window: " << skipReason_;
    log_ = std::make_unique<LogCapture>();
  }
  void TearDown() override {
    if (log_) {
      EXPECT_FALSE(log_->Contains("OpenGL error"));
    }
  }

  // A camera 5 units in front of the origin looking along +z, flat light from behind it, nothing else.
  static RenderFrame Plain() {
    RenderFrame f;
    f.camera.position = {0, 0, -5};
    f.camera.rotation = Quaternion::identity();
    f.clearColor = {0.2f, 0.2f, 0.2f, 1};
    f.light.direction = Vector3(0.2f, -0.3f, 1.f).normalized();
    f.light.color = Color::white();
    f.shadows = ShadowQuality::Off;
    return f;
  }

  static Bitmap Render(const RenderFrame& f, const GLRenderer::UiCallback& ui = {}) {
    renderer_->Render(f, ui);
    Bitmap img;
    EXPECT_TRUE(renderer_->ReadPixels(img));
    return img;
  }

  static Rgb At(const Bitmap& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = img.At(x, y);
    return {p[0], p[1], p[2]};
  }
  // Pixel (top-down) where a world point lands.
  static Vector2Int PixelOf(const RenderFrame& f, Vector3 world, const Bitmap& img) {
    Vector3 v = CameraMath::WorldToViewportPoint(f.camera, static_cast<float>(img.width) / img.height, world);
    return {static_cast<int>(v.x * img.width), static_cast<int>((1.f - v.y) * img.height)};
  }
  static Rgb AtWorld(const RenderFrame& f, Vector3 world, const Bitmap& img) {
    Vector2Int p = PixelOf(f, world, img);
    return At(img, p.x, p.y);
  }
  // Centre of the pixels matching `pred`, and how many there were.
  static Vector2 Centroid(const Bitmap& img, const std::function<bool(Rgb)>& pred, int* count = nullptr) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (pred(At(img, x, y))) {
          sx += x;
          sy += y;
          ++n;
        }
    if (count) *count = n;
    return n ? Vector2(static_cast<float>(sx / n), static_cast<float>(sy / n)) : Vector2(-1, -1);
  }
  static bool Reddish(Rgb c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; }
  static bool Bluish(Rgb c) { return c.b > 90 && c.b > 2 * c.r && c.b > 2 * c.g; }

  static MeshDraw Cube(Vector3 at, Color color, Vector3 scale = Vector3::one()) {
    MeshDraw d;
    d.mesh = Primitives::Get(PrimitiveType::Cube).get();
    d.world = Matrix4x4::TRS(at, Quaternion::identity(), scale);
    d.color = color;
    return d;
  }

  std::unique_ptr<LogCapture> log_;
  static inline Window* window_ = nullptr;
  static inline GLRenderer* renderer_ = nullptr;
  static inline std::string skipReason_;
};

TEST_F(GLRendererTest, DemoSceneLandsWhereTheCameraSaysAndTheUiOnTop) {
  RenderFrame f;
  demo::BuildFrame(f);
  Bitmap img = Render(f, demo::DrawUi);
  ASSERT_EQ(img.width, kWidth);
  ASSERT_EQ(img.height, kHeight);

  // Left-handed: the red cube at x = -3 is on the left, the blue sphere at x = +3 on the right, each
  // within a few pixels of where the camera maths puts it.
  int reds = 0, blues = 0;
  Vector2 red = Centroid(img, Reddish, &reds), blue = Centroid(img, Bluish, &blues);
  ASSERT_GT(reds, 200);
  ASSERT_GT(blues, 200);
  EXPECT_LT(red.x, kWidth / 2);
  EXPECT_GT(blue.x, kWidth / 2);
  Vector2Int redAt = PixelOf(f, demo::kRedCube, img), blueAt = PixelOf(f, demo::kBlueSphere, img);
  EXPECT_NEAR(red.x, redAt.x, 12);
  EXPECT_NEAR(red.y, redAt.y, 12);
  EXPECT_NEAR(blue.x, blueAt.x, 12);
  EXPECT_NEAR(blue.y, blueAt.y, 12);
  // The floating cube is above the sphere on the ground.
  EXPECT_LT(red.y, blue.y);

  // The button is drawn exactly in its colour where the UI put it (UI y counts from the bottom).
  const Rect& b = demo::kButtonRect;
  Rgb button = At(img, static_cast<int>(b.x + 8), kHeight - static_cast<int>(b.y + 8));
  EXPECT_NEAR(button.r, std::lround(demo::kButtonColor.r * 255), 2);
  EXPECT_NEAR(button.g, std::lround(demo::kButtonColor.g * 255), 2);
  EXPECT_NEAR(button.b, std::lround(demo::kButtonColor.b * 255), 2);
  // Its label is white text in the middle.
  int white = 0;
  for (int y = kHeight - static_cast<int>(b.y + b.height); y < kHeight - static_cast<int>(b.y); ++y)
    for (int x = static_cast<int>(b.x); x < static_cast<int>(b.x + b.width); ++x) {
      Rgb c = At(img, x, y);
      white += c.r > 230 && c.g > 230 && c.b > 230;
    }
  EXPECT_GT(white, 40);

  // A screenshot holds the same picture.
  std::string path = ::testing::TempDir() + "/ih_demo_screenshot.png", error;
  ASSERT_TRUE(renderer_->SaveScreenshot(path, error)) << error;
  Bitmap file;
  ASSERT_TRUE(LoadPng(path, file, error)) << error;
  EXPECT_EQ(file.rgba, img.rgba);
}

TEST_F(GLRendererTest, ShadowsFallAwayFromTheLightWithoutDarkeningLitGround) {
  RenderFrame f;
  demo::BuildFrame(f);
  f.post = PostProcessSettings();  // no bloom haze or vignette in the comparison
  f.billboards.clear();
  f.ribbons.clear();
  // Where the light ray through the floating cube's centre meets the ground.
  Vector3 d = f.light.direction.normalized();
  Vector3 shadowPoint = demo::kRedCube + d * (demo::kRedCube.y / -d.y);
  // Surfaces that cast and receive are where acne shows: the ground (made a caster here) and the lit
  // side of the sphere.
  f.meshes[0].castShadows = true;
  const Vector3 litPoints[] = {{-7.f, 0.f, -3.f}, {5.f, 0.f, -2.f},
                               demo::kBlueSphere - d * 0.7f + Vector3(0.f, 0.f, -0.05f)};

  f.shadows = ShadowQuality::Off;
  Bitmap off = Render(f);
  for (ShadowQuality q : {ShadowQuality::Hard, ShadowQuality::Soft}) {
    SCOPED_TRACE(q == ShadowQuality::Hard ? "hard" : "soft");
    f.shadows = q;
    Bitmap on = Render(f);
    EXPECT_LT(AtWorld(f, shadowPoint, on).luma(), AtWorld(f, shadowPoint, off).luma() * 3 / 4);
    // Acne or a misplaced map would darken lit surfaces too.
    for (Vector3 litPoint : litPoints) {
      Vector2Int lit = PixelOf(f, litPoint, on);
      int worst = 0;
      for (int y = -4; y <= 4; ++y)
        for (int x = -4; x <= 4; ++x)
          worst = std::max(worst, std::abs(At(on, lit.x + x, lit.y + y).luma() - At(off, lit.x + x, lit.y + y).luma()));
      EXPECT_LE(worst, 2) << "around " << litPoint;
    }
  }
}

TEST_F(GLRendererTest, OffScreenMeshesAreCulledUnlessTheyShadowTheView) {
  RenderFrame f = Plain();
  f.camera.position = {0, 10, 0};
  f.camera.rotation = Quaternion::Euler(90, 0, 0);  // straight down
  f.light.direction = Vector3(1, -1, 0).normalized();
  f.shadows = ShadowQuality::Hard;
  f.shadowFocus = Vector3::zero();
  MeshDraw ground;
  ground.mesh = Primitives::Get(PrimitiveType::Plane).get();
  ground.world = Matrix4x4::TRS({0, 0, 0}, Quaternion::identity(), {4, 1, 4});
  ground.castShadows = false;
  f.meshes.push_back(ground);
  // A tower left of the view whose shadow runs right across its centre.
  f.meshes.push_back(Cube({-12, 10, 0}, Color::white(), {1, 20, 1}));
  for (int i = 0; i < 50; ++i) f.meshes.push_back(Cube({i * 2.f, 1, 100}, Color::white()));

  Bitmap withShadow = Render(f);
  EXPECT_EQ(renderer_->stats().culled, 50);
  EXPECT_EQ(renderer_->stats().meshInstances, 1);
  EXPECT_EQ(renderer_->stats().shadowCasters, 1);
  f.shadows = ShadowQuality::Off;
  Bitmap without = Render(f);
  EXPECT_LT(At(withShadow, kWidth / 2, kHeight / 2).luma(), At(without, kWidth / 2, kHeight / 2).luma() * 3 / 4);
}

TEST_F(GLRendererTest, MeshesAreUploadedOnceAndDrawnInBatches) {
  Mesh custom = Primitives::Cube();
  RenderFrame f = Plain();
  for (int i = 0; i < 300; ++i) {
    MeshDraw d = Cube({(i % 20) * 0.3f - 3.f, (i / 20) * 0.3f - 2.f, 4.f}, {0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.2f, 0.2f});
    if (i % 3 == 0) d.mesh = &custom;
    if (i % 5 == 0) d.mesh = Primitives::Get(PrimitiveType::Sphere).get();
    f.meshes.push_back(d);
  }
  renderer_->Render(f);
  const RenderStats first = renderer_->stats();
  EXPECT_EQ(first.meshInstances, 300);
  renderer_->Render(f);
  EXPECT_EQ(renderer_->stats().meshUploads, 0);
  // Three meshes, one batch each, plus the composite: the count does not grow with the instances.
  EXPECT_LE(renderer_->stats().drawCalls, 5);

  custom.vertices[0].x -= 0.1f;
  custom.MarkModified();
  renderer_->Render(f);
  EXPECT_EQ(renderer_->stats().meshUploads, 1);
  renderer_->ReleaseMesh(&custom);
}

TEST_F(GLRendererTest, SmallRoundThingsDrawTheirCoarserStandIns) {
  const Mesh& sphere = *Primitives::Get(PrimitiveType::Sphere);
  ASSERT_TRUE(sphere.coarser && sphere.coarser->coarser);
  struct Case {
    float distance;
    const Mesh* expected;
  };
  const Case cases[] = {{5.f, &sphere}, {20.f, sphere.coarser.get()}, {200.f, sphere.coarser->coarser.get()}};
  for (const Case& c : cases) {
    RenderFrame f = Plain();
    MeshDraw d;
    d.mesh = &sphere;
    d.world = Matrix4x4::TRS({0, 0, c.distance - 5.f}, Quaternion::identity(), Vector3::one());
    f.meshes.push_back(d);
    renderer_->Render(f);
    EXPECT_EQ(renderer_->stats().triangles, static_cast<int64_t>(c.expected->triangleCount())) << c.distance;
  }
}

TEST_F(GLRendererTest, ASteadySceneAllocatesNothingPerFrame) {
  RenderFrame f;
  demo::BuildFrame(f);
  auto ui = [](UiFrame& u) {
    u.FilledRect({10, 10, 50, 20}, Color::white());
    u.Text({10, 100}, "a label long enough to leave the small-string buffer", 24.f, Color::white());
  };
  // The first frames allocate buffers, and the software driver keeps compiling shader variants for a
  // couple more.
  for (int i = 0; i < 4; ++i) renderer_->Render(f, ui);
  g_allocations = 0;
  g_countAllocations = true;
  for (int i = 0; i < 3; ++i) renderer_->Render(f, ui);
  g_countAllocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

TEST_F(GLRendererTest, BadDrawsAreSkippedWithOneReport) {
  Mesh broken;
  broken.name = "broken";
  broken.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  broken.triangles = {0, 1, 5};
  RenderFrame f = Plain();
  MeshDraw bad = Cube({0, 0, 0}, Color::white());
  bad.mesh = &broken;
  f.meshes.push_back(bad);
  f.meshes.push_back(MeshDraw{});  // no mesh at all
  MeshDraw wrongTexture = Cube({0, 0, 0}, {1, 0, 0, 1});
  wrongTexture.texture = 42;
  f.meshes.push_back(wrongTexture);
  f.textures = {"no/such/texture"};
  MeshDraw missingTexture = Cube({1.5f, 0, 0}, {0, 0, 1, 1});
  missingTexture.texture = 0;
  f.meshes.push_back(missingTexture);
  f.ribbonPoints.resize(3);
  f.ribbons.push_back({1, 5, -1, false});
  f.ribbons.push_back({7, 2, -1, false});

  LogCapture log;
  Bitmap img = Render(f);
  Render(f);
  EXPECT_EQ(log.Count("mesh 'broken' cannot be drawn: triangle index 5 at 2 is out of range (3 vertices)"), 1);
  int textureWarnings = 0;
  for (const LogEntry& e : log.entries()) textureWarnings += e.message.find("no/such/texture") != std::string::npos;
  EXPECT_EQ(textureWarnings, 1);
  // The good cube is still drawn, untextured, and the missing texture draws as white.
  EXPECT_TRUE(Reddish(AtWorld(f, {0, 0, -0.5f}, img)));
  EXPECT_TRUE(Bluish(AtWorld(f, {1.5f, 0, -0.5f}, img)));
}

TEST_F(GLRendererTest, MirroredMeshesAreNotTurnedInsideOut) {
  RenderFrame f = Plain();
  f.meshes.push_back(Cube({-1, 0, 0}, {1, 0, 0, 1}));
  f.meshes.push_back(Cube({1, 0, 0}, {1, 0, 0, 1}, {-1, 1, 1}));
  Bitmap img = Render(f);
  // With the winding flipped by the negative scale the front face would be culled and the inside seen.
  Rgb normal = AtWorld(f, {-1, 0, -0.5f}, img), mirrored = AtWorld(f, {1, 0, -0.5f}, img);
  EXPECT_TRUE(Reddish(mirrored));
  EXPECT_NEAR(mirrored.r, normal.r, 3);
}

TEST_F(GLRendererTest, TexturesAndUiImagesAreUpright) {
  // Top half red, bottom half blue.
  Bitmap tex;
  tex.width = tex.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tex.rgba.insert(tex.rgba.end(), {uint8_t(y < 4 ? 255 : 0), 0, uint8_t(y < 4 ? 0 : 255), 255});
  renderer_->textures().Create("test/updown", tex);

  RenderFrame f = Plain();
  f.ambientColor = Color::white();
  f.light.intensity = 0.f;
  MeshDraw quad;
  quad.mesh = Primitives::Get(PrimitiveType::Quad).get();
  quad.world = Matrix4x4::TRS({-1.2f, 0, 0}, Quaternion::identity(), {2, 2, 1});
  quad.texture = f.TextureIndex("test/updown");
  f.meshes.push_back(quad);
  Bitmap img = Render(f, [](UiFrame& ui) {
    ui.Image(ui.Texture("test/updown"), {400, 100, 100, 100}, {0, 0, 1, 1}, Color::white());
  });
  EXPECT_TRUE(Reddish(AtWorld(f, {-1.2f, 0.5f, 0}, img)));
  EXPECT_TRUE(Bluish(AtWorld(f, {-1.2f, -0.5f, 0}, img)));
  EXPECT_TRUE(Reddish(At(img, 450, kHeight - 175)));
  EXPECT_TRUE(Bluish(At(img, 450, kHeight - 125)));
  renderer_->textures().Release("test/updown");
}

TEST_F(GLRendererTest, BlendedThingsMixWithWhatIsBehind) {
  RenderFrame f = Plain();
  f.clearColor = Color::black();
  f.ambientColor = Color::white();
  f.light.intensity = 0.f;
  MeshDraw glass = Cube({-1.5f, 0, 0}, {1, 1, 1, 0.5f});
  f.meshes.push_back(glass);
  RenderBillboard spark;
  spark.position = {1.5f, 0, 0};
  spark.size = 1.f;
  spark.color = {0, 1, 0, 1};
  spark.additive = true;
  f.billboards.push_back(spark);
  RenderBillboard behind = spark;
  behind.position = {0, 0, -10};  // behind the camera
  f.billboards.push_back(behind);
  Bitmap img = Render(f);

  Rgb half = AtWorld(f, {-1.5f, 0, -0.5f}, img);
  EXPECT_GT(half.r, 100);
  EXPECT_LT(half.r, 240);
  Rgb dot = AtWorld(f, spark.position, img);
  EXPECT_GT(dot.g, 200);
  EXPECT_LT(dot.r, 30);
  // The soft dot fades out before its square's corner.
  Rgb corner = AtWorld(f, spark.position + Vector3(0.48f, 0.48f, 0), img);
  EXPECT_LT(corner.g, 40);
}

TEST_F(GLRendererTest, BloomGlowsAroundEmissionAndVignetteDarkensCorners) {
  RenderFrame f = Plain();
  f.clearColor = {0.3f, 0.3f, 0.3f, 1};
  MeshDraw hot = Cube({0, 0, 0}, Color::black(), {0.6f, 0.6f, 0.6f});
  hot.emission = {4, 4, 4, 1};
  f.meshes.push_back(hot);
  Bitmap plain = Render(f);
  f.post.bloom = true;
  f.post.bloomThreshold = 1.f;
  Bitmap bloom = Render(f);
  Vector3 beside{0.6f, 0, 0};
  EXPECT_GT(AtWorld(f, beside, bloom).luma(), AtWorld(f, beside, plain).luma() + 10);
  EXPECT_NEAR(At(bloom, 2, 2).luma(), At(plain, 2, 2).luma(), 3) << "the glow stays near the source";

  f.post.bloom = false;
  f.post.vignetteIntensity = 0.5f;
  Bitmap vignette = Render(f);
  EXPECT_LT(At(vignette, 2, 2).luma(), At(plain, 2, 2).luma() - 20);
  EXPECT_NEAR(At(vignette, kWidth / 2 - 60, kHeight / 2).luma(), At(plain, kWidth / 2 - 60, kHeight / 2).luma(), 3);
}

TEST_F(GLRendererTest, ClearColourComesOutAsGiven) {
  RenderFrame f = Plain();
  f.clearColor = {0.8f, 0.4f, 0.1f, 1};
  Bitmap img = Render(f);
  Rgb c = At(img, kWidth / 2, kHeight / 2);
  EXPECT_NEAR(c.r, 204, 1);
  EXPECT_NEAR(c.g, 102, 1);
  EXPECT_NEAR(c.b, 26, 1);
}


// The sky goes from the horizon colour at eye level to the top colour overhead and the ground colour
// below, and haze pulls a far surface towards the fog colour while a near one keeps its own.
TEST_F(GLRendererTest, TheSkyGradesFromHorizonToTopAndHazeVeilsFarSurfaces) {
  RenderFrame f = Plain();
  f.camera.fieldOfView = 90.f;
  f.sky.enabled = true;
  f.sky.top = {0.f, 0.f, 1.f, 1.f};
  f.sky.horizon = {1.f, 1.f, 1.f, 1.f};
  f.sky.ground = {1.f, 0.f, 0.f, 1.f};
  Bitmap sky = Render(f);
  Rgb top = At(sky, kWidth / 2, 1), middle = At(sky, kWidth / 2, kHeight / 2), bottom = At(sky, kWidth / 2, kHeight - 2);
  EXPECT_GT(middle.r, 235);
  EXPECT_GT(middle.g, 235) << "eye level is the horizon colour";
  EXPECT_GT(top.b, top.r + 60) << "looking up is bluer";
  EXPECT_GT(bottom.r, bottom.g + 60) << "looking down is redder";

  f.sky.fogColor = {1.f, 1.f, 1.f, 1.f};
  f.meshes = {Cube({-1.5f, 0, 0}, {0.f, 0.f, 0.f, 1.f}), Cube({40.f, 0, 80.f}, {0.f, 0.f, 0.f, 1.f}, {10, 10, 1})};
  const Vector3 nearFace{-1.5f, 0, -0.5f}, farFace{40.f, 0, 79.5f};
  Bitmap clear = Render(f);
  f.sky.fogDensity = 0.02f;
  Bitmap fog = Render(f);
  EXPECT_LT(AtWorld(f, farFace, clear).luma(), 60);
  EXPECT_GT(AtWorld(f, farFace, fog).luma(), 200) << "ninety units away the cube is nearly fog";
  EXPECT_LT(AtWorld(f, nearFace, fog).luma(), AtWorld(f, nearFace, clear).luma() + 100)
      << "five units away it is only lightly veiled";
}

}  // namespace
}  // namespace ih
