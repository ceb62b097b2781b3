#include "engine/core/Guard.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace ih {

void LogThrown(std::string_view what, const Object* who) noexcept {
  try {
    std::string message;
    try {
      throw;
    } catch (const std::exception& e) {
      message = Str("threw: ", e.what());
    } catch (...) {
      message = "threw an unknown exception";
    }
    std::string name;
    if (auto* c = dynamic_cast<const Component*>(who))
      name = c->gameObject().name();
    else if (who)
      name = who->name();
    if (who)
      Log::Error(Str(what, " of '", name, "' ", message));
    else
      Log::Error(Str(what, " ", message));
  } catch (...) {
    // Out of memory while reporting: the report is lost, the game goes on.
  }
}

}  // namespace ih
