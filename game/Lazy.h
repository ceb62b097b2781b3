#pragma once
// The scene's singletons, each set by its owner when it is created and read by everyone else. Any
// entry may be empty (the main menu has no level, a lost level no player vehicle): check before use.
#include "engine/core/Object.h"

namespace ih {

class GameHud;
class GameManager;
class HQ;
class Level;
class MainHud;
class NavAgentManager;
class Player;
class TemporaryUpgrades;
class Transform;
class Tutorial;
class Vehicle;
class VirtualCamera;

struct Lazy {
  static inline Ref<GameManager> gameManager;
  static inline Ref<MainHud> mainHud;
  static inline Ref<Player> player;
  // The main virtual camera's own node, not the rendering camera's.
  static inline Ref<Transform> mainCameraTransform;
  static inline Ref<VirtualCamera> mainVcam;
  static inline Ref<Level> level;
  static inline Ref<GameHud> gameHud;
  static inline Ref<Vehicle> playerVehicle;  // cleared when a level is lost
  static inline Ref<HQ> hq;
  static inline Ref<NavAgentManager> navAgentManager;
  static inline Ref<TemporaryUpgrades> temporaryUpgrades;
  static inline Ref<Tutorial> tutorial;  // declared for completeness; nothing sets it
};

}  // namespace ih
