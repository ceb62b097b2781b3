#pragma once
// The level the level benchmarks time: a shipped level (its ground, obstacles, headquarters with turrets
// and walls, navigation, effects and pick-up pools) with a load on it that stays the same for every timed
// frame:
//   - `enemies` soldiers and mechs (every other one a mech) from the shipped templates, with bodies,
//     animators and navigation proxies, all chasing a player car that drives a circle round the map;
//   - `bullets` shots of the shipped gun in flight, fired over the enemies' heads from barrels spread over
//     the map; a barrel fires again as soon as its shot is spent, and the barrels' ranges differ so that
//     launches come a few every frame rather than all in one;
//   - `pickups` coins and experience orbs on the ground out of the car's reach, spinning.
// Nothing ends the level: the car, the headquarters and the enemies take no damage (their Health is
// invulnerable), so no result comes, nobody dies and the counts hold. Frame() is one 60 Hz frame;
// Check() reads whether the level is still live (no result, everyone chasing, bodies awake).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavWorld.h"
#include "engine/render/RenderFrame.h"

struct dtNavMesh;

namespace ih {

class Bullet;
class Collectable;
class EnemyBase;
class Level;
class Vehicle;
class World;

namespace bench {

struct LevelLoad {
  int enemies = 0;
  int bullets = 0;
  int pickups = 0;
  // The saved graphics detail level the game manager applies (0 low .. 2 high: shadows, bloom).
  int graphicsLevel = 0;
  // A fight's effects on top: a blast where every spent shot ends (as if it hit), and every half second a
  // big blast, a burning wreck and a pick-up burst beside the car. Off, the same frames show none.
  bool effects = false;
  // Frames stepped before the constructor returns; 0 leaves the level's start to the caller.
  int settleFrames = 240;  // navigation built, proxies joined, everyone under way
};

// Whether the level is live, read between frames.
struct LevelLiveness {
  bool result = false;  // the level has ended (the headquarters or the car destroyed, enemies in their win state)
  int enemiesAlive = 0;
  int chasing = 0;      // in the chase state with a target
  int moving = 0;       // navigation proxy under way (over 0.5 units per second)
  int awakeBodies = 0;  // enemy bodies not asleep
  int bullets = 0;      // the barrels' shots that flew in the last frame (some may be spent by its end)
  int pickups = 0;      // on the ground, not collected
  int particles = 0;    // alive in every particle system
  int particlesDrawn = 0;  // what a window's frame would draw of them (RenderSystem::BuildFrame)
};

// What the raw baseline needs to stand the same bodies and agents up on Bullet and Detour directly.
struct RawLevelSetup {
  struct Body {
    bool box = false;       // box (mech) or capsule (soldier)
    Vector3 size;           // box: full extents; capsule: x = radius, y = full height
    Vector3 center;         // collider centre above the body's origin
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.f;
    float stoppingDistance = 0.f;
    float runSpeed = 0.f;   // the body's chase speed
    Vector3 position;
    NavAgentParams agent;
    Vector3 agentStart;     // on the reference mesh
  };
  struct Shot {
    Vector3 start;
    Vector3 direction;
    float range = 0.f;
  };
  struct StaticBox {  // the level's fixed boxes (ground, rocks, walls), in world space
    Vector3 center;
    Quaternion rotation;
    Vector3 size;
  };
  const dtNavMesh* mesh = nullptr;
  Vector3 navOffset;       // real position = reference position + offset
  float shotRadius = 0.35f;
  float shotSpeed = 45.f;
  float shotAcceleration = 10.f;
  std::vector<Body> bodies;
  std::vector<Shot> shots;
  std::vector<StaticBox> statics;
};

class LevelScene {
 public:
  static constexpr float kFrame = 1.f / 60.f;

  explicit LevelScene(const LevelLoad& load);
  ~LevelScene();
  LevelScene(const LevelScene&) = delete;
  LevelScene& operator=(const LevelScene&) = delete;

  // Empty when the scene was built; otherwise what is missing.
  const std::string& error() const { return error_; }
  const LevelLoad& load() const { return load_; }

  // One frame: spent shots fired again, pick-ups topped up, the car moved on its circle, World::Tick.
  void Frame();
  LevelLiveness Check() const;
  // Empty while the level is live enough to time; otherwise why not.
  std::string Problem(const LevelLiveness& l) const;
  // Every bullet in the level, the enemies' and the turrets' with the barrels' (a search: not per frame).
  int AllBullets() const;
  // Shots launched by the last Frame().
  int launches() const { return launches_; }
  // The car's position at game time `t`, the target everyone chases.
  static Vector3 CarAt(float t);
  float time() const { return time_; }

  RawLevelSetup RawSetup() const;

 private:
  void TopUpPickups();

  LevelLoad load_;
  std::string error_;
  std::string dataDir_;
  std::unique_ptr<World> world_;
  Vehicle* car_ = nullptr;
  Level* level_ = nullptr;
  Bullet* bulletTemplate_ = nullptr;
  std::vector<Ref<EnemyBase>> enemies_;
  std::vector<Transform*> barrels_;
  std::vector<float> ranges_;
  std::vector<Ref<Bullet>> shots_;
  std::vector<Ref<Collectable>> pickups_;
  float time_ = 0.f;
  int launches_ = 0;
  int inFlight_ = 0;
  int frames_ = 0;
  mutable RenderFrame frame_;  // Check() builds a window's frame into it, to count what it would draw
};

}  // namespace bench
}  // namespace ih
