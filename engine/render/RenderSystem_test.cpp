/*
 * Checks the frames built from small scenes: which objects draw and with what material values,
 * what is used when camera, light or mesh is missing, and which volume and environment win. Most
 * tests call BuildFrame directly and fill one RenderFrame several times, so they also catch values
 * left over from an earlier build. The last two go through the world's ticks and a presenter
 * instead, to check when OnRender builds at all and that a settled scene does so without heap
 * allocations.
 */
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include "engine/render/Environment.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcess.h"
#include "engine/render/TrailRenderer.h"
#include "engine/testing/AllocCounter.h"
#include "engine/render/testing/RenderScene.h"

namespace ih {
namespace {

class RenderSystemTest : public testing::RenderScene {
 protected:
  // Three cubes in a row in front of a camera, the middle one glowing, plus things that must not draw.
  void BuildRow() {
    cam = MakeCamera({0, 2, -10}, Quaternion::Euler(10, 0, 0));
    cam->fieldOfView = 45.f;
    cam->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
    sun = MakeSun();
    sun->color = {1, 0.9f, 0.8f, 1};
    sun->intensity = 1.2f;
    red = MakeMaterial("Red", {1, 0, 0, 1});
    glow = LoadMaterial("materials/Glow", R"({"type":"Material","color":[0,1,0,1],"emissionColor":[3,2,0,1],
                                              "keywords":["_EMISSION"],"mainTexture":"textures/stripes",
                                              "mainTextureScale":[2,3]})");
    // Has an emission colour but no _EMISSION keyword, so it must not glow until a test turns the
    // keyword on.
    dim = LoadMaterial("materials/Dim", R"({"type":"Material","color":[0,0,1,1],"emissionColor":[5,5,5,1]})");
    left = MakeMesh("Left", "Cube", red, {-2, 0, 0});
    middle = MakeMesh("Middle", "Sphere", glow, {0, 0, 0});
    right = MakeMesh("Right", "Cube", dim, {2, 0, 0});
    MeshRenderer* off = MakeMesh("Off", "Cube", red, {0, 3, 0});
    // Two separate ways to be left out: here the component is disabled, below the whole object is
    // inactive.
    off->set_enabled(false);
    MeshRenderer* hidden = MakeMesh("Hidden", "Cube", red, {0, -3, 0});
    hidden->gameObject().SetActive(false);
    MakeMesh("NoMeshFilter", "", red);
  }
  // Finds a draw by where its matrix puts the local origin, so it does not depend on the order of
  // draws. The pointer goes into f.meshes and is good only until that frame is built again.
  const MeshDraw* DrawAt(const RenderFrame& f, Vector3 at) {
    for (const MeshDraw& d : f.meshes)
      if (Vector3::Distance(d.world.MultiplyPoint({0, 0, 0}), at) < 1e-4f) return &d;
    return nullptr;
  }

