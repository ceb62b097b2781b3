#pragma once
// GLSL 3.30 sources of the renderer's programs.

namespace ih::shaders {

// Lit meshes, instanced: per-instance world matrix, colours and texture tiling.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, from the directional light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Unlit, blended: particles and trails.
extern const char* const kBillboardVertex;
extern const char* const kRibbonVertex;
extern const char* const kUnlitFragment;
// Full-screen passes.
extern const char* const kFullscreenVertex;
extern const char* const kBloomPrefilterFragment;
extern const char* const kBloomDownFragment;
extern const char* const kBloomUpFragment;
extern const char* const kCompositeFragment;
// The sky gradient, from the view ray through each pixel.
extern const char* const kSkyFragment;

}  // namespace ih::shaders
