#pragma once
// The one directory all saved data lives in. The first of these wins: the app's `--data-dir`
// (DataDir::Set), $IRONHOLD_DATA_DIR, $XDG_DATA_HOME/ironhold, ~/.local/share/ironhold.
#include <string>

namespace ih {

class DataDir {
 public:
  // From the command line; relative paths are taken against the current directory now.
  // An empty string goes back to the environment.
  static void Set(const std::string& dir);
  // The directory, created (with its parents) the first time it is asked for. When it cannot be
  // created the error is logged once and the path is still returned, so callers fail on open.
  static std::string Path();
  // Where the directory is, without touching the disk.
  static std::string Resolve();
};

}  // namespace ih