  Camera* cam = nullptr;
  Light* sun = nullptr;
  Material *red = nullptr, *glow = nullptr, *dim = nullptr;
  MeshRenderer *left = nullptr, *middle = nullptr, *right = nullptr;
};

TEST_F(RenderSystemTest, FrameHoldsCameraLightAndEveryEnabledActiveRenderer) {
  LogCapture log;
  BuildRow();
  RenderFrame f;
  render().BuildFrame(f);

  EXPECT_EQ(f.camera.position, Vector3(0, 2, -10));
  EXPECT_FLOAT_EQ(f.camera.fieldOfView, 45.f);
  EXPECT_EQ(f.clearColor, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_NEAR(Vector3::Distance(f.light.direction, sun->transform().forward()), 0.f, 1e-5f);
  EXPECT_FLOAT_EQ(f.light.intensity, 1.2f);
  EXPECT_EQ(f.light.color, Color(1, 0.9f, 0.8f, 1));

  ASSERT_EQ(f.meshes.size(), 3u) << "disabled, inactive and mesh-less renderers draw nothing";
  const MeshDraw* l = DrawAt(f, {-2, 0, 0});
  const MeshDraw* m = DrawAt(f, {0, 0, 0});
  const MeshDraw* r = DrawAt(f, {2, 0, 0});
  ASSERT_TRUE(l && m && r);
  EXPECT_EQ(l->mesh, Primitives::Get(PrimitiveType::Cube).get());
  EXPECT_EQ(m->mesh, Primitives::Get(PrimitiveType::Sphere).get());
  EXPECT_EQ(l->color, Color(1, 0, 0, 1));
  EXPECT_EQ(l->emission, Color::black());
  EXPECT_EQ(m->color, Color(0, 1, 0, 1));
  EXPECT_EQ(m->emission, Color(3, 2, 0, 1)) << "emission drawn where _EMISSION is on";
  EXPECT_EQ(r->emission, Color::black()) << "and only there";
  // A draw's texture is an index into the frame's texture list, with -1 for none, so it is checked
  // before it is used as an index.
  ASSERT_GE(m->texture, 0);
  EXPECT_EQ(f.textures[static_cast<size_t>(m->texture)], "textures/stripes");
  EXPECT_EQ(m->textureScale, Vector2(2, 3));
  EXPECT_EQ(l->texture, -1);

  // Instances are what gets drawn once they exist; the shared material keeps drawing elsewhere.
  left->material()->color = Color::white();
  // Works on the instance made from Dim: its emission colour of 5, 5, 5 was there all along and
  // shows once the keyword is on.
  right->material()->EnableKeyword("_EMISSION");
  left->castShadows = false;
  render().BuildFrame(f);
  EXPECT_EQ(DrawAt(f, {-2, 0, 0})->color, Color::white());
  EXPECT_FALSE(DrawAt(f, {-2, 0, 0})->castShadows);
  EXPECT_EQ(DrawAt(f, {2, 0, 0})->emission, Color(5, 5, 5, 1));
  EXPECT_EQ(red->color, Color(1, 0, 0, 1));
  EXPECT_EQ(f.textures.size(), 1u) << "the texture list stays as it was";

  // Unlit materials draw flat: no lit colour, their colour as emission.
  middle->sharedMaterials = {MakeMaterial("Flat", {0.2f, 0.4f, 0.6f, 0.5f}, "Unlit")};
  render().BuildFrame(f);
  // Only the alpha of 0.5 stays in the colour; the emission takes the red, green and blue and has
  // alpha 1.
  EXPECT_EQ(DrawAt(f, {0, 0, 0})->color, Color(0, 0, 0, 0.5f));
  EXPECT_EQ(DrawAt(f, {0, 0, 0})->emission, Color(0.2f, 0.4f, 0.6f, 1));

  // Moving, disabling and destroying are seen by the next frame.
  left->transform().set_position({-5, 0, 0});
  right->set_enabled(false);
  DestroyImmediate(&middle->gameObject());
  render().BuildFrame(f);
  // Of the three cubes and spheres in the row only the left one remains, at its new place.
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_NE(DrawAt(f, {-5, 0, 0}), nullptr);
  EXPECT_FALSE(log.Contains("mesh ''")) << "an empty mesh name is not an error";
}

TEST_F(RenderSystemTest, WithoutCameraOrLightTheFrameFallsBackQuietly) {
  MakeMesh("Lonely", "Cube", nullptr);
  Camera* untagged = MakeCamera({1, 2, 3}, Quaternion::identity(), "Untagged");
  RenderFrame f;
  render().BuildFrame(f);
  EXPECT_EQ(f.camera.position, Vector3(1, 2, 3)) << "any camera when none is tagged main";
  EXPECT_FLOAT_EQ(f.light.intensity, 0.f);
  EXPECT_EQ(f.shadows, ShadowQuality::Off);
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].color, Color::white());
  // With the last camera gone the reused frame must return to the default camera rather than keep
  // position 1, 2, 3.
  DestroyImmediate(&untagged->gameObject());
  render().BuildFrame(f);
  EXPECT_EQ(f.camera.position, RenderCamera().position);
}

TEST_F(RenderSystemTest, BadMeshNamesAreReportedOnceAndDrawNothing) {
  LogCapture log;
  MakeMesh("Broken", "meshes/does-not-exist", nullptr);
  RenderFrame f;
  render().BuildFrame(f);
  // The second build meets the same bad name again; the single log entry expected below shows that
  // the filter remembers having reported it.
  render().BuildFrame(f);
  EXPECT_TRUE(f.meshes.empty());
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.Contains("MeshFilter on 'Broken': mesh 'meshes/does-not-exist'"));
}

