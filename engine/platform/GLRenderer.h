#pragma once
// Draws a RenderFrame with OpenGL 3.3: a shadow map from the directional light, lit instanced meshes,
// particles and trails into an HDR target, bloom and vignette, then the UI through Dear ImGui on top.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/platform/GL.h"
#include "engine/platform/Image.h"
#include "engine/platform/ImGuiLayer.h"
#include "engine/render/RenderFrame.h"
#include "engine/platform/TextureCache.h"
#include "engine/platform/UiFrame.h"

namespace ih {

class Window;

// Six planes facing inwards; a box touches the frustum unless it lies wholly behind one of them.
struct Frustum {
  struct Plane {
    Vector3 normal;
    float distance = 0.f;
  };
  // An oriented box: centre and its three half-edge vectors.
  struct Box {
    Vector3 center;
    Vector3 halfAxes[3];
  };
  Plane planes[6];
  static Frustum FromViewProjection(const Matrix4x4& clipFromWorld);
  bool Touches(const Box& box) const;
};

struct RendererConfig {
  std::string assetRoot;   // textures are looked up relative to this
  int shadowMapSize = 2048;
  int msaaSamples = 4;     // 0 or 1 for none; lowered to what the driver allows
};

struct RenderStats {
  int drawCalls = 0;
  int meshInstances = 0;
  int culled = 0;  // mesh draws outside both the view and the shadow map
  int shadowCasters = 0;
  int64_t triangles = 0;  // mesh triangles submitted, the shadow pass's included
  int meshUploads = 0;  // buffers (re)built this frame
  int gpuMeshes = 0;    // meshes resident on the GPU
};

// Needs the window's GL context current on the calling thread; the window must outlive the renderer.
class GLRenderer {
 public:
  using UiCallback = std::function<void(UiFrame&)>;

  static std::unique_ptr<GLRenderer> Create(Window& window, const RendererConfig& config, std::string& error);
  ~GLRenderer();
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  // Draws the frame and then the UI into the window's back buffer; Window::SwapBuffers shows it.
  // Nothing is drawn while the window has no area (minimized).
  void Render(const RenderFrame& frame, const UiCallback& ui = {});
  // The game's own resolution. When it is below the window's (the game caps it on wide screens, as a
  // phone lowers its backbuffer), 3D and UI are drawn at that size and stretched to the window;
  // otherwise, and for {0, 0}, at the window's size.
  void SetResolution(Vector2Int size) { resolution_ = size; }
  // The size Render draws at for a window drawable of `drawable` pixels.
  Vector2Int RenderSize(Vector2Int drawable) const;

  // The last rendered picture (3D and UI), rows top to bottom.
  bool ReadPixels(Bitmap& out);
  bool SaveScreenshot(const std::string& pngPath, std::string& error);

  TextureCache& textures() { return *textures_; }
  ImFont* Font(float pixelSize, bool bold = false) const { return imgui_.Font(pixelSize, bold); }
  const RenderStats& stats() const { return stats_; }
  // Frees the GPU copy of a mesh now instead of when it has gone unused for a while.
  void ReleaseMesh(const Mesh* mesh);

 private:
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t meshId = 0;
    uint32_t version = 0;
    uint64_t lastUsed = 0;
    bool drawable = false;
  };
  struct MeshInstance {
    float model[16];
    float color[4];
    float emission[4];
    float tiling[4];
  };
  struct MeshBatch {
    uint32_t gpuMesh;
    GLuint texture;
    uint32_t first, count;
    bool mirrored;
  };
  struct BillboardInstance {
    float positionSize[4];
    float color[4];
    float rotation;
  };
  struct RibbonVertex {
    float position[3];
    float uv[2];
    float color[4];
  };
  struct BlendBatch {
    GLuint texture;
    bool additive;
    uint32_t first, count;
  };
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  struct MeshProgram {
    GLuint id = 0;
    GLint viewProj, texture, shadowMap, cameraPosition, toLight, lightColor, ambient, shadowMode, shadowMatrix,
        shadowParams, fog;
  };
  struct Programs {
    MeshProgram mesh;
    GLuint shadow = 0, billboard = 0, ribbon = 0, prefilter = 0, down = 0, up = 0, composite = 0, sky = 0;
    GLint shadowLightViewProj, billboardViewProj, billboardRight, billboardUp, billboardTexture, ribbonViewProj,
        ribbonTexture, prefilterSource, prefilterTexel, prefilterThreshold, downSource, downTexel, upSource, upTexel,
        compScene, compBloom, compBloomIntensity, compVignetteColor, compVignette, skyTop, skyHorizon, skyGround,
        skyRight, skyUp, skyForward;
  };

