/*
 * Resolve tries the sources afresh on each call and returns the first usable one, so a changed
 * variable or a call to Set takes effect at once. Path builds on it and does the disk work.
 * Function-local statics hold the explicit choice and the last directory Path handled, which lets
 * repeated calls skip the disk.
 */
#include "engine/core/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace ih {

namespace fs = std::filesystem;

namespace {
std::string& Explicit() {
  static std::string dir;
  return dir;
}
std::string& LastCreated() {
  static std::string dir;
  return dir;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Purely lexical once the current directory is prepended: under /game, "saves/../data" becomes
// /game/data. If that directory can't be determined, the input comes back unchanged.
std::string Absolute(const std::string& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal().string();
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // The strings in pw point into buf, so the return must copy pw_dir before buf is destroyed.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}
}  // namespace

void DataDir::Set(const std::string& dir) { Explicit() = dir.empty() ? std::string() : Absolute(dir); }

std::string DataDir::Resolve() {
  if (!Explicit().empty()) return Explicit();
  if (std::string d = Env("IRONHOLD_DATA_DIR"); !d.empty()) return Absolute(d);
  // Relative XDG paths are invalid by the base directory rules and are ignored.
  if (std::string x = Env("XDG_DATA_HOME"); !x.empty() && x[0] == '/') return (fs::path(x) / "ironhold").string();
  std::string home = HomeDir();
  if (home.empty()) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      Log::Warning("No home directory is known; saving data under the current directory");
    }
    return Absolute("ironhold-data");
  }
  return (fs::path(home) / ".local" / "share" / "ironhold").string();
}

std::string DataDir::Path() {
  std::string dir = Resolve();
  // Compared by path, so a newly chosen directory is still created.
  if (dir == LastCreated()) return dir;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    // Remembered so that the error is not repeated on every call.
    Log::Error(Str("The data directory '", dir, "' cannot be created: ", ec ? ec.message() : "not a directory"));
  }
  LastCreated() = dir;
  return dir;
}

}  // namespace ih
