/*
 * Turns the argument list into a CommandLine in one pass from left to right, and holds the help
 * text. Values go through strict helpers that accept a string only when all of it fits, and the
 * first bad argument ends the parse with a message naming it. Nothing is opened or started here,
 * so whether a scene, folder or file exists is not checked. When an option with a value is
 * repeated, the last one wins.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace ih {

// Adjacent literals join into one string. The limits are typed out here and again in the error
// messages, so a change to kMaxSeconds, kMinSpeed or kMaxSpeed has to be made in those texts too.
const char* CommandLine::Usage() {
  return "usage: ironhold [options]\n"
         "  --help               show this text\n"
         "  --scene NAME         start in scene NAME after boot (instead of the main menu); NAME is the\n"
         "                       plain name of a scene in the scenes folder, like Level\n"
         "  --headless           no window, even when a display exists\n"
         "  --autoplay           let the autopilot play, through the on-screen controls\n"
         "  --autoplay-no-shop   the autopilot plays on without buying anything between levels\n"
         "  --seconds N          run for N seconds of game clock (frames of 1/60 s), then quit;\n"
         "                       0 <= N <= 1000000\n"
         "  --speed N|unlimited  frames per wall-clock second, 0.1 <= N <= 100000 (default: real time\n"
         "                       with a window, unlimited headless)\n"
         "  --seed N             seed of the game's random numbers, a whole number 0 <= N < 2^64\n"
         "  --threads N          threads for the physics and navigation step, 1 or 2 (default: 2 with two\n"
         "                       cores or more, or $IRONHOLD_STEP_THREADS); the play is the same either way\n"
         "  --data-dir DIR       where progress is saved (default $IRONHOLD_DATA_DIR or\n"
         "                       $XDG_DATA_HOME/ironhold)\n"
         "  --assets DIR         the assets folder to use\n"
         "  --screenshot FILE    write a PNG of the last frame (with --seconds, default 1) and quit;\n"
         "                       needs the window, and FILE's folder must be writable\n"
         "  --window WxH         the window's size in pixels, e.g. 2400x1080 (a phone held sideways)\n"
         "  --validate-assets    check every asset under the assets folder and exit\n"
         "  --frame-times        log each scene's frame times (frames, mean, p50, p95, p99, max, and the\n"
         "                       worst of its first 60 frames) when it ends and at exit; also with\n"
         "                       $IRONHOLD_FRAME_TIMES=1\n"
         "exit codes:\n"
         "  0  clean run (its seconds are over, or the game quit)\n"
         "  1  stopped on an unexpected error (the message says what)\n"
         "  2  bad arguments\n"
         "  3  bad data: a required asset is missing, or an asset cannot be read or is broken\n"
         "  4  no window or screenshot: no display or renderer for --screenshot, or the PNG not written\n"
         "  5  interrupted (SIGINT or SIGTERM); progress up to the last whole frame is saved\n"
         "  6  another game is running with the same data directory\n";
}

namespace {
// The whole string has to be consumed, so "5s", " 5" and an empty string fail, while "1e3" gives
// 1000. from_chars also reads "inf" and "nan", which isfinite turns away; without that a NaN would
// slip past range checks written as s < 0 || s > max.
bool ParseNumber(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}
// Scene names are plain file names of the scenes folder: no folders, no way out of it.
bool PlainName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
  // bytes above 127. Dots and slashes fail the test, so "../Level" and "Level.json" are both
  // refused.
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}
// Integers get their own parser because a double cannot hold every 64-bit value exactly. For an
// unsigned type from_chars takes no minus sign, and 2^64 or more comes back as out of range, so
// "-1" and "1.5" fail as well.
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
      // A following option is not swallowed as the value: "--scene --headless" reports that
      // --scene needs a value. A single dash does pass, so "--seconds -5" gets as far as the range
      // check and its clearer message.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index on, so the value is not parsed again as an option.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the list still fails the whole
      // call.
      c.help = true;
    } else if (a == "--headless") {
      c.headless = true;
    } else if (a == "--autoplay") {
      c.autoplay = true;
    } else if (a == "--autoplay-no-shop") {
      c.autoplay = true;
      // Turns the autopilot on by itself. Since --autoplay leaves this flag alone, giving both
      // options in either order keeps the shop off.
      c.autoplayShop = false;
    } else if (a == "--validate-assets") {
      c.validateAssets = true;
    } else if (a == "--frame-times") {
      c.frameTimes = true;
    } else if (a == "--scene") {
      if (!value(c.scene)) return std::nullopt;
      if (!PlainName(c.scene)) {
        error = "--scene needs the plain name of a scene in the scenes folder (like Level), not '" + c.scene + "'";
        return std::nullopt;
      }
    } else if (a == "--data-dir" || a == "--assets" || a == "--screenshot") {
      std::string& out = a == "--data-dir" ? c.dataDir : a == "--assets" ? c.assetsDir : c.screenshot;
      if (!value(out)) return std::nullopt;
      // An empty argument, such as an unset shell variable in quotes, gets past value(). For the
      // screenshot an empty string also means none was asked for, so it would be silently ignored.
      if (out.empty()) {
        error = a + (a == "--screenshot" ? " needs a file name" : " needs a folder") + ", not an empty path";
        return std::nullopt;
      }
    } else if (a == "--window") {
      if (!value(v)) return std::nullopt;
      size_t x = v.find('x');
      double w = 0, h = 0;
      // Splits at the first x: "2400x1080" gives 2400 and 1080, while "800x600x2" leaves "600x2",
      // which does not parse. The range tests come before the casts to int, so a huge number never
      // reaches a cast it would overflow. The last two tests refuse fractions such as 800.5.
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
      if (!ParseNumber(v, s) || s < 0 || s > kMaxSeconds) {
        error = "--seconds needs a number of seconds from 0 to 1000000, not '" + v + "'";
        return std::nullopt;
      }
      c.seconds = s;
    } else if (a == "--speed") {
      if (!value(v)) return std::nullopt;
      // Tells an explicit "unlimited" from no option at all, since both leave speed at 0. A typed
      // 0 is refused, being below kMinSpeed.
      c.speedGiven = true;
      if (v == "unlimited") {
        c.speed = 0;
      } else if (!ParseNumber(v, c.speed) || c.speed < kMinSpeed || c.speed > kMaxSpeed) {
        error = "--speed needs frames per second from 0.1 to 100000, or 'unlimited', not '" + v + "'";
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
    } else if (a == "--threads") {
      if (!value(v)) return std::nullopt;
      if (v != "1" && v != "2") {
        error = "--threads needs 1 or 2, not '" + v + "'";
        return std::nullopt;
      }
      c.stepThreads = v == "1" ? 1 : 2;
    } else {
      error = "unknown argument '" + a + "'";
      return std::nullopt;
    }
  }
  // Done after the loop so that the order of the two options does not matter. The test asks
  // whether seconds was given, not whether it is zero, so "--seconds 0" with a screenshot stays 0.
  if (!c.screenshot.empty() && !c.seconds) c.seconds = 1.0;
  return c;
}

}  // namespace ih
