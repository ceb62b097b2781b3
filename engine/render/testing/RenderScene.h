/*
 * Base fixture for render tests: it owns a World, steps it and offers shortcuts that build objects
 * with their components already attached. The constructor turns console logging off and fixes the
 * screen at 1600 by 900. Materials go through the asset store as JSON text, and meshes, cameras
 * and lights are ordinary objects that a test can go on changing before it steps the world or uses
 * render().
 */
#pragma once
// A world stepped at 60 frames a second with helpers that build small render scenes in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSystem.h"

namespace ih::testing {

class RenderScene : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.f / 60.f;

  RenderScene() {
    Log::SetConsole(false);
    Device::SetScreenSize(1600, 900);
  }

  void Run(int frames, float step = kStep) {
    for (int i = 0; i < frames; ++i) world.Tick(step);
  }
  RenderSystem& render() { return *world.GetSystem<RenderSystem>(); }

  // A material record as the asset store would hold it (lives as long as the world).
  Material* LoadMaterial(const std::string& path, const std::string& json) {
    // The cast gives null when the record loads as another asset type.
    return dynamic_cast<Material*>(AssetStore::Current().LoadFromText(path, json, path + ".json"));
  }
  Material* MakeMaterial(const std::string& name, Color color, const std::string& shader = "Lit") {
    // to_string writes six decimals, so 0.5 becomes 0.500000 and finer differences are lost.
    std::string json = "{\"type\":\"Material\",\"shader\":\"" + shader + "\",\"color\":[" +
                       std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b) +
                       "," + std::to_string(color.a) + "]}";
    return LoadMaterial("materials/" + name, json);
  }
  MeshRenderer* MakeMesh(const std::string& name, const std::string& mesh, Material* mat, Vector3 at = {}) {
    auto* go = new GameObject(name);
    go->transform().set_position(at);
    // Only the name is set here; the filter resolves it when the mesh is first asked for.
    go->AddComponent<MeshFilter>()->mesh = mesh;
    auto* r = go->AddComponent<MeshRenderer>();
    // Without a material the list stays empty, and drawing falls back to the default one.
    if (mat) r->sharedMaterials = {mat};
    return r;
  }
  Camera* MakeCamera(Vector3 at, Quaternion rotation = Quaternion::identity(), const std::string& tag = "MainCamera") {
    auto* go = new GameObject("Camera");
    go->set_tag(tag);
    go->transform().SetPositionAndRotation(at, rotation);
    return go->AddComponent<Camera>();
  }
  Light* MakeSun(Vector3 euler = {50, -30, 0}) {
    auto* go = new GameObject("Sun");
    go->transform().set_eulerAngles(euler);
    return go->AddComponent<Light>();
  }

  World world;
};

}  // namespace ih::testing