  GLRenderer(Window& window, const RendererConfig& config);
  bool Init(std::string& error);
  bool BuildPrograms(std::string& error);
  void DrawSky(const RenderFrame& frame, float aspect);
  void EnsureTargets(int width, int height);
  void DestroyTargets();
  uint32_t Resident(const Mesh* mesh);
  bool Upload(const Mesh& mesh, GpuMesh& gpu);
  void CollectGarbage();
  void ResolveTextures(const RenderFrame& frame);
  GLuint FrameTexture(int index, GLuint fallback) const;

  struct ShadowSetup {
    Matrix4x4 lightViewProj, shadowMatrix;
    Frustum frustum;
    float texelWorld = 0.f;
  };
  ShadowSetup FitShadowMap(const RenderFrame& frame) const;
  // pixelsPerUnit: screen pixels covered by one world unit at distance one, for picking stand-ins.
  void PrepareMeshes(const RenderFrame& frame, const Frustum& view, const Frustum* light, Vector3 cameraForward,
                     Vector3 cameraPosition, float pixelsPerUnit);
  void DrawMeshBatches(const MeshBatch* begin, const MeshBatch* end, bool shadowPass);
  void ShadowPass(const ShadowSetup& setup);
  void DrawBillboards(const RenderFrame& frame, const Matrix4x4& viewProj, const RenderCamera& camera);
  void DrawRibbons(const RenderFrame& frame, const Matrix4x4& viewProj, Vector3 cameraPosition);
  void Bloom(const RenderFrame& frame);
  void DrawBlendBatches(const std::vector<BlendBatch>& batches, GLenum mode, GLsizei vertsPerInstance, bool indexed);

  Window& window_;
  RendererConfig config_;
  std::unique_ptr<TextureCache> textures_;
  ImGuiLayer imgui_;
  Programs prog_;
  Vector2Int resolution_;
  RenderStats stats_;
  uint64_t frameNumber_ = 0;

  GLuint repeatSampler_ = 0, emptyVao_ = 0;
  GLuint instanceBuffer_ = 0, billboardVao_ = 0, billboardBuffer_ = 0;
  GLuint ribbonVao_ = 0, ribbonVbo_ = 0, ribbonIbo_ = 0;
  size_t instanceCapacity_ = 0, billboardCapacity_ = 0, ribbonVertexCapacity_ = 0, ribbonIndexCapacity_ = 0;
  GLuint shadowFbo_ = 0, shadowMap_ = 0;
  GLint shadowFilter_ = 0;
  int samples_ = 0;
  bool reportedGlError_ = false;

  // Scene targets: multisampled colour+depth (when MSAA is on), resolved HDR, bloom chain, final sRGB.
  Target msaa_, hdr_, final_;
  std::vector<Target> bloom_;
  int width_ = 0, height_ = 0;

  std::vector<GpuMesh> gpuMeshes_;
  std::vector<uint32_t> freeSlots_;
  std::unordered_map<const Mesh*, uint32_t> meshSlots_;

  // Per-frame scratch, kept between frames so a steady scene allocates nothing.
  std::vector<GLuint> frameTextures_;
  std::vector<std::string> resolvedPaths_;
  uint64_t resolvedGeneration_ = ~0ull;
  std::vector<std::pair<uint64_t, uint32_t>> sortKeys_;
  std::vector<std::pair<float, uint32_t>> depthKeys_;  // billboards
  struct TransparentKey {
    float depth;
    uint32_t slot, index;
  };
  std::vector<TransparentKey> transparentKeys_;
  std::vector<MeshInstance> instances_;
  std::vector<std::pair<uint32_t, uint32_t>> shadowKeys_;  // gpu mesh slot, draw index
  std::vector<MeshBatch> batches_, shadowBatches_;
  size_t opaqueBatchEnd_ = 0;
  std::vector<BillboardInstance> billboardInstances_;
  std::vector<RibbonVertex> ribbonVertices_;
  std::vector<uint32_t> ribbonIndices_;
  std::vector<BlendBatch> blendBatches_;
};

}  // namespace ih