TEST_F(RenderSystemTest, TheHighestPriorityVolumeGivesBloomAndVignette) {
  auto* profile = dynamic_cast<PostProcessProfile*>(AssetStore::Current().LoadFromText(
      "post/Level", R"({"type":"PostProcessProfile","settings":[
          {"type":"Bloom","intensity":2,"threshold":0.8},
          {"type":"Vignette","color":[0.5,0,0,1],"intensity":0.4,"smoothness":0.3}]})",
      "Level.json"));
  auto* low = dynamic_cast<PostProcessProfile*>(AssetStore::Current().LoadFromText(
      "post/Low", R"({"type":"PostProcessProfile","settings":[{"type":"Vignette","intensity":1}]})", "Low.json"));
  auto makeVolume = [&](PostProcessProfile* p, float priority) {
    auto* go = new GameObject("Volume");
    // The object is inactive while the volume is added and filled in, so the volume is enabled
    // with its profile and priority already in place.
    go->SetActive(false);
    auto* v = go->AddComponent<PostProcessVolume>();
    v->profile = p;
    v->priority = priority;
    go->SetActive(true);
    return v;
  };
  // The weaker volume comes first, so a pick by registration order alone would fail the checks
  // below.
  makeVolume(low, 0.f);
  PostProcessVolume* main = makeVolume(profile, 5.f);

  RenderFrame f;
  render().BuildFrame(f);
  EXPECT_TRUE(f.post.bloom);
  EXPECT_FLOAT_EQ(f.post.bloomIntensity, 2.f);
  EXPECT_FLOAT_EQ(f.post.bloomThreshold, 0.8f);
  EXPECT_EQ(f.post.vignetteColor, Color(0.5f, 0, 0, 1));
  EXPECT_FLOAT_EQ(f.post.vignetteIntensity, 0.4f);
  EXPECT_FLOAT_EQ(f.post.vignetteSmoothness, 0.3f);

  // Game code switches effects on the volume's own profile; the asset keeps its values.
  main->profile->TryGetSettings<Bloom>()->active = false;
  main->profile->TryGetSettings<Vignette>()->color = Color::red();
  render().BuildFrame(f);
  EXPECT_FALSE(f.post.bloom);
  EXPECT_EQ(f.post.vignetteColor, Color::red());
  EXPECT_TRUE(profile->TryGetSettings<Bloom>()->active);
  EXPECT_EQ(main->sharedProfile(), profile);

  main->set_enabled(false);
  render().BuildFrame(f);
  EXPECT_FALSE(f.post.bloom);
  // The low profile holds only a vignette, so bloom also has to stay off instead of coming from
  // the volume used before.
  EXPECT_FLOAT_EQ(f.post.vignetteIntensity, 1.f) << "the other volume takes over";
}

// A level's look wins over the scene's default by priority; without any there is no sky, only the clear colour.
TEST_F(RenderSystemTest, TheHighestPriorityEnvironmentGivesSkyAmbientAndSun) {
  BuildRow();
  RenderFrame f;
  render().BuildFrame(f);
  EXPECT_FALSE(f.sky.enabled);
  // Taken before any environment exists, to compare with once they have all been destroyed.
  const Color defaultAmbient = f.ambientColor;

  auto make = [](const char* name, float priority, Color top) {
    auto* go = new GameObject(name);
    auto* env = go->AddComponent<Environment>();
    env->priority = priority;
    env->skyTop = top;
    return env;
  };
  Environment* level = make("LevelLook", 1.f, {1, 0, 0, 1});
  level->ambientColor = {0.2f, 0.3f, 0.4f, 1};
  level->fogDensity = 0.01f;
  level->setSun = true;
  level->sunColor = {1, 0.5f, 0.25f, 1};
  level->sunIntensity = 0.7f;
  level->sunRotation = {30, 90, 0};
  make("SceneLook", 0.f, {0, 1, 0, 1});
  // BuildFrame only reads the light. The level's sun values reach it when the environment starts,
  // which takes a tick.
  Run(1);
  render().BuildFrame(f);
  EXPECT_TRUE(f.sky.enabled);
  EXPECT_EQ(f.sky.top, Color(1, 0, 0, 1)) << "the level's, though the scene's came later";
  EXPECT_EQ(f.ambientColor, Color(0.2f, 0.3f, 0.4f, 1));
  EXPECT_FLOAT_EQ(f.sky.fogDensity, 0.01f);
  EXPECT_EQ(f.light.color, Color(1, 0.5f, 0.25f, 1)) << "the level set the sun when it started";
  EXPECT_FLOAT_EQ(f.light.intensity, 0.7f);
  // Both are unit directions, so their dot product is the cosine of the angle between them; a
  // tolerance of 1e-4 allows about 0.8 degrees.
  EXPECT_NEAR(Vector3::Dot(f.light.direction, Quaternion::Euler(30, 90, 0) * Vector3::forward()), 1.f, 1e-4f);

  level->set_enabled(false);
  render().BuildFrame(f);
  EXPECT_EQ(f.sky.top, Color(0, 1, 0, 1));
  // SceneLook never had its ambient colour set, so it must show the value of a fresh Environment,
  // not the level's.
  EXPECT_EQ(f.ambientColor, Environment().ambientColor);
  DestroyImmediate(&level->gameObject());
  for (Environment* e : FindObjectsOfType<Environment>()) DestroyImmediate(&e->gameObject());
  render().BuildFrame(f);
  EXPECT_FALSE(f.sky.enabled);
  EXPECT_EQ(f.ambientColor, defaultAmbient);
}

