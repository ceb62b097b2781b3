/*
 * Validates the screen metrics before storing them; a refused value logs a warning and leaves the
 * previous one in place.
 */
#include "engine/device/Device.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

const std::string& Device::appVersion() { return Application::version(); }

void Device::SetScreenSize(int width, int height) {
  // One bad dimension refuses both, so 0 x 1080 changes neither.
  if (width <= 0 || height <= 0) {
    Log::Warning(Str("Screen size ", width, " x ", height, " ignored; keeping ", screenWidth_, " x ", screenHeight_));
    return;
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

void Device::SetDpi(float dpi) {
  // Written as a negation to catch NaN too, which fails every comparison; infinity needs its own
  // test.
  if (!(dpi > 0.f) || dpi == std::numeric_limits<float>::infinity()) {
    Log::Warning(Str("Screen DPI ", dpi, " ignored; keeping ", dpi_));
    return;
  }
  dpi_ = dpi;
}

}  // namespace ih
