/*
 * Draws a RenderFrame into off-screen linear HDR targets and presents the result in the window.
 * Render drives the steps in turn: it sizes the targets, resolves textures, culls and batches
 * meshes, fills the shadow map, draws sky, meshes, ribbons and billboards, then runs bloom, the
 * composite, the UI and the final blit. Mesh instance data goes up once in PrepareMeshes, and the
 * shadow and scene passes both read it through batches that hold slot numbers into gpuMeshes_. GL
 * state carries over from step to step, so their order matters.
 */
#include "engine/platform/GLRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/platform/Shaders.h"
#include "engine/platform/Window.h"

namespace ih {

namespace {

// The composite pass uses unit 1 as well, for the bloom texture, so Render binds the shadow map
// again before the meshes of each frame.
constexpr GLint kShadowUnit = 1;
constexpr int kMaxBloomLevels = 5;

float SrgbToLinear(float c) {
  if (c <= 0.04045f) return c / 12.92f;
  return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

void ToLinear(Color c, float* out) {
  out[0] = SrgbToLinear(c.r);
  out[1] = SrgbToLinear(c.g);
  out[2] = SrgbToLinear(c.b);
  // Alpha is coverage, not light, so it skips the curve.
  out[3] = c.a;
}

// A negative determinant mirrors the mesh, which turns its winding around.
bool Mirrored(const Matrix4x4& m) {
  // m is indexed column first, so a, b and c are the images of the local axes and their triple
  // product is the determinant. A scale of (-1, 1, 1) gives -1 and counts as mirrored; a flattened
  // mesh gives 0 and does not.
  Vector3 a{m.m[0][0], m.m[0][1], m.m[0][2]}, b{m.m[1][0], m.m[1][1], m.m[1][2]}, c{m.m[2][0], m.m[2][1], m.m[2][2]};
  return Vector3::Dot(a, Vector3::Cross(b, c)) < 0.f;
}

// Grows a GL buffer geometrically and uploads `bytes` to its start.
void Stream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  // The buffer stays bound to target afterwards. For GL_ELEMENT_ARRAY_BUFFER that binding belongs
  // to the current vertex array, so the caller has to bind the right one first.
  gl::BindBuffer(target, buffer);
  if (bytes > capacity) {
    // With a capacity of 1000 a request for 1100 bytes allocates 1500, and a request for 4000
    // allocates exactly 4000. The new storage drops the old contents, which is fine because
    // callers upload everything they draw.
    capacity = std::max(bytes, capacity + capacity / 2);
    gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// GL answers -1 for a name the linked program does not use, and setting a uniform at -1 does
// nothing, so the result needs no check.
GLint Uniform(GLuint program, const char* name) { return gl::GetUniformLocation(program, name); }

}  // namespace

// ---- set-up ------------------------------------------------------------------------------------------

std::unique_ptr<GLRenderer> GLRenderer::Create(Window& window, const RendererConfig& config, std::string& error) {
  std::unique_ptr<GLRenderer> r(new GLRenderer(window, config));
  // When Init fails part of the way, r is destroyed here, so the destructor has to cope with
  // members that were never created.
  if (!r->Init(error)) return nullptr;
  return r;
}

GLRenderer::GLRenderer(Window& window, const RendererConfig& config) : window_(window), config_(config) {}

bool GLRenderer::Init(std::string& error) {
  // The gl:: calls go through pointers that Load fills in, so nothing that touches GL may come
  // before this.
  if (!gl::Load(error)) return false;
  textures_ = std::make_unique<TextureCache>(config_.assetRoot);
  textures_->Init();
  if (!BuildPrograms(error)) return false;

  GLint maxSamples = 0;
  gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::clamp(config_.msaaSamples, 0, static_cast<int>(maxSamples));
  // One sample is no multisampling, so samples_ ends up as 0 or at least 2. Asking for 8 where the
  // driver allows 4 gives 4; asking for 1 gives 0.
  if (samples_ < 2) samples_ = 0;

  // While a sampler object is bound to a unit it overrides the wrap and filter settings of the
  // texture there. Render binds this one for the mesh passes, so their textures tile without a
  // change to the textures themselves.
  gl::GenSamplers(1, &repeatSampler_);
  gl::SamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl::SamplerParameteri(repeatSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl::SamplerParameteri(repeatSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl::SamplerParameteri(repeatSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Core profile GL refuses to draw without a vertex array, even when no attribute is read. The
  // full-screen passes bind this one.
  gl::GenVertexArrays(1, &emptyVao_);
  gl::GenBuffers(1, &instanceBuffer_);

  gl::GenVertexArrays(1, &billboardVao_);
  gl::GenBuffers(1, &billboardBuffer_);
  gl::BindVertexArray(billboardVao_);
  // All three attributes advance once per instance and none per vertex, so the four corners of a
  // billboard share the same data. The pointers are missing here because DrawBlendBatches sets
  // them for each batch.
  for (GLuint a = 0; a < 3; ++a) {
    gl::EnableVertexAttribArray(a);
    gl::VertexAttribDivisor(a, 1);
  }

  gl::GenVertexArrays(1, &ribbonVao_);
  gl::GenBuffers(1, &ribbonVbo_);
  gl::GenBuffers(1, &ribbonIbo_);
  gl::BindVertexArray(ribbonVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, ribbonVbo_);
  // The vertex array records this element buffer binding, so binding ribbonVao_ later brings the
  // index buffer back with it. The array buffer is not recorded that way; each VertexAttribPointer
  // call below captures it instead.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ribbonIbo_);
  const GLsizei rs = sizeof(RibbonVertex);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, rs, Offset(offsetof(RibbonVertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, rs, Offset(offsetof(RibbonVertex, uv)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, rs, Offset(offsetof(RibbonVertex, color)));
  gl::BindVertexArray(0);

  // Shadow map: depth with hardware comparison; outside it everything is lit.
  const int n = std::clamp(config_.shadowMapSize, 256, 8192);
  // The clamped size is written back because FitShadowMap, ShadowPass and the shader's texel size
  // all read it from config_ and must agree with the texture allocated here.
  config_.shadowMapSize = n;
  gl::GenTextures(1, &shadowMap_);
  gl::BindTexture(GL_TEXTURE_2D, shadowMap_);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, n, n, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // Depth 1 is the far end of the range, so outside the map the GL_LEQUAL comparison passes for
  // any reference depth up to 1.
  const float border[4] = {1, 1, 1, 1};
  gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  shadowFilter_ = GL_LINEAR;
  gl::GenFramebuffers(1, &shadowFbo_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // There is no colour attachment, so colour output and reads are switched off for this
  // framebuffer. The setting is stored in the framebuffer object and need not be repeated in
  // ShadowPass.
  gl::DrawBuffer(GL_NONE);
  gl::ReadBuffer(GL_NONE);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "shadow map framebuffer is incomplete";
    return false;
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::BindTexture(GL_TEXTURE_2D, 0);

  if (!imgui_.Init(window_, error)) return false;
  return true;
}

bool GLRenderer::BuildPrograms(std::string& error) {
  using namespace shaders;
  // Stops at the first program that fails, with the message in error. Programs built by then are
  // already stored in prog_, so the destructor deletes them.
  MeshProgram& m = prog_.mesh;
  m.id = gl::BuildProgram("mesh", kMeshVertex, kMeshFragment, error);
  if (!m.id) return false;
  m.viewProj = Uniform(m.id, "uViewProj");
  m.texture = Uniform(m.id, "uTexture");
  m.shadowMap = Uniform(m.id, "uShadowMap");
  m.cameraPosition = Uniform(m.id, "uCameraPosition");
  m.toLight = Uniform(m.id, "uToLight");
  m.lightColor = Uniform(m.id, "uLightColor");
  m.ambient = Uniform(m.id, "uAmbient");
  m.shadowMode = Uniform(m.id, "uShadowMode");
  m.shadowMatrix = Uniform(m.id, "uShadowMatrix");
  m.shadowParams = Uniform(m.id, "uShadowParams");
  m.fog = Uniform(m.id, "uFog");

  Programs& p = prog_;
  if (!(p.shadow = gl::BuildProgram("shadow", kShadowVertex, kShadowFragment, error))) return false;
  p.shadowLightViewProj = Uniform(p.shadow, "uLightViewProj");
  if (!(p.billboard = gl::BuildProgram("billboard", kBillboardVertex, kUnlitFragment, error))) return false;
  p.billboardViewProj = Uniform(p.billboard, "uViewProj");
  p.billboardRight = Uniform(p.billboard, "uCameraRight");
  p.billboardUp = Uniform(p.billboard, "uCameraUp");
  p.billboardTexture = Uniform(p.billboard, "uTexture");
  if (!(p.ribbon = gl::BuildProgram("ribbon", kRibbonVertex, kUnlitFragment, error))) return false;
  p.ribbonViewProj = Uniform(p.ribbon, "uViewProj");
  p.ribbonTexture = Uniform(p.ribbon, "uTexture");
  if (!(p.prefilter = gl::BuildProgram("bloom prefilter", kFullscreenVertex, kBloomPrefilterFragment, error)))
    return false;
  p.prefilterSource = Uniform(p.prefilter, "uSource");
  p.prefilterTexel = Uniform(p.prefilter, "uTexel");
  p.prefilterThreshold = Uniform(p.prefilter, "uThreshold");
  if (!(p.down = gl::BuildProgram("bloom down", kFullscreenVertex, kBloomDownFragment, error))) return false;
  p.downSource = Uniform(p.down, "uSource");
  p.downTexel = Uniform(p.down, "uTexel");
  if (!(p.up = gl::BuildProgram("bloom up", kFullscreenVertex, kBloomUpFragment, error))) return false;
  p.upSource = Uniform(p.up, "uSource");
  p.upTexel = Uniform(p.up, "uTexel");
  if (!(p.composite = gl::BuildProgram("composite", kFullscreenVertex, kCompositeFragment, error))) return false;
  p.compScene = Uniform(p.composite, "uScene");
  p.compBloom = Uniform(p.composite, "uBloom");
  p.compBloomIntensity = Uniform(p.composite, "uBloomIntensity");
  p.compVignetteColor = Uniform(p.composite, "uVignetteColor");
  p.compVignette = Uniform(p.composite, "uVignette");
  if (!(p.sky = gl::BuildProgram("sky", kFullscreenVertex, kSkyFragment, error))) return false;
  p.skyTop = Uniform(p.sky, "uTop");
  p.skyHorizon = Uniform(p.sky, "uHorizon");
  p.skyGround = Uniform(p.sky, "uGround");
  p.skyRight = Uniform(p.sky, "uRight");
  p.skyUp = Uniform(p.sky, "uUp");
  p.skyForward = Uniform(p.sky, "uForward");

  // Samplers never change unit, so set them once.
  gl::UseProgram(m.id);
  gl::Uniform1i(m.texture, 0);
  gl::Uniform1i(m.shadowMap, kShadowUnit);
  // Uniform1i acts on the program in use, hence the UseProgram call for each pair. These programs
  // read their main input from unit 0.
  for (auto [prog, loc] : {std::pair{p.billboard, p.billboardTexture}, {p.ribbon, p.ribbonTexture},
                           {p.prefilter, p.prefilterSource}, {p.down, p.downSource}, {p.up, p.upSource},
                           {p.composite, p.compScene}}) {
    gl::UseProgram(prog);
    gl::Uniform1i(loc, 0);
  }
  gl::UseProgram(p.composite);
  // Bloom sits beside the scene on unit 1, the second texture that Render binds before the
  // composite.
  gl::Uniform1i(p.compBloom, 1);
  gl::UseProgram(0);
  return true;
}

GLRenderer::~GLRenderer() {
  imgui_.Shutdown();
  textures_.reset();
  // gpuMeshes_ gains entries in Resident, while drawing, so this loop does nothing for a renderer
  // that never finished loading GL.
  for (GpuMesh& g : gpuMeshes_) {
    if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
    if (g.vbo) gl::DeleteBuffers(1, &g.vbo);
    if (g.ibo) gl::DeleteBuffers(1, &g.ibo);
  }
  DestroyTargets();
  if (!gl::DeleteProgram) return;  // never got as far as loading GL
  for (GLuint p : {prog_.mesh.id, prog_.shadow, prog_.billboard, prog_.ribbon, prog_.prefilter, prog_.down, prog_.up,
                   prog_.composite, prog_.sky})
    if (p) gl::DeleteProgram(p);
  // GL ignores the name 0 when deleting, so buffers and vertex arrays that were never generated do
  // no harm here.
  GLuint buffers[] = {instanceBuffer_, billboardBuffer_, ribbonVbo_, ribbonIbo_};
  gl::DeleteBuffers(4, buffers);
  GLuint vaos[] = {emptyVao_, billboardVao_, ribbonVao_};
  gl::DeleteVertexArrays(3, vaos);
  if (repeatSampler_) gl::DeleteSamplers(1, &repeatSampler_);
  if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
  if (shadowMap_) gl::DeleteTextures(1, &shadowMap_);
}

// ---- render targets ----------------------------------------------------------------------------------

void GLRenderer::DestroyTargets() {
  if (!gl::DeleteFramebuffers) return;
  // Target::color names a renderbuffer in msaa_ and a texture in the others, so the caller has to
  // say which delete function fits. Resetting the target afterwards zeroes its names, which makes
  // a second call harmless.
  auto destroy = [](Target& t, bool renderbuffers) {
    if (t.fbo) gl::DeleteFramebuffers(1, &t.fbo);
    if (renderbuffers) {
      if (t.color) gl::DeleteRenderbuffers(1, &t.color);
    } else if (t.color) {
      gl::DeleteTextures(1, &t.color);
    }
    if (t.depth) gl::DeleteRenderbuffers(1, &t.depth);
    t = Target();
  };
  destroy(msaa_, true);
  destroy(hdr_, false);
  destroy(final_, false);
  for (Target& t : bloom_) destroy(t, false);
  bloom_.clear();
  // A size of zero matches no real window, so the next EnsureTargets rebuilds everything.
  width_ = height_ = 0;
}

void GLRenderer::EnsureTargets(int w, int h) {
  // Called for each frame drawn; the targets are rebuilt just when the size differs from the last
  // one.
  if (w == width_ && h == height_) return;
  DestroyTargets();
  // Set after DestroyTargets, which zeroes both.
  width_ = w;
  height_ = h;

  auto textureTarget = [](Target& t, int tw, int th, GLenum format, bool depth) {
    t.width = tw;
    t.height = th;
    gl::GenTextures(1, &t.color);
    gl::BindTexture(GL_TEXTURE_2D, t.color);
    gl::TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), tw, th, 0, GL_RGBA,
                   format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT, nullptr);
    // The default minifying filter expects mipmaps, and these textures have a single level, so
    // without this they would be incomplete and unreadable. Clamping to the edge stops samples
    // near a border from picking up the opposite side.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::GenFramebuffers(1, &t.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    // Depth is a renderbuffer because no later pass samples it. It is attached just where geometry
    // is drawn straight into the target.
    if (depth) {
      gl::GenRenderbuffers(1, &t.depth);
      gl::BindRenderbuffer(GL_RENDERBUFFER, t.depth);
      gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, tw, th);
      gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    return gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  };

  if (samples_ > 1) {
    // Multisampled colour and depth live in renderbuffers: nothing samples them, and Render
    // resolves the colour into hdr_ with a blit.
    msaa_.width = w;
    msaa_.height = h;
    gl::GenFramebuffers(1, &msaa_.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, msaa_.fbo);
    gl::GenRenderbuffers(1, &msaa_.color);
    gl::BindRenderbuffer(GL_RENDERBUFFER, msaa_.color);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA16F, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_.color);
    gl::GenRenderbuffers(1, &msaa_.depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, msaa_.depth);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_.depth);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning(Str(samples_, "x multisampling is not available; drawing without it"));
      // Multisampling stays off from here on. DestroyTargets has zeroed the stored size, so the
      // call below does not return early, and with samples_ at 0 it skips this branch, so the
      // recursion goes one level deep.
      samples_ = 0;
      DestroyTargets();
      EnsureTargets(w, h);
      return;
    }
  }
  if (!textureTarget(hdr_, w, h, GL_RGBA16F, samples_ == 0))
    Log::Error("the HDR scene framebuffer is incomplete; the picture will be wrong");
  if (!textureTarget(final_, w, h, GL_RGBA8, false)) Log::Error("the final framebuffer is incomplete");
  // Each level halves the one before. 1920x1080 gives 960x540, 480x270, 240x135, 120x67 and 60x33,
  // which is the limit of five. A picture less than 16 pixels wide or high gets no level at all,
  // and Render then leaves bloom out.
  int bw = w / 2, bh = h / 2;
  for (int i = 0; i < kMaxBloomLevels && bw >= 8 && bh >= 8; ++i, bw /= 2, bh /= 2) {
    bloom_.emplace_back();
    textureTarget(bloom_.back(), bw, bh, GL_RGBA16F, false);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
  gl::BindTexture(GL_TEXTURE_2D, 0);
}

// ---- meshes on the GPU ---------------------------------------------------------------------------------

bool GLRenderer::Upload(const Mesh& mesh, GpuMesh& g) {
  // Recorded before the checks below, so a mesh that fails them is not validated and logged again
  // on each frame, but just after its version changes. Until then drawable stays false and
  // PrepareMeshes skips it.
  g.meshId = mesh.id();
  g.version = mesh.version();
  g.drawable = false;
  ++stats_.meshUploads;
  std::string problem = mesh.Validate();
  if (!problem.empty()) {
    Log::Error(Str("mesh '", mesh.name, "' cannot be drawn: ", problem));
    return false;
  }
  // A mesh without triangles is a normal case: nothing to draw and nothing to log.
  if (mesh.triangles.empty()) return false;

  // Eight floats a vertex: position, normal, uv. The vector starts out zeroed, so a mesh without
  // uv gets (0, 0) throughout.
  std::vector<float> interleaved(mesh.vertexCount() * 8);
  // The mesh is const, so missing normals are computed on a scratch copy that holds just the
  // vertices and triangles.
  Mesh withNormals;
  const std::vector<Vector3>* normals = &mesh.normals;
  if (mesh.normals.empty()) {
    withNormals.vertices = mesh.vertices;
    withNormals.triangles = mesh.triangles;
    withNormals.RecalculateNormals();
    normals = &withNormals.normals;
  }
  for (size_t i = 0; i < mesh.vertexCount(); ++i) {
    float* v = &interleaved[i * 8];
    v[0] = mesh.vertices[i].x, v[1] = mesh.vertices[i].y, v[2] = mesh.vertices[i].z;
    v[3] = (*normals)[i].x, v[4] = (*normals)[i].y, v[5] = (*normals)[i].z;
    if (!mesh.uv.empty()) v[6] = mesh.uv[i].x, v[7] = mesh.uv[i].y;
  }
  // The vertex array and buffers are made once for a slot; a later version of the mesh refills
  // them. The layout is fixed: 0 to 2 per vertex, then 3 to 6 for the model matrix, 7 colour, 8
  // emission and 9 tiling per instance, as DrawMeshBatches sets them.
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const GLsizei stride = 8 * sizeof(float);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
    // Per-instance attributes; their pointers are set per batch.
    for (GLuint a = 3; a <= 9; ++a) {
      gl::EnableVertexAttribArray(a);
      gl::VertexAttribDivisor(a, 1);
    }
  } else {
    // Binding the vertex array restores its element buffer but not the array buffer, which has to
    // be bound by hand before BufferData.
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  }
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                 GL_STATIC_DRAW);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(uint32_t)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
  // Unbound so that a later element buffer binding cannot land in this mesh's vertex array.
  gl::BindVertexArray(0);
  g.indexCount = static_cast<GLsizei>(mesh.triangles.size());
  g.drawable = true;
  return true;
}

uint32_t GLRenderer::Resident(const Mesh* mesh) {
  // Finds or assigns the slot for a mesh and uploads it if its id or version has moved on. A slot
  // keeps its number until ReleaseMesh, so batches can store the number. The slot is returned even
  // when the upload failed, so callers must check drawable.
  auto it = meshSlots_.find(mesh);
  uint32_t slot;
  if (it != meshSlots_.end()) {
    slot = it->second;
  } else {
    if (!freeSlots_.empty()) {
      slot = freeSlots_.back();
      freeSlots_.pop_back();
    } else {
      slot = static_cast<uint32_t>(gpuMeshes_.size());
      gpuMeshes_.emplace_back();
    }
    meshSlots_.emplace(mesh, slot);
  }
  // Taken after the emplace_back above, which may move the whole vector and leave an earlier
  // reference dangling.
  GpuMesh& g = gpuMeshes_[slot];
  // A different id at the same address is a new mesh in a dead one's memory.
  if (g.meshId != mesh->id() || g.version != mesh->version()) Upload(*mesh, g);
  // Shadow casters outside the view come through here too, so they also count as used.
  g.lastUsed = frameNumber_;
  return slot;
}

void GLRenderer::ReleaseMesh(const Mesh* mesh) {
  // The pointer serves just as a key and is not dereferenced, so this works for a mesh that is
  // already gone. It must not run between PrepareMeshes and the draws, whose batches still refer
  // to the slot.
  auto it = meshSlots_.find(mesh);
  if (it == meshSlots_.end()) return;
  GpuMesh& g = gpuMeshes_[it->second];
  if (g.vao) gl::DeleteVertexArrays(1, &g.vao);
  if (g.vbo) gl::DeleteBuffers(1, &g.vbo);
  if (g.ibo) gl::DeleteBuffers(1, &g.ibo);
  // With the names back at zero, the next mesh given this slot makes new buffers in Upload.
  g = GpuMesh();
  freeSlots_.push_back(it->second);
  meshSlots_.erase(it);
}

void GLRenderer::CollectGarbage() {
  // Meshes nobody has drawn for ten seconds or so give their buffers back.
  constexpr uint64_t kIdleFrames = 600;
  // The scan runs on each 120th frame. A mesh last used at frame 100 goes at frame 720, since 100
  // + 600 < 720; one last used at frame 120 just misses that and goes at 840.
  if (frameNumber_ % 120 != 0) return;
  for (auto it = meshSlots_.begin(); it != meshSlots_.end();) {
    const Mesh* mesh = it->first;
    // Step on first: ReleaseMesh erases the entry of this mesh, which would invalidate an iterator
    // still pointing at it.
    ++it;
    if (gpuMeshes_[meshSlots_[mesh]].lastUsed + kIdleFrames < frameNumber_) ReleaseMesh(mesh);
  }
}

// ---- textures ------------------------------------------------------------------------------------------

void GLRenderer::ResolveTextures(const RenderFrame& frame) {
  // Both the list of paths and the cache's generation must match the last resolve; then the ids in
  // frameTextures_ are still good and no lookup is made.
  if (frame.textures == resolvedPaths_ && textures_->generation() == resolvedGeneration_) return;
  resolvedPaths_ = frame.textures;
  frameTextures_.resize(frame.textures.size());
  for (size_t i = 0; i < frame.textures.size(); ++i) frameTextures_[i] = textures_->Get(frame.textures[i]).id;
  // Read after the Get calls, so a change they cause themselves does not force another resolve on
  // the next frame.
  resolvedGeneration_ = textures_->generation();
}

GLuint GLRenderer::FrameTexture(int index, GLuint fallback) const {
  // A negative index means the draw has no texture. An index past the list gets the same fallback
  // instead of a read out of bounds.
  if (index < 0 || static_cast<size_t>(index) >= frameTextures_.size()) return fallback;
  return frameTextures_[index];
}

// ---- meshes ------------------------------------------------------------------------------------------

Frustum Frustum::FromViewProjection(const Matrix4x4& m) {
  // Each plane is the last row of the matrix plus or minus another row (GL clip space, -w..w).
  Frustum f;
  // m is indexed column first, so a row gathers the same element from each column.
  auto row = [&](int r) { return std::array<float, 4>{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
  const auto w = row(3);
  for (int axis = 0; axis < 3; ++axis) {
    const auto a = row(axis);
    for (int sign = 0; sign < 2; ++sign) {
      // Sign 0 gives w + a >= 0, the lower bound on this axis, and sign 1 gives w - a >= 0, the
      // upper one. The planes therefore come out as left, right, bottom, top, near, far, with
      // their normals pointing inwards.
      float s = sign ? -1.f : 1.f;
      Vector3 n{w[0] + s * a[0], w[1] + s * a[1], w[2] + s * a[2]};
      float d = w[3] + s * a[3];
      float len = n.magnitude();
      // The normal and the distance are divided together, so the plane stays where it was. A row
      // combination without a direction is left as it is rather than divided by zero.
      if (len > 0.f) n /= len, d /= len;
      f.planes[axis * 2 + sign] = {n, d};
    }
  }
  return f;
}

bool Frustum::Touches(const Box& b) const {
  for (const Plane& p : planes) {
    // The reach is how far the box extends from its centre along the normal. An axis-aligned box
    // with half sizes 1, 2, 3 reaches 1 along x, so a centre 1.5 outside an x plane rejects it and
    // 0.5 outside does not. A box near a frustum corner can pass although it lies outside; a box
    // that overlaps the frustum is not rejected.
    float reach = std::fabs(Vector3::Dot(p.normal, b.halfAxes[0])) + std::fabs(Vector3::Dot(p.normal, b.halfAxes[1])) +
                  std::fabs(Vector3::Dot(p.normal, b.halfAxes[2]));
    if (Vector3::Dot(p.normal, b.center) + p.distance < -reach) return false;
  }
  return true;
}

namespace {
// The mesh's local bounds carried into world space (exact for boxes, tight for long thin things).
Frustum::Box WorldBox(const MeshDraw& d) {
  const Matrix4x4& w = d.world;
  Vector3 e = d.mesh->bounds.extents();
  Frustum::Box b;
  b.center = w.MultiplyPoint(d.mesh->bounds.center);
  // Each matrix column is the image of a local axis, so scaling it by the half size keeps the box
  // turned with the mesh instead of growing it to fit the world axes.
  b.halfAxes[0] = Vector3(w.m[0][0], w.m[0][1], w.m[0][2]) * e.x;
  b.halfAxes[1] = Vector3(w.m[1][0], w.m[1][1], w.m[1][2]) * e.y;
  b.halfAxes[2] = Vector3(w.m[2][0], w.m[2][1], w.m[2][2]) * e.z;
  return b;
}
}  // namespace

// Turns the frame's meshes into instance data and batches in two steps: a loop that culls, picks
// the level of detail and files each draw under a sort key, then emit, which walks the sorted
// keys. A null light means no shadows are wanted, so nothing is filed as a caster. It must run
// before ShadowPass and the scene draws.
void GLRenderer::PrepareMeshes(const RenderFrame& frame, const Frustum& view, const Frustum* light, Vector3 forward,
                               Vector3 cameraPosition, float pixelsPerUnit) {
  // Clearing keeps the vectors' memory, so a steady scene stops allocating after the first frames.
  sortKeys_.clear();
  transparentKeys_.clear();
  shadowKeys_.clear();
  batches_.clear();
  shadowBatches_.clear();
  for (size_t i = 0; i < frame.meshes.size(); ++i) {
    const MeshDraw& d = frame.meshes[i];
    if (!d.mesh) continue;
    const Frustum::Box box = WorldBox(d);
    const bool visible = view.Touches(box);
    const bool transparent = d.color.a < 0.999f;
    // A mesh outside the view can still throw a shadow into it, so it counts as culled just when
    // both tests fail. Transparent meshes cast none.
    const bool casts = light && d.castShadows && !transparent && light->Touches(box);
    if (!visible && !casts) {
      ++stats_.culled;
      continue;
    }
    // Small on screen: the coarsest stand-in that is still fine at that size.
    const Mesh* mesh = d.mesh;
    if (mesh->coarser) {
      // The size is the box's bounding radius in pixels. With a 1080 pixel high picture and a 60
      // degree field of view, pixelsPerUnit is about 935, so a radius of 1 at depth 100 covers
      // some 9 pixels. At or behind the camera the size counts as infinite, which keeps the finest
      // mesh.
      float depth = Vector3::Dot(box.center - cameraPosition, forward);
      float radius = std::sqrt(box.halfAxes[0].sqrMagnitude() + box.halfAxes[1].sqrMagnitude() +
                               box.halfAxes[2].sqrMagnitude());
      float pixels = depth > 1e-3f ? radius * pixelsPerUnit / depth : Mathf::Infinity;
      while (mesh->coarser && pixels < mesh->coarserBelowPixels) mesh = mesh->coarser.get();
    }
    // Asked for after culling, so meshes out of view are not uploaded and those no longer seen
    // grow old for CollectGarbage.
    uint32_t slot = Resident(mesh);
    if (!gpuMeshes_[slot].drawable) continue;
    const uint32_t index = static_cast<uint32_t>(i);
    if (casts) shadowKeys_.emplace_back(slot, index);
    if (!visible) continue;
    if (transparent) {
      transparentKeys_.push_back({Vector3::Dot(box.center - cameraPosition, forward), slot, index});
      continue;
    }
    // No texture becomes 0 and texture n becomes n + 1, capped at 0xFFFFF so that it cannot run
    // into the mirrored flag at bit 63. The order is winding, then texture, then mesh: texture 2
    // with slot 5, unmirrored, gives (3 << 32) | 5. Draws that can share a batch thus end up side
    // by side.
    uint64_t tex = d.texture < 0 ? 0u : static_cast<uint64_t>(std::min(d.texture, 0xFFFFE)) + 1u;
    uint64_t key = (static_cast<uint64_t>(Mirrored(d.world)) << 63) | (tex << 32) | slot;
    sortKeys_.emplace_back(key, index);
  }
  // Equal keys fall back to the draw index, so the order does not change between frames.
  std::sort(sortKeys_.begin(), sortKeys_.end());
  // Far to near, for blending.
  std::sort(transparentKeys_.begin(), transparentKeys_.end(),
            [](const TransparentKey& a, const TransparentKey& b) { return a.depth > b.depth; });
  std::sort(shadowKeys_.begin(), shadowKeys_.end());

  // Sized once for all three lists, so emit can write at n without growing the vector.
  instances_.resize(sortKeys_.size() + transparentKeys_.size() + shadowKeys_.size());
  uint32_t n = 0;
  // Writes the next instance and either extends the last batch or opens a new one. Instances sit
  // in the buffer in draw order, so just neighbours can merge: far to near draws of meshes A, A,
  // B, A make three batches. Without full, colour, emission and tiling keep stale values, which
  // the shadow pass does not read.
  auto emit = [&](std::vector<MeshBatch>& batches, uint32_t slot, uint32_t drawIndex, bool full) {
    const MeshDraw& d = frame.meshes[drawIndex];
    MeshInstance& inst = instances_[n];
    std::memcpy(inst.model, d.world.data(), sizeof inst.model);
    GLuint tex = 0;
    bool mirrored = false;
    if (full) {
      ToLinear(d.color, inst.color);
      ToLinear(d.emission, inst.emission);
      // ToLinear has just put the emission's alpha here. It is replaced by the receive-shadows
      // flag, so this line has to follow the call.
      inst.emission[3] = d.receiveShadows ? 1.f : 0.f;
      inst.tiling[0] = d.textureScale.x;
      inst.tiling[1] = d.textureScale.y;
      inst.tiling[2] = d.textureOffset.x;
      inst.tiling[3] = d.textureOffset.y;
      tex = FrameTexture(d.texture, textures_->white().id);
      mirrored = Mirrored(d.world);
    }
    MeshBatch* last = batches.empty() ? nullptr : &batches.back();
    if (last && last->gpuMesh == slot && last->texture == tex && last->mirrored == mirrored &&
        last->first + last->count == n)
      ++last->count;
    else
      batches.push_back({slot, tex, n, 1, mirrored});
    ++n;
    stats_.triangles += gpuMeshes_[slot].indexCount / 3;
  };
  for (const auto& [key, index] : sortKeys_) emit(batches_, static_cast<uint32_t>(key & 0xFFFFFFFFu), index, true);
  opaqueBatchEnd_ = batches_.size();
  for (const TransparentKey& t : transparentKeys_) emit(batches_, t.slot, t.index, true);
  // At this point n covers the draws in view; shadow casters are appended next and counted
  // separately. The triangle count includes both.
  stats_.meshInstances = static_cast<int>(n);
  for (const auto& [slot, index] : shadowKeys_) emit(shadowBatches_, slot, index, false);
  stats_.shadowCasters = static_cast<int>(shadowKeys_.size());
  // One upload serves both the shadow pass and the scene, and each batch finds its part through
  // first.
  Stream(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, instances_.data(), n * sizeof(MeshInstance));
}

void GLRenderer::DrawMeshBatches(const MeshBatch* begin, const MeshBatch* end, bool shadowPass) {
  const GLsizei stride = sizeof(MeshInstance);
  // No generated texture is expected to carry this name, so the first batch binds its own.
  GLuint boundTexture = ~0u;
  GLenum frontFace = GL_CW;
  gl::FrontFace(GL_CW);
  for (const MeshBatch* b = begin; b != end; ++b) {
    const GpuMesh& g = gpuMeshes_[b->gpuMesh];
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // GL 3.3 has no base instance parameter, so a batch starts further into the buffer by moving
    // the attribute pointers. A batch with first = 10 reads from 10 * sizeof(MeshInstance). The
    // matrix is taken from offset 0, so model has to stay the first member.
    size_t base = static_cast<size_t>(b->first) * sizeof(MeshInstance);
    for (GLuint k = 0; k < 4; ++k)
      gl::VertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + k * 4 * sizeof(float)));
    if (!shadowPass) {
      gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, color)));
      gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, emission)));
      gl::VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, tiling)));
      if (b->texture != boundTexture) {
        gl::BindTexture(GL_TEXTURE_2D, b->texture);
        boundTexture = b->texture;
      }
      // Clockwise triangles face front. A mirrored mesh shows its triangles the other way round,
      // so the rule is swapped, or back-face culling would remove the wrong side. The shadow pass
      // does not cull and skips this.
      GLenum want = b->mirrored ? GL_CCW : GL_CW;
      if (want != frontFace) {
        gl::FrontFace(want);
        frontFace = want;
      }
    }
    gl::DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b->count));
    ++stats_.drawCalls;
  }
  gl::FrontFace(GL_CW);
}

