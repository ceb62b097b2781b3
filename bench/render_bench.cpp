// Frame time of the desktop renderer: 1,000 mesh renderers of mixed primitives over a ground plane, with
// shadows off, hard and soft; once as a ready-made RenderFrame (the renderer alone) and once as scene
// objects with MeshRenderer components ticked through the world (frame building included).
// Needs a display: xvfb-run -a -s "-screen 0 1280x720x24" render_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#ifdef IH_HAS_WINDOW
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/math/Random.h"
#include "engine/platform/GL.h"
#include "engine/platform/GLRenderer.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/PostProcess.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"

namespace {

// Borrowed from the unique_ptr in main, which sets it before any benchmark runs and clears it
// before the window is destroyed. The benchmarks that draw dereference it without a check.
ih::Window* g_window = nullptr;

// Fills a RenderFrame by hand, without a world or components. The ground is added first, so the
// result holds count + 1 meshes: 1,001 for Scene(1000). Shadow quality is left for the caller to
// set.
ih::RenderFrame Scene(int count) {
  using namespace ih;
  RenderFrame f;
  f.camera.position = {0, 18, -30};
  f.camera.rotation = Quaternion::LookRotation(Vector3(0, 0, 4) - f.camera.position);
  f.shadowDistance = 60.f;
  f.shadowFocus = Vector3(0, 0, 4);
  f.post.bloom = true;
  f.post.vignetteIntensity = 0.3f;

  MeshDraw ground;
  ground.mesh = Primitives::Get(PrimitiveType::Plane).get();
  ground.world = Matrix4x4::TRS({0, 0, 4}, Quaternion::identity(), {6, 1, 6});
  ground.color = {0.6f, 0.65f, 0.55f, 1};
  ground.castShadows = false;
  f.meshes.push_back(ground);

  const PrimitiveType kinds[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                                 PrimitiveType::Cylinder, PrimitiveType::Cone};
  // The fixed seed gives the same scene on every run. ComponentScene::Build uses the same seed and
  // draws in the same order (one yaw, then three colour channels per mesh), so a change to the
  // draws here must be made there too.
  Rng rng(7);
  const int columns = 40;
  for (int i = 0; i < count; ++i) {
    MeshDraw d;
    d.mesh = Primitives::Get(kinds[i % 5]).get();
    // Rows of 40, using integer division for the row. Mesh 0 lands at x = -28, z = -14; mesh 999
    // is column 39 of row 24, so x = 19 * 1.4 = 26.6 and z = 33.6 - 14 = 19.6.
    Vector3 at{(i % columns - columns / 2) * 1.4f, 0.6f, (i / columns) * 1.4f - 14.f};
    d.world = Matrix4x4::TRS(at, Quaternion::Euler(0, rng.NextFloat01() * 360.f, 0), Vector3::one() * 0.6f);
    d.color = {0.3f + 0.7f * rng.NextFloat01(), 0.3f + 0.7f * rng.NextFloat01(), 0.3f + 0.7f * rng.NextFloat01(), 1};
    // Gives 20 of 1,000 meshes an emission above 1 in red, so bloom has bright spots to work on.
    // Multiples of 50 are also multiples of 5, so all of them are cubes.
    if (i % 50 == 0) d.emission = {2, 1, 0.3f, 1};
    f.meshes.push_back(d);
  }
  return f;
}

// Arguments: shadow quality (0 off, 1 hard, 2 soft), multisampling (samples, 0 for none).
void BM_Frame1000Meshes(benchmark::State& state) {
  ih::RendererConfig config;
  config.msaaSamples = static_cast<int>(state.range(1));
  std::string error;
  // The sample count is part of the config, so each run makes its own renderer on the shared
  // window. On failure the run is reported as skipped with the error text and returns before the
  // timing loop.
  std::unique_ptr<ih::GLRenderer> renderer = ih::GLRenderer::Create(*g_window, config, error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  ih::RenderFrame frame = Scene(1000);
  // The argument is cast straight to the enum and also indexes the label array below, so the
  // values 0, 1 and 2 must keep matching both.
  frame.shadows = static_cast<ih::ShadowQuality>(state.range(0));
  // Warm up: uploads, target allocation and the driver's shader compiles are not part of a steady frame.
  for (int i = 0; i < 3; ++i) renderer->Render(frame);
  // Waits for the warm-up frames to complete; otherwise their leftover work would be charged to
  // the first timed iteration.
  ih::gl::Finish();
  for (auto _ : state) {
    renderer->Render(frame);
    g_window->SwapBuffers();
    ih::gl::Finish();  // the software rasteriser works asynchronously; count its time too
  }
  const ih::RenderStats& s = renderer->stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
  // A rate counter divides by elapsed time, so 120 iterations in 2 seconds report 60.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const char* shadows[] = {"shadows off", "hard shadows", "soft shadows"};
  state.SetLabel(std::string(shadows[state.range(0)]) + (config.msaaSamples > 1 ? ", msaa" : ", no msaa"));
}
// Three shadow modes times two sample counts make six runs. Real time is used because CPU time of
// this thread would miss drawing done elsewhere.
BENCHMARK(BM_Frame1000Meshes)
    ->ArgsProduct({{0, 1, 2}, {4, 0}})
    ->ArgNames({"shadows", "msaa"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same scene as Scene(1000), made of game objects with components in the current world. The
// materials and the profile stand in for asset records, which outlive the world's objects.
struct ComponentScene {
  // Held by unique_ptr so that each material keeps its address when the vector grows; the
  // renderers are given raw pointers to them.
  std::vector<std::unique_ptr<ih::Material>> materials;
  std::unique_ptr<ih::PostProcessProfile> profile = std::make_unique<ih::PostProcessProfile>();

  // Takes no world, so the caller must construct one first for the new objects to land in.
  // Placement, colours and camera repeat those of Scene.
  void Build(int count) {
    using namespace ih;
    auto* camGo = new GameObject("Main Camera");
    camGo->set_tag("MainCamera");
    camGo->transform().set_position({0, 18, -30});
    camGo->transform().set_rotation(Quaternion::LookRotation(Vector3(0, 0, 4) - Vector3(0, 18, -30)));
    camGo->AddComponent<Camera>();
    auto* sun = (new GameObject("Sun"))->AddComponent<Light>();
    sun->transform().set_eulerAngles({50, -30, 0});

    profile->AddSettings<Bloom>();
    profile->AddSettings<Vignette>()->intensity = 0.3f;
    auto* volumeGo = new GameObject("Post");
    // The object is switched off while the component is added, so the volume first becomes active
    // with its profile already assigned.
    volumeGo->SetActive(false);
    volumeGo->AddComponent<PostProcessVolume>()->profile = profile.get();
    volumeGo->SetActive(true);

    // Every call makes a new material, so no two renderers share one. The emission keyword is
    // enabled only for a colour other than black.
    auto material = [&](Color c, Color emission) {
      materials.push_back(std::make_unique<Material>("Lit", c));
      materials.back()->emissionColor = emission;
      if (emission != Color::black()) materials.back()->EnableKeyword("_EMISSION");
      return materials.back().get();
    };
    auto place = [&](const char* mesh, Vector3 at, Quaternion rot, Vector3 scale, Material* m, bool shadows) {
      auto* go = new GameObject(mesh);
      go->transform().SetPositionAndRotation(at, rot);
      go->transform().set_localScale(scale);
      go->AddComponent<MeshFilter>()->mesh = mesh;
      auto* r = go->AddComponent<MeshRenderer>();
      r->sharedMaterials = {m};
      r->castShadows = shadows;
    };
    place("Plane", {0, 0, 4}, Quaternion::identity(), {6, 1, 6}, material({0.6f, 0.65f, 0.55f, 1}, Color::black()),
          false);
    const char* kinds[] = {"Cube", "Sphere", "Capsule", "Cylinder", "Cone"};
    Rng rng(7);
    const int columns = 40;
    for (int i = 0; i < count; ++i) {
      Vector3 at{(i % columns - columns / 2) * 1.4f, 0.6f, (i / columns) * 1.4f - 14.f};
      // Drawn in its own statement before the colour, which keeps the random sequence in step with
      // Scene.
      Quaternion rot = Quaternion::Euler(0, rng.NextFloat01() * 360.f, 0);
      Color c{0.3f + 0.7f * rng.NextFloat01(), 0.3f + 0.7f * rng.NextFloat01(), 0.3f + 0.7f * rng.NextFloat01(), 1};
      place(kinds[i % 5], at, rot, Vector3::one() * 0.6f,
            material(c, i % 50 == 0 ? Color(2, 1, 0.3f, 1) : Color::black()), true);
    }
  }
};

// Each iteration is one world frame (update, frame building, drawing) and the swap.
void BM_WorldFrame1000Renderers(benchmark::State& state) {
  using namespace ih;
  Log::SetConsole(false);
  RendererConfig config;
  config.msaaSamples = static_cast<int>(state.range(1));
  std::string error;
  std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(*g_window, config, error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  // Declared before the world so that it is destroyed after it: the objects go first, while the
  // materials and profile they point to still exist.
  ComponentScene scene;
  World world;
  Vector2Int size = g_window->DrawableSize();
  Device::SetScreenSize(size.x, size.y);
  // These settings are static and outlast the run, so each run sets both. The distance equals the
  // one in Scene.
  QualitySettings::shadows = static_cast<ShadowQuality>(state.range(0));
  QualitySettings::shadowDistance = 60.f;
  scene.Build(1000);

  RenderSystem* render = world.GetSystem<RenderSystem>();
  // Hands each finished frame to the renderer, which puts drawing inside World::Tick and so inside
  // the timed loop.
  render->SetPresenter([&](const RenderFrame& f) { renderer->Render(f); });
  for (int i = 0; i < 3; ++i) world.Tick(1.f / 60.f);
  gl::Finish();
  for (auto _ : state) {
    world.Tick(1.f / 60.f);
    g_window->SwapBuffers();
    gl::Finish();
  }
  // Drops the lambda, which refers to the local renderer, once ticking is over.
  render->SetPresenter({});
  const RenderStats& s = renderer->stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["meshes"] = static_cast<double>(render->frame().meshes.size());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const char* shadows[] = {"shadows off", "hard shadows", "soft shadows"};
  state.SetLabel(std::string(shadows[state.range(0)]) + (config.msaaSamples > 1 ? ", msaa" : ", no msaa"));
}
BENCHMARK(BM_WorldFrame1000Renderers)
    ->ArgsProduct({{0, 1, 2}, {4, 0}})
    ->ArgNames({"shadows", "msaa"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The engine's share of that frame: the render system turning the components into a RenderFrame.
void BM_BuildFrame1000Renderers(benchmark::State& state) {
  using namespace ih;
  Log::SetConsole(false);
  ComponentScene scene;
  World world;
  scene.Build(1000);
  RenderFrame frame;
  RenderSystem* render = world.GetSystem<RenderSystem>();
  // An untimed first build, so any first-time cost stays out of the loop. The same frame object is
  // then refilled on each iteration.
  render->BuildFrame(frame);
  for (auto _ : state) {
    render->BuildFrame(frame);
    // Keeps the compiler from discarding the built frame as an unused result.
    benchmark::DoNotOptimize(frame.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.meshes.size());
}
BENCHMARK(BM_BuildFrame1000Renderers)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the window must exist before the benchmarks run. A
// missing display or window returns 0, so it counts as a skip and not as a failure.
int main(int argc, char** argv) {
  if (!ih::Window::DisplayAvailable()) {
    std::printf("render_bench: skipped, no display (run it under xvfb-run)\n");
    return 0;
  }
  std::string error;
  ih::WindowConfig wc;
  wc.title = "render_bench";
  // With vsync on, SwapBuffers could wait for the display, and the timings would show its refresh
  // rate: about 16.7 ms a frame at 60 Hz.
  wc.vsync = false;
  std::unique_ptr<ih::Window> window = ih::Window::Create(wc, error);
  if (!window) {
    std::printf("render_bench: skipped, %s\n", error.c_str());
    return 0;
  }
  std::printf("OpenGL %s, %dx%d\n", window->glVersion().c_str(), window->DrawableSize().x, window->DrawableSize().y);
  g_window = window.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_window = nullptr;
  return 0;
}

#else

// Lets the target still build and exit successfully when window support is compiled out.
int main() {
  std::printf("render_bench: skipped, built without the window front end (IH_BUILD_WINDOW=OFF)\n");
  return 0;
}

#endif
