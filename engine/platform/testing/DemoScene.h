#pragma once
// A small fixed scene that exercises every part of the renderer; the demo program writes it to a PNG and
// the tests check facts about its pixels.
#include <memory>
#include <string>

#include "engine/platform/GLRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFrame.h"

namespace ih::demo {

// Where things are, so tests can look for them.
inline constexpr Vector3 kRedCube{-3.f, 2.5f, 0.f};       // floating, left of centre
inline constexpr Vector3 kBlueSphere{3.f, 0.75f, 0.f};    // on the ground, right of centre
inline constexpr Vector3 kGlowSphere{0.f, 0.6f, 3.f};     // emissive, behind
inline constexpr Rect kButtonRect{40.f, 40.f, 220.f, 56.f};  // UI pixels from the bottom-left
inline const Color kButtonColor{0.85f, 0.15f, 0.55f, 1.f};

// Registers the demo's generated textures with the renderer.
void RegisterTextures(GLRenderer& renderer);
// Fills `frame` with the scene.
void BuildFrame(RenderFrame& frame);
// The UI: a button, a title, a radial fill and a textured image.
void DrawUi(UiFrame& ui);

}  // namespace ih::demo