GLRenderer::ShadowSetup GLRenderer::FitShadowMap(const RenderFrame& frame) const {
  const RenderCamera& cam = frame.camera;
  Vector3 dir = frame.light.direction.normalized();
  // The map covers a square of side 2 * radius. Unless the frame names a focus, its centre lies
  // radius ahead of the camera, so along the view it reaches from the camera to shadowDistance.
  float radius = std::max(frame.shadowDistance * 0.5f, 1.f);
  Vector3 focus = frame.shadowFocus ? *frame.shadowFocus : cam.position + cam.rotation * Vector3::forward() * radius;

  RenderCamera light;
  // For light that falls almost straight down, up would be nearly parallel to the direction and
  // give no usable sideways axis, so forward takes its place.
  light.rotation = Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
  Vector3 right = light.rotation * Vector3::right(), up = light.rotation * Vector3::up();
  // Move the square in whole texels only, so shadow edges do not crawl as the camera moves.
  ShadowSetup s;
  s.texelWorld = 2.f * radius / config_.shadowMapSize;
  float fx = Vector3::Dot(focus, right), fy = Vector3::Dot(focus, up);
  // Rounds the focus down to a whole texel along both light axes. With a texel of 0.5, fx = 3.7
  // gives floor(7.4) * 0.5 = 3.5, a move of -0.2.
  focus += right * (std::floor(fx / s.texelWorld) * s.texelWorld - fx) +
           up * (std::floor(fy / s.texelWorld) * s.texelWorld - fy);
  light.position = focus;

  // Casters well above the focus (towards the light) still land in the map.
  const float zNear = -(radius + 100.f), zFar = radius + 20.f;
  // Maps zNear..zFar to -1..1. With a radius of 30 the range is -130 to 50: z = -130 gives (-260 +
  // 80) / 180 = -1 and z = 50 gives (100 + 80) / 180 = 1. zNear is negative because the light
  // camera sits at the focus itself, amid the scene.
  Matrix4x4 ortho;
  ortho.m[0][0] = 1.f / radius;
  ortho.m[1][1] = 1.f / radius;
  ortho.m[2][2] = 2.f / (zFar - zNear);
  ortho.m[3][2] = -(zFar + zNear) / (zFar - zNear);
  s.lightViewProj = ortho * CameraMath::View(light);
  // Takes clip space -1..1 to the 0..1 range of texture coordinates and stored depth, so the mesh
  // shader can look up the map directly: -1 becomes 0 and 0 becomes 0.5.
  Matrix4x4 bias;
  bias.m[0][0] = bias.m[1][1] = bias.m[2][2] = 0.5f;
  bias.m[3][0] = bias.m[3][1] = bias.m[3][2] = 0.5f;
  s.shadowMatrix = bias * s.lightViewProj;
  s.frustum = Frustum::FromViewProjection(s.lightViewProj);
  return s;
}

