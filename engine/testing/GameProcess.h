#pragma once
// Runs another program to its end for a test: a shell command line, or the game executable of this
// build, started as a player starts it. Lives with the other test helpers rather than in app/ because the
// services and enemies test programs play the game too and may not reach above their own folders; it
// knows nothing of the game but where the build puts it (IH_BINARY_DIR, given to the test programs that
// run the game, which also depend on it being built).
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace ih::testing {

struct RunResult {
  int code = -1;    // the exit code; -1 when it could not start or was ended by a signal
  std::string out;  // its output and its errors together, in the order written
};

// `command` through /bin/sh, waited for.
inline RunResult RunCommand(const std::string& command) {
  RunResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// One word for the shell, whatever it holds.
inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

#ifdef IH_BINARY_DIR
inline std::string GameBinary() { return std::string(IH_BINARY_DIR) + "/app/ironhold"; }
inline bool GameIsBuilt() { return std::filesystem::exists(GameBinary()); }

// The game with `args`, words for the shell: RunGame("--headless --seconds 5 --data-dir " + dir).
inline RunResult RunGame(const std::string& args) { return RunCommand(ShellQuote(GameBinary()) + " " + args); }
#endif

}  // namespace ih::testing
