#include "ui/GameHud.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(GameHud, Behaviour) {}

void GameHud::Awake() { Lazy::gameHud = this; }

void GameHud::GameOver(bool _forWin) {
  Log::Info(Str("level ", CurrentGame::selectedLevel() + 1, _forWin ? ": won" : ": lost"));
}

}  // namespace ih
