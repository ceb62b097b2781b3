/*
 * Tests for the device layer: haptic pulses, screen and version queries, and network reachability.
 * The state under test is static and outlives a test, so the fixtures and the tests that change it
 * put it back afterwards. Time moves only through World::Tick with a fixed step, which makes the
 * once-a-second logging and caching exact in frames. Log lines are read through LogCapture, and a
 * replaceable interface source stands in for the machine's network.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/Haptics.h"
#include "engine/device/Network.h"
#include "engine/testing/AllocCounter.h"

namespace ih {
namespace {

// Counts and the on/off switch are static in Haptics, so both are reset before a test, against
// what ran earlier, and again after it, for what runs next.
class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    Haptics::SetEnabled(true);
    Haptics::ResetCounts();
  }
  void TearDown() override {
    Haptics::SetEnabled(true);
    Haptics::ResetCounts();
    Log::SetConsole(true);
  }
};

TEST_F(HapticsTest, CountsAndLogsEachKindOnlyWhileEnabled) {
  LogCapture log;
  Haptics::LightTap();
  Haptics::Pattern(HapticKind::Heavy);
  Haptics::Pattern(HapticKind::Heavy);
  // Kinds are listed in enum order, not in the order played, which is why LightTap leads the
  // summary expected below.
  EXPECT_EQ(Haptics::count(HapticKind::LightTap), 1);
  EXPECT_EQ(Haptics::count(HapticKind::Heavy), 2);
  EXPECT_EQ(Haptics::count(HapticKind::Soft), 0);
  EXPECT_TRUE(log.entries().empty()) << "pulses are summed up, not logged one by one";
  Haptics::Report();
  EXPECT_EQ(log.Count("Haptics: LightTap x1, Heavy x2"), 1);
  Haptics::Report();
  EXPECT_EQ(log.entries().size(), 1u) << "nothing new, no line";

  Haptics::SetEnabled(false);
  log.Clear();
  Haptics::LightTap();
  Haptics::Pattern(HapticKind::Heavy);
  // The name is looked up before Play checks the switch, so the return value tells whether the
  // name is known, not whether anything played.
  EXPECT_TRUE(Haptics::Pattern("Success"));  // a known name, just silent
  Haptics::Report();
  // Still the 1 + 2 pulses from before the switch went off.
  EXPECT_EQ(Haptics::totalCount(), 3);
  EXPECT_TRUE(log.entries().empty());
}

// A pulse in every frame, as a paying money pad gives: the pulses are logged once a second of real time
// (the first at once, so a lone pulse shows where it happened), none is lost when the world ends, and
// once warm such frames allocate nothing.
TEST_F(HapticsTest, APulseEveryFrameIsLoggedOnceASecondAndAllocatesNothing) {
  // Reads the number after "LightTap x", which is 10 characters long; stoi stops at the comma, so
  // "LightTap x29, Failure x1" gives 29. A line without that kind counts as 0.
  auto countIn = [](const std::string& line) {
    const size_t x = line.find("LightTap x");
    return x == std::string::npos ? 0 : std::stoi(line.substr(x + 10));
  };
  {
    LogCapture log;
    {
      // The inner scope ends the world while the log is still capturing, so the report made on
      // destruction can be checked.
      World world;
      for (int frame = 0; frame < 150; ++frame) {
        Haptics::LightTap();
        world.Tick(1.f / 60.f);
      }
      // Played after the last Tick, so no end of frame sees it and it must wait for the world's
      // end.
      Haptics::Pattern(HapticKind::Failure);
      std::vector<LogEntry> lines = log.entries();
      ASSERT_EQ(lines.size(), 3u) << "at the first frame, then a second and two seconds later";
      EXPECT_EQ(lines[0].message, "Haptics: LightTap x1");
      EXPECT_EQ(lines[1].message, "Haptics: LightTap x60");
      EXPECT_EQ(lines[2].message, "Haptics: LightTap x60");
    }
    // A fresh copy of the entries, now with the line from the world's end. The 150 pulses split as
    // 1 at frame 1, 60 at frame 61, 60 at frame 121 and 29 left over.
    std::vector<LogEntry> lines = log.entries();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].message, "Haptics: LightTap x29, Failure x1") << "what was left, when the world ended";
    int logged = 0;
    for (const LogEntry& e : lines) logged += countIn(e.message);
    EXPECT_EQ(logged, Haptics::count(HapticKind::LightTap));
  }

  // Warm-up: two seconds of frames that already include summary lines, so buffers that grow on
  // first use have done so before counting starts. No LogCapture is alive here, because a sink
  // that copies lines would allocate.
  World world;
  for (int frame = 0; frame < 120; ++frame) {
    Haptics::LightTap();
    world.Tick(1.f / 60.f);
  }
  ::ih::testing::AllocationScope scope;
  for (int frame = 0; frame < 180; ++frame) {
    Haptics::LightTap();
    world.Tick(1.f / 60.f);
  }
  EXPECT_EQ(scope.count(), 0u) << "three seconds of pulses, three summary lines among them";
}

TEST_F(HapticsTest, PatternsByName) {
  const std::pair<const char*, HapticKind> names[] = {
      {"Success", HapticKind::Success}, {"Warning", HapticKind::Warning},     {"Failure", HapticKind::Failure},
      {"Selection", HapticKind::Selection}, {"Heavy", HapticKind::Heavy}, {"Medium", HapticKind::Medium},
      {"Soft", HapticKind::Soft},       {"Rigid", HapticKind::Rigid},
  };
  for (auto [name, kind] : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Haptics::Pattern(name));
    EXPECT_EQ(Haptics::count(kind), 1);
    EXPECT_STREQ(HapticKindName(kind), name);
  }
  LogCapture log;
  // Matching is exact, case included, and an empty name is as unknown as a misspelt one.
  EXPECT_FALSE(Haptics::Pattern("success"));
  EXPECT_FALSE(Haptics::Pattern(""));
  // One pulse for each of the eight names in the table; the two refused names added nothing.
  EXPECT_EQ(Haptics::totalCount(), 8);
  EXPECT_EQ(log.Count("Unknown haptic pattern 'success'"), 1);
}

TEST(DeviceTest, ScreenKeepsItsLastSensibleSize) {
  Log::SetConsole(false);
  EXPECT_EQ(Device::screenWidth(), 1920);
  EXPECT_EQ(Device::screenHeight(), 1080);
  Device::SetScreenSize(1280, 720);
  LogCapture log;
  // One bad side refuses the whole call: the valid 800 below must not replace the width 1280.
  Device::SetScreenSize(0, 720);
  Device::SetScreenSize(800, -1);
  Device::SetDpi(0.f);
  // NaN compares false with everything, so a plain "dpi <= 0" test would let it through.
  Device::SetDpi(std::nanf(""));
  EXPECT_EQ(Device::screenWidth(), 1280);
  EXPECT_EQ(Device::screenHeight(), 720);
  EXPECT_EQ(Device::dpi(), Device::kDefaultDpi);
  EXPECT_EQ(log.entries().size(), 4u);
  Device::SetScreenSize(Device::kDefaultScreenWidth, Device::kDefaultScreenHeight);
  Log::SetConsole(true);
}

TEST(DeviceTest, ReportsTheApplicationVersionAndPlatform) {
  // A copy, not a reference, so it still holds the old text after set_version.
  const std::string old = Application::version();
  Application::set_version("2.4.1");
  EXPECT_EQ(Device::appVersion(), "2.4.1");
  EXPECT_STREQ(Device::platform(), "desktop");
  Application::set_version(old);
}

NetworkInterface If(const char* name, bool up, bool running, bool loopback, const char* address) {
  return {name, up, running, loopback, address};
}

TEST(NetworkTest, ClassifiesInterfaces) {
  using R = NetworkReachability;
  // Each row breaks one condition of a usable interface (up, running, not loopback, routable
  // address), and the last shows that one good interface is enough.
  struct Case {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    R expected;
  };
  const Case cases[] = {
      {"nothing", {}, R::NotReachable},
      {"loopback only", {If("lo", true, true, true, "127.0.0.1"), If("lo", true, true, true, "::1")}, R::NotReachable},
      {"ethernet with IPv4", {If("lo", true, true, true, "127.0.0.1"), If("eth0", true, true, false, "192.168.1.20")},
       R::ViaLocalArea},
      {"wifi with IPv6", {If("wlan0", true, true, false, "2001:db8::5")}, R::ViaLocalArea},
      {"down", {If("eth0", false, false, false, "10.0.0.2")}, R::NotReachable},
      {"up without a carrier", {If("eth0", true, false, false, "10.0.0.2")}, R::NotReachable},
      {"up without an address", {If("eth0", true, true, false, "")}, R::NotReachable},
      {"link-local addresses only",
       {If("eth0", true, true, false, "fe80::1c2a:3ff:fe4b:5c6d"), If("eth0", true, true, false, "169.254.10.3")},
       R::NotReachable},
      {"one good among bad", {If("eth0", true, true, false, "fe80::1"), If("eth1", true, true, false, "172.17.0.2")},
       R::ViaLocalArea},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Network::Classify(c.interfaces), c.expected);
  }
}

TEST(NetworkTest, ReadsTheMachinesInterfaces) {
  // Every Linux machine, container or not, has its loopback.
  bool loopback = false;
  for (const NetworkInterface& i : Network::ReadMachineInterfaces())
    if (i.loopback && (i.address == "127.0.0.1" || i.address == "::1")) loopback = true;
  EXPECT_TRUE(loopback);
}

// Replaces the machine's interfaces with one fake and counts the reads, so a cached answer can be
// told from a fresh one.
class NetworkCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source captures the fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    Network::SetInterfaceSource([this] {
      ++reads;
      return std::vector<NetworkInterface>{If("eth0", up, true, false, "10.1.2.3")};
    });
  }
  void TearDown() override {
    Network::SetInterfaceSource(nullptr);
    Network::SetReachabilityOverride(std::nullopt);
  }
  bool up = true;
  int reads = 0;
};

TEST_F(NetworkCacheTest, ReReadsOnceASecondHasPassed) {
  World world;
  EXPECT_EQ(Network::reachability(), NetworkReachability::ViaLocalArea);
  up = false;
  // 50 frames are about 0.83 s, still inside kCacheSeconds, so the old answer stands although the
  // interface is down.
  for (int i = 0; i < 50; ++i) {
    world.Tick(1 / 60.f);
    EXPECT_EQ(Network::reachability(), NetworkReachability::ViaLocalArea);
  }
  EXPECT_EQ(reads, 1);
  // 65 frames in all, about 1.08 s: the cached answer has expired and the next query reads again.
  for (int i = 0; i < 15; ++i) world.Tick(1 / 60.f);
  EXPECT_EQ(Network::reachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(reads, 2);
}

TEST_F(NetworkCacheTest, ANewWorldDoesNotInheritTheCache) {
  {
    World first;
    EXPECT_EQ(Network::reachability(), NetworkReachability::ViaLocalArea);
  }
  // No frame has run since the first answer, so elapsed time cannot explain a new read; the change
  // of world must.
  up = false;
  World second;
  EXPECT_EQ(Network::reachability(), NetworkReachability::NotReachable);
}

TEST_F(NetworkCacheTest, AnOverrideWinsUntilCleared) {
  World world;
  Network::SetReachabilityOverride(NetworkReachability::ViaCarrier);
  EXPECT_EQ(Network::reachability(), NetworkReachability::ViaCarrier);
  // The override answers before the interfaces are looked at, so it costs no read.
  EXPECT_EQ(reads, 0);
  Network::SetReachabilityOverride(std::nullopt);
  EXPECT_EQ(Network::reachability(), NetworkReachability::ViaLocalArea);
}

}  // namespace
}  // namespace ih