void GLRenderer::ShadowPass(const ShadowSetup& setup) {
  const int size = config_.shadowMapSize;
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::Viewport(0, 0, size, size);
  // Clear obeys the depth mask, so writing has to be on before the map is cleared.
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  // Both faces cast, so single-sided quads and planes throw shadows too; slope-scaled offset keeps lit
  // surfaces from shadowing themselves.
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  gl::PolygonOffset(2.f, 4.f);
  gl::UseProgram(prog_.shadow);
  gl::UniformMatrix4fv(prog_.shadowLightViewProj, 1, GL_FALSE, setup.lightViewProj.data());
  DrawMeshBatches(shadowBatches_.data(), shadowBatches_.data() + shadowBatches_.size(), true);
  // Switched off again so the scene's depths are not shifted. Culling stays disabled here; Render
  // turns it back on.
  gl::Disable(GL_POLYGON_OFFSET_FILL);
}

// ---- particles and trails ----------------------------------------------------------------------------

void GLRenderer::DrawBlendBatches(const std::vector<BlendBatch>& batches, GLenum mode, GLsizei verts, bool indexed) {
  // Draws batches in the given order, changing the blend function just where it differs. The
  // caller has bound the program, the vertex array and the vertex buffer and has enabled blending.
  // For indexed batches first and count are indices; otherwise they are instances, each of verts
  // vertices.
  bool additive = false;
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (const BlendBatch& b : batches) {
    if (b.additive != additive) {
      additive = b.additive;
      // Adding with GL_ONE brightens what is behind; the other mode covers it by the source's
      // alpha.
      gl::BlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    gl::BindTexture(GL_TEXTURE_2D, b.texture);
    if (indexed) {
      gl::DrawElements(mode, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT, Offset(b.first * sizeof(uint32_t)));
    } else {
      const GLsizei stride = sizeof(BillboardInstance);
      size_t base = b.first * sizeof(BillboardInstance);
      gl::VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(BillboardInstance, positionSize)));
      gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(BillboardInstance, color)));
      gl::VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(BillboardInstance, rotation)));
      gl::DrawArraysInstanced(mode, 0, verts, static_cast<GLsizei>(b.count));
    }
    ++stats_.drawCalls;
  }
}