TEST_F(RenderSystemTest, HeadlessOnRenderBuildsNothingAndAPresenterGetsEachFrame) {
  BuildRow();
  Run(3);
  EXPECT_TRUE(render().frame().meshes.empty()) << "no presenter, no frame";

  int presented = 0;
  size_t draws = 0;
  // The lambda writes to locals by reference, so the world must not render through it after this
  // test body has ended.
  render().SetPresenter([&](const RenderFrame& f) {
    ++presented;
    draws = f.meshes.size();
  });
  Run(2);
  EXPECT_EQ(presented, 2);
  EXPECT_EQ(draws, 3u);
}

TEST_F(RenderSystemTest, ASteadySceneBuildsItsFrameWithoutAllocating) {
  BuildRow();
  // The two remainders vary independently, so both meshes occur with both materials: crate 0 is a
  // glowing sphere, 1 a red cube, 3 a glowing cube.
  for (int i = 0; i < 200; ++i) MakeMesh("Crate", i % 2 ? "Cube" : "Sphere", i % 3 ? red : glow, {i * 0.1f, 0, 5});
  auto* fx = new GameObject("Smoke");
  auto* ps = fx->AddComponent<ParticleSystem>();
  // At 50 particles a second living half a second each, about 25 are alive once the count has
  // settled, well above the 10 asked for at the end.
  ps->rateOverTime = 50.f;
  ps->startLifetime = 0.5f;
  auto* mover = new GameObject("Tracer");
  auto* trail = mover->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.f;

  int presented = 0;
  // Without a presenter OnRender returns at once, and the allocation count would say nothing about
  // building frames.
  render().SetPresenter([&](const RenderFrame&) { ++presented; });
  // Warm up: lists, particle and trail stores reach their steady sizes.
  for (int i = 0; i < 90; ++i) {
    mover->transform().Translate({0.1f, 0, 0}, true);
    world.Tick(kStep);
  }
  testing::AllocationScope scope;
  for (int i = 0; i < 30; ++i) {
    // The tracer keeps moving while allocations are counted, so the trail goes on taking new
    // points and dropping old ones rather than resting.
    mover->transform().Translate({0.1f, 0, 0}, true);
    world.Tick(kStep);
  }
  // count() compares with the allocation total at the moment of the call, so it is read right
  // after the loop, before other checks could add to it.
  EXPECT_EQ(scope.count(), 0u);
  // The presenter was already installed during the warm-up: 90 ticks there and 30 measured ones
  // make 120.
  EXPECT_EQ(presented, 120);
  // The 200 crates plus the three enabled objects of the row; smoke and trail go to the billboard
  // and ribbon lists instead.
  EXPECT_EQ(render().frame().meshes.size(), 203u);
  EXPECT_GT(render().frame().billboards.size(), 10u);
  EXPECT_EQ(render().frame().ribbons.size(), 1u);
}

}  // namespace
}  // namespace ih
