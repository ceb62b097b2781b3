#pragma once
// What the game may ask about the machine it runs on.
#include <string>

namespace ih {

class Device {
 public:
  static const std::string& appVersion();  // Application::version()
  static const char* platform() { return "desktop"; }

  // Pixels of the game's drawing surface; the front end keeps it current. Headless runs keep the
  // default so that layouts come out as on a common display.
  static int screenWidth() { return screenWidth_; }
  static int screenHeight() { return screenHeight_; }
  static float dpi() { return dpi_; }
  // Non-positive sizes and DPIs are refused with a warning.
  static void SetScreenSize(int width, int height);
  static void SetDpi(float dpi);

  static constexpr int kDefaultScreenWidth = 1920;
  static constexpr int kDefaultScreenHeight = 1080;
  static constexpr float kDefaultDpi = 96.f;

 private:
  static inline int screenWidth_ = kDefaultScreenWidth;
  static inline int screenHeight_ = kDefaultScreenHeight;
  static inline float dpi_ = kDefaultDpi;
};

}  // namespace ih