void GLRenderer::DrawBillboards(const RenderFrame& frame, const Matrix4x4& viewProj, const RenderCamera& cam) {
  if (frame.billboards.empty()) return;
  Vector3 forward = cam.rotation * Vector3::forward();
  depthKeys_.clear();
  for (size_t i = 0; i < frame.billboards.size(); ++i) {
    float depth = Vector3::Dot(frame.billboards[i].position - cam.position, forward);
    // Billboards whose centre lies at or behind the camera plane are dropped before sorting.
    if (depth > 0.f) depthKeys_.emplace_back(depth, static_cast<uint32_t>(i));
  }
  std::sort(depthKeys_.begin(), depthKeys_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  billboardInstances_.resize(depthKeys_.size());
  blendBatches_.clear();
  uint32_t n = 0;
  for (const auto& [depth, index] : depthKeys_) {
    const RenderBillboard& b = frame.billboards[index];
    BillboardInstance& inst = billboardInstances_[n];
    inst.positionSize[0] = b.position.x;
    inst.positionSize[1] = b.position.y;
    inst.positionSize[2] = b.position.z;
    inst.positionSize[3] = b.size;
    ToLinear(b.color, inst.color);
    inst.rotation = b.rotation * Mathf::Deg2Rad;
    GLuint tex = FrameTexture(b.texture, textures_->dot().id);
    // Just neighbours merge, so the far to near order survives: textures A, B, A in depth order
    // take three draw calls.
    if (!blendBatches_.empty() && blendBatches_.back().texture == tex && blendBatches_.back().additive == b.additive)
      ++blendBatches_.back().count;
    else
      blendBatches_.push_back({tex, b.additive, n, 1});
    ++n;
  }
  // Reached with nothing to draw when all billboards lie behind the camera.
  if (!n) return;
  Stream(GL_ARRAY_BUFFER, billboardBuffer_, billboardCapacity_, billboardInstances_.data(),
         n * sizeof(BillboardInstance));
  gl::UseProgram(prog_.billboard);
  gl::UniformMatrix4fv(prog_.billboardViewProj, 1, GL_FALSE, viewProj.data());
  Vector3 right = cam.rotation * Vector3::right(), up = cam.rotation * Vector3::up();
  // The camera's own axes go to the shader, so it can spread each quad parallel to the screen from
  // its centre.
  gl::Uniform3f(prog_.billboardRight, right.x, right.y, right.z);
  gl::Uniform3f(prog_.billboardUp, up.x, up.y, up.z);
  gl::BindVertexArray(billboardVao_);
  gl::BindBuffer(GL_ARRAY_BUFFER, billboardBuffer_);
  DrawBlendBatches(blendBatches_, GL_TRIANGLE_STRIP, 4, false);
}

void GLRenderer::DrawRibbons(const RenderFrame& frame, const Matrix4x4& viewProj, Vector3 cameraPosition) {
  if (frame.ribbons.empty()) return;
  ribbonVertices_.clear();
  ribbonIndices_.clear();
  blendBatches_.clear();
  const size_t pointCount = frame.ribbonPoints.size();
  for (const Ribbon& r : frame.ribbons) {
    // The range is checked by subtraction, as a sum of start and count could wrap around. With 10
    // points, a ribbon that starts at 8 with 3 points is skipped because 3 > 2. Ribbons of fewer
    // than two points have no length to draw.
    if (r.pointCount < 2 || r.firstPoint > pointCount || r.pointCount > pointCount - r.firstPoint) continue;
    const RibbonPoint* pts = &frame.ribbonPoints[r.firstPoint];
    const uint32_t count = r.pointCount;
    float total = 0.f;
    for (uint32_t i = 1; i < count; ++i) total += Vector3::Distance(pts[i - 1].position, pts[i].position);
    const uint32_t base = static_cast<uint32_t>(ribbonVertices_.size());
    const uint32_t firstIndex = static_cast<uint32_t>(ribbonIndices_.size());
    // Kept from point to point: where the trail stands still or runs straight at the camera the
    // cross product vanishes, and the last good direction is used again.
    Vector3 side = Vector3::right();
    float along = 0.f;
    for (uint32_t i = 0; i < count; ++i) {
      const RibbonPoint& p = pts[i];
      if (i > 0) along += Vector3::Distance(pts[i - 1].position, p.position);
      // The direction runs from the previous point to the next; at the two ends the point itself
      // stands in for the missing neighbour.
      Vector3 tangent = pts[std::min(i + 1, count - 1)].position - pts[i > 0 ? i - 1 : 0].position;
      // Across the trail and across the view, so the strip faces the camera as it twists.
      Vector3 s = Vector3::Cross(tangent, cameraPosition - p.position);
      if (s.sqrMagnitude() > 1e-12f) side = s.normalized();
      // u follows the distance travelled, so the texture does not bunch up where points lie close
      // together. If all points coincide it falls back to the point's index; count is at least 2,
      // so there is no division by zero.
      float u = total > 0.f ? along / total : static_cast<float>(i) / (count - 1);
      RibbonVertex a, b;
      Vector3 pa = p.position - side * (p.width * 0.5f), pb = p.position + side * (p.width * 0.5f);
      a.position[0] = pa.x, a.position[1] = pa.y, a.position[2] = pa.z;
      b.position[0] = pb.x, b.position[1] = pb.y, b.position[2] = pb.z;
      a.uv[0] = b.uv[0] = u;
      a.uv[1] = 0.f;
      b.uv[1] = 1.f;
      ToLinear(p.color, a.color);
      std::memcpy(b.color, a.color, sizeof a.color);
      ribbonVertices_.push_back(a);
      ribbonVertices_.push_back(b);
      if (i > 0) {
        // Two triangles join the vertex pair of the previous point to this one. For the first
        // segment of the first ribbon v is 0, giving 0, 1, 2 and 1, 3, 2. Three points make 6
        // vertices and 12 indices.
        uint32_t v = base + (i - 1) * 2;
        ribbonIndices_.insert(ribbonIndices_.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
      }
    }
    GLuint tex = FrameTexture(r.texture, textures_->white().id);
    // Indices count from the start of the shared vertex buffer and follow on from each other, so
    // ribbons with the same texture and mode merge by adding up their counts.
    uint32_t added = static_cast<uint32_t>(ribbonIndices_.size()) - firstIndex;
    if (!blendBatches_.empty() && blendBatches_.back().texture == tex && blendBatches_.back().additive == r.additive)
      blendBatches_.back().count += added;
    else
      blendBatches_.push_back({tex, r.additive, firstIndex, added});
  }
  if (ribbonIndices_.empty()) return;
  // Bound before the uploads: the element buffer binding made by Stream goes into the current
  // vertex array, and without this it would replace the index buffer of whatever mesh was drawn
  // last.
  gl::BindVertexArray(ribbonVao_);
  Stream(GL_ARRAY_BUFFER, ribbonVbo_, ribbonVertexCapacity_, ribbonVertices_.data(),
         ribbonVertices_.size() * sizeof(RibbonVertex));
  Stream(GL_ELEMENT_ARRAY_BUFFER, ribbonIbo_, ribbonIndexCapacity_, ribbonIndices_.data(),
         ribbonIndices_.size() * sizeof(uint32_t));
  gl::UseProgram(prog_.ribbon);
  gl::UniformMatrix4fv(prog_.ribbonViewProj, 1, GL_FALSE, viewProj.data());
  DrawBlendBatches(blendBatches_, GL_TRIANGLES, 0, true);
}

// ---- post-processing -----------------------------------------------------------------------------------

void GLRenderer::Bloom(const RenderFrame& frame) {
  // First goes down the chain, each level reading the one before it, then back up, adding each
  // level onto the next larger one. The result ends up in bloom_[0], where the composite reads it.
  gl::BindVertexArray(emptyVao_);
  gl::Disable(GL_BLEND);
  const Target* src = &hdr_;
  gl::UseProgram(prog_.prefilter);
  gl::Uniform1f(prog_.prefilterThreshold, std::max(frame.post.bloomThreshold, 0.f));
  for (size_t i = 0; i < bloom_.size(); ++i) {
    const Target& dst = bloom_[i];
    // Level 0 reads the scene through the threshold filter; from level 1 on the plain downsampling
    // program takes over.
    if (i == 1) gl::UseProgram(prog_.down);
    gl::BindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
    gl::Viewport(0, 0, dst.width, dst.height);
    gl::BindTexture(GL_TEXTURE_2D, src->color);
    // The texel size is that of the source, since the shader samples there, not in the smaller
    // target.
    gl::Uniform2f(i == 0 ? prog_.prefilterTexel : prog_.downTexel, 1.f / src->width, 1.f / src->height);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    src = &dst;
  }
  gl::UseProgram(prog_.up);
  gl::Enable(GL_BLEND);
  // One plus one adds the smaller level to what the way down left in the larger one, so no extra
  // targets are needed.
  gl::BlendFunc(GL_ONE, GL_ONE);
  // With five levels i runs 4, 3, 2, 1. With a single level the loop does not run and bloom_[0] is
  // used as it is.
  for (size_t i = bloom_.size(); i-- > 1;) {
    const Target& from = bloom_[i];
    const Target& to = bloom_[i - 1];
    gl::BindFramebuffer(GL_FRAMEBUFFER, to.fbo);
    gl::Viewport(0, 0, to.width, to.height);
    gl::BindTexture(GL_TEXTURE_2D, from.color);
    gl::Uniform2f(prog_.upTexel, 1.f / from.width, 1.f / from.height);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
  }
  gl::Disable(GL_BLEND);
}

// ---- the frame -----------------------------------------------------------------------------------------

void GLRenderer::DrawSky(const RenderFrame& frame, float aspect) {
  // Behind everything: no depth written, so the scene draws over it as over the clear colour.
  const RenderCamera& cam = frame.camera;
  // Half the height of the view at distance 1. At 60 degrees t is about 0.577, and with an aspect
  // of 2 the right vector is about 1.155 long, so forward plus or minus the two vectors reaches
  // the corners of the view.
  const float t = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
  const Vector3 right = cam.rotation * Vector3::right() * (t * aspect), up = cam.rotation * Vector3::up() * t;
  const Vector3 forward = cam.rotation * Vector3::forward();
  float top[4], horizon[4], ground[4];
  ToLinear(frame.sky.top, top);
  ToLinear(frame.sky.horizon, horizon);
  ToLinear(frame.sky.ground, ground);
  gl::DepthMask(GL_FALSE);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::UseProgram(prog_.sky);
  gl::Uniform3f(prog_.skyTop, top[0], top[1], top[2]);
  gl::Uniform3f(prog_.skyHorizon, horizon[0], horizon[1], horizon[2]);
  gl::Uniform3f(prog_.skyGround, ground[0], ground[1], ground[2]);
  gl::Uniform3f(prog_.skyRight, right.x, right.y, right.z);
  gl::Uniform3f(prog_.skyUp, up.x, up.y, up.z);
  gl::Uniform3f(prog_.skyForward, forward.x, forward.y, forward.z);
  gl::BindVertexArray(emptyVao_);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  gl::BindVertexArray(0);
  // Puts back the state that Render set up before the call and that the opaque meshes rely on.
  gl::Enable(GL_CULL_FACE);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthMask(GL_TRUE);
}

Vector2Int GLRenderer::RenderSize(Vector2Int drawable) const {
  // A chosen resolution counts just when it fits in the window both ways. In a 1920x1080 window
  // 1280x720 is used, while 1280x1200 is ignored in favour of the full size.
  if (resolution_.x > 0 && resolution_.y > 0 && resolution_.x <= drawable.x && resolution_.y <= drawable.y)
    return resolution_;
  return drawable;
}

void GLRenderer::Render(const RenderFrame& frame, const UiCallback& ui) {
  stats_ = RenderStats();
  const Vector2Int window = window_.DrawableSize();
  // A minimised window has no area. Leaving before the frame number moves keeps meshes from ageing
  // meanwhile and avoids a zero height in the aspect below.
  if (window.x <= 0 || window.y <= 0) return;
  const Vector2Int size = RenderSize(window);
  ++frameNumber_;
  // This may turn multisampling off, so it has to come before samples_ decides which target the
  // scene goes to.
  EnsureTargets(size.x, size.y);
  ResolveTextures(frame);

  const RenderCamera& cam = frame.camera;
  const float aspect = static_cast<float>(size.x) / size.y;
  const Matrix4x4 viewProj = CameraMath::Projection(cam, aspect) * CameraMath::View(cam);
  const Vector3 forward = cam.rotation * Vector3::forward();

  Vector3 toLight = -frame.light.direction.normalized();
  const bool wantShadows = frame.shadows != ShadowQuality::Off && frame.light.intensity > 0.f &&
                           frame.light.shadowStrength > 0.f && toLight != Vector3::zero();
  ShadowSetup shadow;
  if (wantShadows) shadow = FitShadowMap(frame);
  // Pixels covered by one world unit at depth 1; PrepareMeshes divides by the real depth.
  const float pixelsPerUnit = 0.5f * size.y / std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad);
  PrepareMeshes(frame, Frustum::FromViewProjection(viewProj), wantShadows ? &shadow.frustum : nullptr, forward,
                cam.position, pixelsPerUnit);
  // Without casters the pass is skipped and the shader is told to use no shadows, so old contents
  // of the map are not sampled.
  const bool shadows = wantShadows && !shadowBatches_.empty();
  if (shadows) ShadowPass(shadow);

  // Scene, in linear HDR.
  const Target& scene = samples_ > 1 ? msaa_ : hdr_;
  gl::BindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
  gl::Viewport(0, 0, size.x, size.y);
  float clear[4];
  ToLinear(frame.clearColor, clear);
  gl::ClearColor(clear[0], clear[1], clear[2], 1.f);
  // The end of the blended section is not the sole place that touches the depth mask, and a clear
  // with writing off would leave old depths behind.
  gl::DepthMask(GL_TRUE);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_BACK);
  gl::Disable(GL_BLEND);
  if (frame.sky.enabled) DrawSky(frame, aspect);

  const MeshProgram& mp = prog_.mesh;
  gl::UseProgram(mp.id);
  gl::UniformMatrix4fv(mp.viewProj, 1, GL_FALSE, viewProj.data());
  gl::Uniform3f(mp.cameraPosition, cam.position.x, cam.position.y, cam.position.z);
  gl::Uniform3f(mp.toLight, toLight.x, toLight.y, toLight.z);
  float light[4], ambient[4];
  ToLinear(frame.light.color, light);
  ToLinear(frame.ambientColor, ambient);
  const float intensity = std::max(frame.light.intensity, 0.f);
  gl::Uniform3f(mp.lightColor, light[0] * intensity, light[1] * intensity, light[2] * intensity);
  gl::Uniform3f(mp.ambient, ambient[0], ambient[1], ambient[2]);
  float fog[4];
  ToLinear(frame.sky.fogColor, fog);
  // Fog belongs to the sky settings: with the sky disabled its density is sent as 0.
  gl::Uniform4f(mp.fog, fog[0], fog[1], fog[2], frame.sky.enabled ? std::max(frame.sky.fogDensity, 0.f) : 0.f);
  gl::Uniform1i(mp.shadowMode, shadows ? (frame.shadows == ShadowQuality::Hard ? 1 : 2) : 0);
  gl::UniformMatrix4fv(mp.shadowMatrix, 1, GL_FALSE, shadow.shadowMatrix.data());
  gl::Uniform3f(mp.shadowParams, shadow.texelWorld, 1.f / config_.shadowMapSize, Mathf::Clamp01(frame.light.shadowStrength));
  gl::ActiveTexture(GL_TEXTURE0 + kShadowUnit);
  gl::BindTexture(GL_TEXTURE_2D, shadowMap_);
  // Hard shadows compare a single texel, while linear filtering blends neighbouring comparisons.
  // The parameters are stored in the texture, so they are touched just when the mode changes.
  GLint filter = frame.shadows == ShadowQuality::Hard ? GL_NEAREST : GL_LINEAR;
  if (filter != shadowFilter_) {
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    shadowFilter_ = filter;
  }
  // Back to unit 0 before drawing, because DrawMeshBatches binds its textures to whichever unit is
  // active and would otherwise replace the shadow map.
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindSampler(0, repeatSampler_);
  DrawMeshBatches(batches_.data(), batches_.data() + opaqueBatchEnd_, false);

  // Blended things: transparent meshes far to near, then trails and particles, none writing depth.
  gl::Enable(GL_BLEND);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Depth testing stays on, so opaque things still hide blended ones, but blended things do not
  // cut each other out.
  gl::DepthMask(GL_FALSE);
  DrawMeshBatches(batches_.data() + opaqueBatchEnd_, batches_.data() + batches_.size(), false);
  // Ribbons, billboards and the full-screen passes sample with the settings of their own textures,
  // so the repeating sampler must go first.
  gl::BindSampler(0, 0);
  // Ribbons and billboards are flat strips whose winding depends on the viewpoint, so both sides
  // are drawn.
  gl::Disable(GL_CULL_FACE);
  DrawRibbons(frame, viewProj, cam.position);
  DrawBillboards(frame, viewProj, cam);
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_DEPTH_TEST);

  if (samples_ > 1) {
    // Resolves the samples into hdr_, which bloom and the composite can read as a texture. GL
    // wants both rectangles to be the same size for this.
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, hdr_.fbo);
    gl::BlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  // At least one level is required because the composite divides by their number: five levels at
  // an intensity of 1 are scaled to 2 / 5 = 0.4.
  const bool bloom = frame.post.bloom && frame.post.bloomIntensity > 0.f && !bloom_.empty();
  if (bloom) Bloom(frame);

  // To the final picture: bloom, vignette, back to sRGB.
  gl::BindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
  gl::Viewport(0, 0, size.x, size.y);
  gl::BindVertexArray(emptyVao_);
  gl::UseProgram(prog_.composite);
  gl::ActiveTexture(GL_TEXTURE1);
  // Takes over the unit that held the shadow map. Without bloom nothing is bound and the intensity
  // is sent as 0.
  gl::BindTexture(GL_TEXTURE_2D, bloom ? bloom_[0].color : 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, hdr_.color);
  // The chain adds every level onto the first, so scale back to roughly one level's worth.
  gl::Uniform1f(prog_.compBloomIntensity, bloom ? frame.post.bloomIntensity * 2.f / bloom_.size() : 0.f);
  float vignette[4];
  ToLinear(frame.post.vignetteColor, vignette);
  gl::Uniform3f(prog_.compVignetteColor, vignette[0], vignette[1], vignette[2]);
  // The floor of 0.01 keeps the smoothness away from zero.
  gl::Uniform2f(prog_.compVignette, Mathf::Clamp01(frame.post.vignetteIntensity),
                Mathf::Clamp(frame.post.vignetteSmoothness, 0.01f, 1.f));
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;

  // UI over everything, straight into the final picture.
  gl::BindVertexArray(0);
  gl::UseProgram(0);
  // The UI is laid out in pixels of the rendered size, not of the window, and the final blit
  // scales it along with the scene. The frame is begun and ended even when there is no callback.
  imgui_.BeginFrame(size.x, size.y);
  if (ui) {
    // Lives just for the call, as does the draw list's frame, so the callback must not keep a
    // pointer to it.
    UiFrame uf;
    uf.drawList = ImGui::GetBackgroundDrawList();
    uf.width = static_cast<float>(size.x);
    uf.height = static_cast<float>(size.y);
    uf.renderer = this;
    ui(uf);
  }
  imgui_.EndFrame();

  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Stretches the picture over the whole window. At equal sizes pixels are copied one to one;
  // otherwise linear filtering smooths the scaling.
  gl::BlitFramebuffer(0, 0, size.x, size.y, 0, 0, window.x, window.y, GL_COLOR_BUFFER_BIT,
                      size == window ? GL_NEAREST : GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);

  // Comes after the last draw, since releasing a mesh empties a slot that this frame's batches
  // refer to.
  CollectGarbage();
  stats_.gpuMeshes = static_cast<int>(meshSlots_.size());
  // One check a frame; the first error is reported, later ones would only repeat it.
  if (GLenum err = gl::GetError(); err != GL_NO_ERROR && !reportedGlError_) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", err);
    Log::Error(Str("OpenGL error ", code, " while drawing a frame"));
    reportedGlError_ = true;
  }
}

