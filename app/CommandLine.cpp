#include "app/CommandLine.h"

#include <charconv>

namespace ih {

const char* CommandLine::Usage() {
  return "usage: ironhold [options]\n"
         "  --help               show this text\n"
         "  --scene NAME         start in scene NAME after boot (instead of the main menu)\n"
         "  --headless           no window, even when a display exists\n"
         "  --autoplay           let the autopilot play, through the on-screen controls\n"
         "  --autoplay-no-shop   the autopilot plays on without buying anything between levels\n"
         "  --seconds N          run for N seconds of game clock (frames of 1/60 s), then quit\n"
         "  --speed N|unlimited  frames per wall-clock second (default: real time with a window,\n"
         "                       unlimited headless)\n"
         "  --seed N             seed of the game's random numbers\n"
         "  --data-dir DIR       where progress is saved (default $IRONHOLD_DATA_DIR or\n"
         "                       $XDG_DATA_HOME/ironhold)\n"
         "  --assets DIR         the assets folder to use\n"
         "  --screenshot FILE    write a PNG of the last frame (with --seconds) and quit\n"
         "  --window WxH         the window's size in pixels, e.g. 2400x1080 (a phone held sideways)\n"
         "  --validate-assets    check every asset under the assets folder and exit\n"
         "exit codes: 0 clean run, 2 bad arguments, 3 bad data\n";
}

namespace {
bool ParseNumber(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}
bool ParseU64(const std::string& s, uint64_t& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}
}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--autoplay") {
      c.autoplay = true;
    } else if (a == "--autoplay-no-shop") {
      c.autoplay = true;
      c.autoplayShop = false;
    } else if (a == "--validate-assets") {
      c.validateAssets = true;
    } else if (a == "--scene") {
      if (!value(c.scene)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(c.dataDir)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(c.assetsDir)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(c.screenshot)) return std::nullopt;
    } else if (a == "--window") {
      if (!value(v)) return std::nullopt;
      size_t x = v.find('x');
      double w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 16384 || h > 16384 || w != static_cast<int>(w) || h != static_cast<int>(h)) {
        error = "--window needs a size such as 2400x1080, not '" + v + "'";
        return std::nullopt;
      }
      c.windowWidth = static_cast<int>(w);
      c.windowHeight = static_cast<int>(h);
    } else if (a == "--seconds") {
      if (!value(v)) return std::nullopt;
      double s;
      if (!ParseNumber(v, s) || s < 0) {
        error = "--seconds needs a number of seconds, not '" + v + "'";
        return std::nullopt;
      }
      c.seconds = s;
    } else if (a == "--speed") {
      if (!value(v)) return std::nullopt;
      c.speedGiven = true;
      if (v == "unlimited") {
        c.speed = 0;
      } else if (!ParseNumber(v, c.speed) || c.speed <= 0) {
        error = "--speed needs frames per second or 'unlimited', not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      uint64_t s;
      if (!ParseU64(v, s)) {
        error = "--seed needs a whole number, not '" + v + "'";
        return std::nullopt;
      }
      c.seed = s;
    } else {
      error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
  }
  if (!c.screenshot.empty() && !c.seconds) c.seconds = 1.0;
  return c;
}

}  // namespace ih
