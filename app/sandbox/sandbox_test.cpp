// Plays the shipped Sandbox scene headless: the bodies fall and settle, the agent walks round the carved
// wall to its waypoint, the camera rig keeps the ball in the picture and the button recolours the ball.
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

namespace ih {
namespace {

class SandboxTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.f / 60.f;

  SandboxTest() {
    Log::SetConsole(false);
    Resources::SetRoot(std::string(IH_SOURCE_DIR) + "/assets");
    Device::SetScreenSize(1920, 1080);
    Input::Reset();
  }
  GameObject& Get(const std::string& path) {
    GameObject* g = world.Find(path);
    if (!g) throw std::runtime_error("no '" + path + "' in the scene");
    return *g;
  }

  LogCapture log;
  World world;
};

TEST_F(SandboxTest, TheSceneRunsItsBodiesAgentCameraAndButton) {
  ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
  for (const LogEntry& e : log.entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;

  // The wall the agent must go round, in world space, grown by the agent's radius.
  const Transform& wall = Get("Wall").transform();
  const Vector3 wallHalf = wall.lossyScale() * 0.5f + Vector3(0.5f, 0.f, 0.5f) * 0.9f;
  const Transform& agent = Get("Agent").transform();
  bool throughWall = false;
  for (int i = 0; i < 6 * 60; ++i) {
    world.Tick(kStep);
    Vector3 d = agent.position() - wall.position();
    if (std::fabs(d.x) < wallHalf.x && std::fabs(d.z) < wallHalf.z) throughWall = true;
  }
  EXPECT_TRUE(log.Contains("sandbox: Agent reached Point B"));
  EXPECT_FALSE(throughWall) << "the agent walks round the carved obstacle";

  // The crates that fell have come to rest on the ground, none through it; the ball knocked off them
  // rolls on along the ground.
  for (const char* name : {"Crate 1", "Crate 2", "Crate 3"}) {
    SCOPED_TRACE(name);
    GameObject& body = Get(name);
    EXPECT_GT(body.transform().position().y, 0.3f);
    EXPECT_LT(body.transform().position().y, 2.f);
    EXPECT_LT(body.GetComponent<Rigidbody>()->velocity().magnitude(), 0.5f);
  }
  Vector3 ballAt = Get("Ball").transform().position();
  EXPECT_NEAR(ballAt.y, 0.6f, 0.05f);
  EXPECT_LT(std::fabs(ballAt.x), 15.f);
  EXPECT_LT(std::fabs(ballAt.z), 15.f);

  // The rig's follow camera is live and keeps the ball in the middle of the picture.
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(cam->GetComponent<CameraBrain>()->ActiveVirtualCamera(), nullptr);
  Vector3 ball = cam->WorldToViewportPoint(Get("Ball").transform().position());
  EXPECT_NEAR(ball.x, 0.5f, 0.05f);
  EXPECT_NEAR(ball.y, 0.5f, 0.05f);
  EXPECT_NEAR(ball.z, 18.f, 0.5f);

  // A click on the button gives the ball its next colour.
  auto* ballRenderer = Get("Ball").GetComponent<MeshRenderer>();
  Color before = ballRenderer->DrawMaterial().color;
  auto* button = dynamic_cast<RectTransform*>(&Get("Canvas/Color Button").transform());
  ASSERT_NE(button, nullptr);
  Rect r = button->ScreenRect();
  Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  Input::InjectPointer(Input::kMousePointer, TouchPhase::Began, centre);
  world.Tick(kStep);
  Input::InjectPointer(Input::kMousePointer, TouchPhase::Ended, centre);
  world.Tick(kStep);
  EXPECT_NE(ballRenderer->DrawMaterial().color, before);
  EXPECT_EQ(ballRenderer->DrawMaterial().color, Color(0.2f, 0.8f, 0.3f, 1));
  EXPECT_TRUE(log.Contains("sandbox: Ball is now"));
}

}  // namespace
}  // namespace ih
