// The game itself on saves it cannot write, cannot read, or shares with another running game: real
// processes, real permissions and, where the machine allows a mount namespace, real read-only and
// full disks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/GameProcess.h"
#include "engine/testing/ScratchDir.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

const std::string kGame = testing::GameBinary();
using testing::RunCommand;
using testing::RunResult;
using testing::ShellQuote;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasAsideFiles(const fs::path& dir) {
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos || name.find(".refused-") != std::string::npos) return true;
  }
  return false;
}

// A game running in the background, its output read line by line.
class RunningGame {
 public:
  explicit RunningGame(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      ::close(out[0]);
      std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kGame.c_str(), argv.data());
      _exit(127);
    }
    ::close(out[1]);
    fd_ = out[0];
  }
  ~RunningGame() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  pid_t pid() const { return pid_; }
  // Reads until the output holds `text`; false after `seconds` or at its end.
  bool WaitFor(const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
    while (out_.find(text) == std::string::npos)
      if (!ReadMore(end)) return false;
    return true;
  }
  // Asks the game to quit as an interrupt does; its exit code.
  int Stop() {
    kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadMore(end)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& out() const { return out_; }

 private:
  bool ReadMore(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string out_;
};

TEST(SaveRun, ASecondGameOnTheSameDataDirectoryIsRefused) {
  const fs::path dir = ih::testing::ScratchDir("save_run");
  EXPECT_NE(RunCommand(kGame + " --help").out.find("6  another game is running with the same data directory"),
            std::string::npos);

  RunningGame first({"--headless", "--seconds", "120", "--speed", "60", "--data-dir", dir.string()});
  ASSERT_TRUE(first.WaitFor("scene: MainMenu", 60)) << first.out();
  RunResult second = RunCommand(kGame + " --headless --seconds 1 --data-dir " + ShellQuote(dir.string()));
  EXPECT_EQ(second.code, 6) << second.out;
  EXPECT_NE(second.out.find("another game is running with the data directory '" + dir.string() + "'"),
            std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("(process " + std::to_string(first.pid()) + ")"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("scene: Boot"), std::string::npos) << second.out;  // it never started

  EXPECT_EQ(first.Stop(), 5) << first.out();  // interrupted, its progress saved
  EXPECT_EQ(first.out().find("Progress will not be saved"), std::string::npos) << first.out();
  // The lock goes with the process.
  RunResult third = RunCommand(kGame + " --headless --seconds 1 --data-dir " + ShellQuote(dir.string()));
  EXPECT_EQ(third.code, 0) << third.out;
  // The first game's saved progress is read: the consent prompt was shown once.
  EXPECT_NE(third.out.find("Checking show count. count: 1"), std::string::npos) << third.out;
}

// The part of a script's output after "=== name" and before the next "===".
std::string Section(const std::string& out, const std::string& name) {
  size_t b = out.find("=== " + name + "\n");
  if (b == std::string::npos) return {};
  b += name.size() + 5;
  size_t e = out.find("=== ", b);
  return out.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

TEST(SaveRun, ASaveOnAReadOnlyOrFullDiskIsPlayedFromAndLeftAsItIs) {
  // A disk of its own to make read-only and to fill, in a mount namespace: as root, or in a user
  // namespace of its own where the system allows them.
  std::string unshare;
  if (RunCommand("unshare -m true").code == 0)
    unshare = "unshare -m";
  else if (RunCommand("unshare -rm true").code == 0)
    unshare = "unshare -rm";
  else
    GTEST_SKIP() << "this machine allows no mount namespace (unshare -m), so no disk can be mounted";

  const std::string script = R"sh(
set -u
G=)sh" + ShellQuote(kGame) + R"sh(
M=$(mktemp -d)
mount -t tmpfs -o size=4m tmpfs "$M" || { echo "no tmpfs"; exit 90; }
D="$M/save"
"$G" --headless --seconds 2 --data-dir "$D" > /dev/null 2>&1 || { echo "no first run"; exit 91; }
sum() { md5sum < "$D/prefs.sqlite3"; }
before=$(sum)
run() {
  "$G" --headless --seconds 2 --data-dir "$D" 2>&1
  echo "exit $?"
  [ "$(sum)" = "$before" ] && echo "save unchanged"
  ls "$D"
}
echo "=== read-only"
mount -o remount,ro "$M"
run
mount -o remount,rw "$M"
echo "=== full"
dd if=/dev/zero of="$M/fill" bs=4k > /dev/null 2>&1
run
rm "$M/fill"
echo "=== room again"
run
umount "$M"
rmdir "$M"
)sh";
  RunResult r = RunCommand(unshare + " bash -c " + ShellQuote(script));
  ASSERT_EQ(r.code, 0) << r.out;

  struct Case {
    const char* section;
    const char* notice;  // null: saving works
  };
  const Case cases[] = {
      {"read-only", "Progress will not be saved: the disk is read-only"},
      {"full", "Progress will not be saved: the disk is full"},
      {"room again", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    const std::string out = Section(r.out, c.section);
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    // The save was read: a fresh game would show the consent prompt for the first time (count 0).
    EXPECT_NE(out.find("Checking show count. count: 1"), std::string::npos) << out;
    EXPECT_EQ(out.find(".corrupt-"), std::string::npos) << out;
    if (c.notice) {
      EXPECT_NE(out.find(std::string("error: ") + c.notice + " ("), std::string::npos) << out;  // at the start
      EXPECT_NE(out.find(std::string("error: ") + c.notice + ".\n"), std::string::npos) << out;  // and at the end
      EXPECT_NE(out.find("save unchanged"), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("Progress will not be saved"), std::string::npos) << out;
    }
  }
}

TEST(SaveRun, ASaveTheUserMayNotReadOrWriteIsLeftAsItIs) {
  // Permissions do not hold root back: as root the game runs as another user.
  std::string as;
  if (geteuid() == 0) {
    if (RunCommand("command -v setpriv").code != 0) GTEST_SKIP() << "running as root, and setpriv is not installed";
    as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (RunCommand(as + ShellQuote(kGame) + " --help").code != 0)
      GTEST_SKIP() << "another user cannot run the game from this build folder";
  }
  std::string pattern = (fs::temp_directory_path() / "ironhold-save-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = fs::path(pattern) / "save";
  fs::create_directories(dir);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(pattern.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  }
  const std::string run = as + ShellQuote(kGame) + " --headless --seconds 2 --data-dir " + ShellQuote(dir.string());
  ASSERT_EQ(RunCommand(run).code, 0);
  const fs::path save = dir / "prefs.sqlite3";
  const std::string original = ReadFile(save);

  struct Case {
    const char* name;
    mode_t file, folder;
    const char* notice;
    const char* shows;  // what the run shows of the save
  };
  const Case cases[] = {
      // Not damage: the file is kept for when it can be read, and the run starts from a fresh game.
      {"unreadable save", 0000, 0755, "Progress will not be saved: the save file cannot be read (Permission denied)",
       "Checking show count. count: 0"},
      {"read-only folder", 0644, 0555, "Progress will not be saved: the save folder may not be written",
       "Checking show count. count: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chmod(save.c_str(), c.file), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.folder), 0);
    RunResult r = RunCommand(run);
    chmod(dir.c_str(), 0755);
    chmod(save.c_str(), 0644);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("error: ") + c.notice), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(save), original);
    EXPECT_FALSE(HasAsideFiles(dir));
  }
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace ih
