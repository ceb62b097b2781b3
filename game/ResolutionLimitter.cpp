/*
 * Lowers the screen resolution once, at Start, when the screen is wider than the limit set in the
 * scene.
 */
#include "game/ResolutionLimitter.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Screen.h"

namespace ih {

struct ResolutionLimitterAccess {
  static void Fields(TypeBuilder<ResolutionLimitter>& t) { t.PrivateField("_maxWidth", &ResolutionLimitter::_maxWidth); }
};

IH_COMPONENT(ResolutionLimitter, Behaviour) { ResolutionLimitterAccess::Fields(t); }

void ResolutionLimitter::Start() {
  int width = Screen::width();
  int height = Screen::height();
  // Zero is the limit's default, so a scene that never sets it ends here, and a zero height never
  // reaches the aspect division.
  if (_maxWidth <= 0 || height <= 0) {
    Log::Warning(Str("ResolutionLimitter on '", gameObject().name(), "': _maxWidth ", _maxWidth,
                     " and screen height ", height, " must be positive; the resolution is left as it is"));
    return;
  }
  if (width <= _maxWidth) return;
  // A 2000 x 1000 screen limited to 1001 has aspect 2, and 500.5 is floored to a height of 500.
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  int newHeight = static_cast<int>(std::floor(static_cast<float>(_maxWidth) / aspect));
  Screen::SetResolution(_maxWidth, newHeight, true);
  Log::Info(Str("RESOLUTION set to: ", _maxWidth, " : ", newHeight));
}

}  // namespace ih
