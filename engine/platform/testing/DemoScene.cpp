/*
 * Builds a fixed 3D scene and a UI overlay from constants, with no clock or random input.
 * RegisterTextures uploads a generated checker under a name that BuildFrame and DrawUi both look
 * up, so it has to run before them. BuildFrame appends meshes, sparks and a ribbon to the frame,
 * while DrawUi mixes ImGui widgets with direct draw-list calls. Objects that tests look for take
 * their positions from the header's constants, so both sides move together.
 */
#include "engine/platform/testing/DemoScene.h"

#include <cmath>

namespace ih::demo {

namespace {

Matrix4x4 At(Vector3 position, Vector3 scale = Vector3::one(), Vector3 euler = Vector3::zero()) {
  return Matrix4x4::TRS(position, Quaternion::Euler(euler), scale);
}

MeshDraw Draw(PrimitiveType type, Matrix4x4 world, Color color) {
  MeshDraw d;
  // The draw holds a raw pointer, so the mesh must stay alive elsewhere until the frame has been
  // rendered.
  d.mesh = Primitives::Get(type).get();
  d.world = world;
  d.color = color;
  return d;
}

}  // namespace

void RegisterTextures(GLRenderer& renderer) {
  Bitmap checker;
  checker.width = checker.height = 64;
  checker.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Integer division gives 0 or 1 on each axis, making 2x2 squares of 32 pixels: (40, 10) sums
      // to 1 and is dark, (40, 40) sums to 2 and is light.
      bool light = ((x / 32) + (y / 32)) % 2 == 0;
      uint8_t v = light ? 235 : 200;
      uint8_t* p = &checker.rgba[(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  renderer.textures().Create("demo/checker", checker);
}

void BuildFrame(RenderFrame& f) {
  // Everything below appends, so draws left from an earlier use of the frame must go first.
  f.ClearDraws();
  f.camera.position = {0.f, 6.f, -12.f};
  f.camera.rotation = Quaternion::LookRotation(Vector3(0.f, 0.5f, 0.f) - f.camera.position);
  f.camera.fieldOfView = 50.f;
  f.shadows = ShadowQuality::Soft;
  f.shadowDistance = 40.f;
  f.shadowFocus = Vector3(0.f, 0.f, 0.f);

  MeshDraw ground = Draw(PrimitiveType::Plane, At({0, 0, 0}, {3, 1, 3}), {0.62f, 0.68f, 0.55f, 1.f});
  ground.texture = f.TextureIndex("demo/checker");
  ground.textureScale = {6, 6};
  ground.castShadows = false;
  f.meshes.push_back(ground);

  f.meshes.push_back(Draw(PrimitiveType::Cube, At(kRedCube, Vector3::one(), {0, 30, 0}), {0.9f, 0.1f, 0.08f, 1.f}));
  f.meshes.push_back(Draw(PrimitiveType::Sphere, At(kBlueSphere, {1.5f, 1.5f, 1.5f}), {0.1f, 0.3f, 0.95f, 1.f}));
  f.meshes.push_back(Draw(PrimitiveType::Capsule, At({-1.2f, 1.f, 5.f}), {0.2f, 0.8f, 0.3f, 1.f}));
  f.meshes.push_back(Draw(PrimitiveType::Cylinder, At({5.5f, 0.75f, 5.f}, {1, 0.75f, 1}), {0.95f, 0.8f, 0.2f, 1.f}));
  f.meshes.push_back(Draw(PrimitiveType::Cone, At({-5.5f, 0.75f, 4.f}, {1.2f, 1.5f, 1.2f}), {0.7f, 0.4f, 0.9f, 1.f}));
  for (int i = 0; i < 5; ++i)  // a row of crates, some rotated, showing batching and contact shadows
    f.meshes.push_back(Draw(PrimitiveType::Cube, At({-4.f + 2.f * i, 0.3f, 8.f}, {0.6f, 0.6f, 0.6f}, {0, 20.f * i, 0}),
                            {0.75f, 0.55f, 0.35f, 1.f}));

  MeshDraw glow = Draw(PrimitiveType::Sphere, At(kGlowSphere, {1.2f, 1.2f, 1.2f}), {1.f, 0.6f, 0.2f, 1.f});
  // Red and green exceed the bloom threshold of 1 set below; blue stays under it.
  glow.emission = {2.5f, 1.2f, 0.3f, 1.f};
  f.meshes.push_back(glow);

  // Sparks rising from the glowing sphere.
  for (int i = 0; i < 24; ++i) {
    float a = i * 2.399963f;  // golden angle
    // World height of the spark, from 1.4 to 4.16; the 0.6 subtracted below cancels kGlowSphere.y,
    // so the two must change together.
    float h = 1.4f + 0.12f * i;
    RenderBillboard b;
    b.position = kGlowSphere + Vector3(std::cos(a) * 0.5f * (1.f + i * 0.04f), h - 0.6f, std::sin(a) * 0.5f);
    b.size = 0.45f - 0.012f * i;
    // Alpha falls from 1 to about 0.23 at the last spark; it would turn negative with more than 31
    // sparks.
    b.color = {1.f, 0.75f - 0.01f * i, 0.3f, 1.f - i / 30.f};
    b.additive = true;
    f.billboards.push_back(b);
  }

  // A trail sweeping in front of the scene, thinning and fading towards its head.
  Ribbon r;
  // Ribbons index into one shared point array, so the start is taken before this ribbon's points
  // are pushed.
  r.firstPoint = static_cast<uint32_t>(f.ribbonPoints.size());
  // The inclusive bound gives 41 points, so t reaches exactly 1.
  for (int i = 0; i <= 40; ++i) {
    float t = i / 40.f;
    RibbonPoint p;
    p.position = {-6.f + 12.f * t, 0.4f + 1.2f * std::sin(t * 3.14159f), -3.f + 2.f * std::sin(t * 6.28318f)};
    p.width = 0.5f * (1.f - 0.7f * t);
    p.color = {0.3f, 0.95f, 1.f, 0.9f - 0.6f * t};
    f.ribbonPoints.push_back(p);
  }
  r.pointCount = static_cast<uint32_t>(f.ribbonPoints.size()) - r.firstPoint;
  f.ribbons.push_back(r);

  f.post.bloom = true;
  f.post.bloomIntensity = 1.f;
  f.post.bloomThreshold = 1.f;
  f.post.vignetteColor = Color::black();
  f.post.vignetteIntensity = 0.35f;
  f.post.vignetteSmoothness = 0.3f;
}

void DrawUi(UiFrame& ui) {
  // A plain ImGui button in a bare window, positioned in UI coordinates.
  ImVec2 topLeft = ui.ToScreen({kButtonRect.x, kButtonRect.y + kButtonRect.height});
  // UI y grows upwards and ImGui places windows by their top-left corner, hence the rectangle's
  // top edge, y = 96. The SetNextWindow calls affect only the next Begin and must precede it.
  ImGui::SetNextWindowPos(topLeft);
  // A fixed size (not auto-resize) so the button shows on the very first frame.
  ImGui::SetNextWindowSize(ImVec2(kButtonRect.width, kButtonRect.height));
  ImGui::SetNextWindowBgAlpha(0.f);
  // Without padding or border the button fills the window and covers exactly kButtonRect.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
  ImGui::PushStyleColor(ImGuiCol_Button, ImGui::ColorConvertU32ToFloat4(UiFrame::ToImColor(kButtonColor)));
  // The same colour as the idle state, so a pointer resting there does not change the pixels.
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::ColorConvertU32ToFloat4(UiFrame::ToImColor(kButtonColor)));
  ImGui::PushFont(ui.Font(24.f, true));
  ImGui::Begin("demo-button", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  ImGui::Button("PLAY", ImVec2(kButtonRect.width, kButtonRect.height));
  ImGui::End();
  ImGui::PopFont();
  // The counts must match the two colours and two style variables pushed above.
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(2);

  ui.Text({40.f, ui.height - 30.f}, "Ironhold — renderer check", 36.f, Color::white(), true);
  ui.Text({42.f, ui.height - 76.f}, "Gold: 1 250  ×2  ★", 24.f, {1.f, 0.85f, 0.3f, 1.f});

  // Radial fill, three quarters, clockwise from the top, like a cooldown.
  ImVec2 c = ui.ToScreen({ui.width - 90.f, 90.f});
  ui.drawList->AddCircleFilled(c, 52.f, UiFrame::ToImColor({0.f, 0.f, 0.f, 0.5f}), 48);
  // Starting at the centre makes the path a pie slice instead of a shape cut off by a chord.
  ui.drawList->PathLineTo(c);
  // Screen y grows downwards, so -π/2 points up and rising angles run clockwise; three quarters of
  // a turn ends at π, pointing left.
  ui.drawList->PathArcTo(c, 46.f, -1.5707963f, -1.5707963f + 0.75f * 6.2831853f, 48);
  ui.drawList->PathFillConvex(UiFrame::ToImColor({0.3f, 0.9f, 0.4f, 0.9f}));

  Vector2Int size;
  ImTextureID checker = ui.Texture("demo/checker", &size);
  ui.Image(checker, {ui.width - 260.f, 40.f, 100.f, 100.f}, {0, 0, 1, 1}, {1.f, 0.8f, 0.8f, 1.f});
}

}  // namespace ih::demo
