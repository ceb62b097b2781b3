/*
 * Forwards the surface size and dpi to the device, which holds them; only the full-screen flag is
 * kept here.
 */
#include "engine/ui/Screen.h"

#include "engine/device/Device.h"

namespace ih {

int Screen::width() { return Device::screenWidth(); }
int Screen::height() { return Device::screenHeight(); }
float Screen::dpi() { return Device::dpi(); }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  Device::SetScreenSize(width, height);
  fullScreen_ = fullScreen;
}

}  // namespace ih
