#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"

namespace ih {
namespace {

TEST(CommandLine, ParsesEveryOptionAndRejectsBadOnes) {
  std::string err;
  auto c = ParseCommandLine({"--scene", "Level", "--headless", "--autoplay", "--seconds", "2.5", "--speed", "120",
                             "--seed", "42", "--data-dir", "/tmp/x", "--screenshot", "a.png", "--window", "2400x1080"},
                            err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->scene, "Level");
  EXPECT_TRUE(c->headless && c->autoplay);
  EXPECT_EQ(*c->seconds, 2.5);
  EXPECT_EQ(c->speed, 120);
  EXPECT_EQ(*c->seed, 42u);
  EXPECT_EQ(c->dataDir, "/tmp/x");
  EXPECT_EQ(c->screenshot, "a.png");
  EXPECT_EQ(c->windowWidth, 2400);
  EXPECT_EQ(c->windowHeight, 1080);
  EXPECT_TRUE(c->autoplayShop);

  struct Bad {
    std::vector<std::string> args;
    const char* error;
  };
  Bad bad[] = {{{"--fly"}, "unknown argument '--fly'"},
               {{"--seconds"}, "--seconds needs a value"},
               {{"--seconds", "soon"}, "--seconds needs a number"},
               {{"--seconds", "-1"}, "--seconds needs a number"},
               {{"--speed", "0"}, "--speed needs frames per second"},
               {{"--seed", "x1"}, "--seed needs a whole number"},
               {{"--scene", "--headless"}, "--scene needs a value"},
               {{"--window", "2400"}, "--window needs a size such as 2400x1080"},
               {{"--window", "12x9000000"}, "--window needs a size"}};
  for (auto& b : bad) {
    std::string e;
    EXPECT_FALSE(ParseCommandLine(b.args, e));
    EXPECT_NE(e.find(b.error), std::string::npos) << e;
  }
  auto u = ParseCommandLine({"--speed", "unlimited"}, err);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->speed, 0);
  auto n = ParseCommandLine({"--autoplay-no-shop"}, err);
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->autoplay);
  EXPECT_FALSE(n->autoplayShop);
}

struct RunResult {
  int code;
  std::string out;
};
RunResult Exec(const std::string& args) {
  std::string cmd = std::string(IH_BINARY_DIR) + "/app/ironhold " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  RunResult r{-1, ""};
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string TempDataDir(const char* name) {
  const char* base = std::getenv("IH_TEST_TMP");
  std::filesystem::path d = std::filesystem::path(base ? base : "/tmp") / (std::string("app_test_") + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

TEST(Executable, ExitCodes) {
  EXPECT_EQ(Exec("--help").code, 0);
  RunResult r = Exec("--warp-drive");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("unknown argument '--warp-drive'"), std::string::npos);
  EXPECT_EQ(Exec("--scene NoSuchScene --seconds 1 --data-dir " + TempDataDir("noscene")).code, 2);
}

TEST(Executable, ValidatesTheShippedAssetsAndRejectsABrokenFolder) {
  RunResult good = Exec("--validate-assets");
  EXPECT_EQ(good.code, 0) << good.out;
  RunResult bad = Exec("--validate-assets --assets app/testdata/broken");
  EXPECT_EQ(bad.code, 3);
  EXPECT_NE(bad.out.find("scenes/Boot.json: /roots/0/components/0/delay: 'Loading' has no field 'delay'"),
            std::string::npos)
      << bad.out;
  // A normal run on broken data stops before it starts, with the same message.
  RunResult run = Exec("--headless --seconds 1 --assets app/testdata/broken --data-dir " + TempDataDir("broken"));
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.out.find("has no field 'delay'"), std::string::npos);
}

TEST(Executable, HeadlessRunBootsIntoTheMainMenuAndQuitsAfterItsSeconds) {
  RunResult r = Exec("--headless --seconds 2 --seed 7 --data-dir " + TempDataDir("boot"));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("scene: Boot"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("scene: MainMenu"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("quit after 120 frames"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ih