bool GLRenderer::ReadPixels(Bitmap& out) {
  // The final target appears with the first frame that has an area. It keeps its contents after
  // presenting, so this returns the last picture drawn, UI included, at the rendered size.
  if (!final_.fbo) return false;
  out.width = final_.width;
  out.height = final_.height;
  // Widened before multiplying, so a large picture does not overflow int.
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
  gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads bottom-up; images are top-down. UI blending leaves alpha below one in places.
  const size_t row = static_cast<size_t>(out.width) * 4;
  // Swaps rows from both ends towards the middle. With a height of 5, rows 0 and 4 and rows 1 and
  // 3 change places and row 2 stays.
  for (int y = 0; y < out.height / 2; ++y)
    std::swap_ranges(out.rgba.begin() + y * row, out.rgba.begin() + (y + 1) * row,
                     out.rgba.begin() + (out.height - 1 - y) * row);
  // Alpha is the fourth byte of each pixel: 3, 7, 11 and so on.
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

bool GLRenderer::SaveScreenshot(const std::string& path, std::string& error) {
  Bitmap image;
  // This is the one way ReadPixels reports failure, so the message can be fixed; a failed write
  // fills in error itself.
  if (!ReadPixels(image)) {
    error = "nothing has been rendered yet";
    return false;
  }
  return WritePng(path, image, error);
}

// ---- UiFrame -------------------------------------------------------------------------------------------

ImFont* UiFrame::Font(float pixelSize, bool bold) const { return renderer->Font(pixelSize, bold); }

// Looks the texture up in the renderer's cache by name, outside the frame's own texture list. size
// may be null when the caller does not need the dimensions.
ImTextureID UiFrame::Texture(const std::string& pathOrName, Vector2Int* size) const {
  const ih::Texture& t = renderer->textures().Get(pathOrName);
  if (size) *size = {t.width, t.height};
  return t.imTextureId();
}

void UiFrame::Image(ImTextureID texture, const Rect& r, const Rect& uv, Color tint) const {
  // Textures are stored bottom-up, like the UI, so only the screen rectangle flips.
  drawList->AddImage(texture, ToScreen({r.x, r.y + r.height}), ToScreen({r.x + r.width, r.y}),
                     ImVec2(uv.x, uv.y + uv.height), ImVec2(uv.x + uv.width, uv.y), ToImColor(tint));
}

// Rectangles have their origin at the bottom left with y upwards, while ImGui wants the top left
// corner first. A rectangle at (10, 20) of 100 by 50 therefore passes (10, 70) and then (110, 20)
// through ToScreen.
void UiFrame::FilledRect(const Rect& r, Color color, float rounding) const {
  drawList->AddRectFilled(ToScreen({r.x, r.y + r.height}), ToScreen({r.x + r.width, r.y}), ToImColor(color), rounding);
}

void UiFrame::Text(Vector2 topLeft, std::string_view text, float pixelSize, Color color, bool bold) const {
  // The end pointer is passed because a string_view need not end in a zero byte.
  drawList->AddText(Font(pixelSize, bold), pixelSize, ToScreen(topLeft), ToImColor(color), text.data(),
                    text.data() + text.size());
}

}  // namespace ih
