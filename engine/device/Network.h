#pragma once
// Whether the network can be reached, read from the machine's interfaces.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ih {

enum class NetworkReachability { NotReachable, ViaCarrier, ViaLocalArea };
const char* NetworkReachabilityName(NetworkReachability r);

// One address of one interface, as the system lists them.
struct NetworkInterface {
  std::string name;
  bool up = false;
  bool running = false;  // has a carrier
  bool loopback = false;
  std::string address;   // numeric IPv4 or IPv6; empty for an interface without one
};

class Network {
 public:
  // Re-read at most once a real-time second of the frame loop (every call when no world runs).
  static NetworkReachability reachability();

  // Any non-loopback interface that is up with a routable address means the local network; a
  // link-local address alone is what an interface gets without one, so it does not count.
  static NetworkReachability Classify(const std::vector<NetworkInterface>& interfaces);
  static std::vector<NetworkInterface> ReadMachineInterfaces();

  // Tests: a fixed answer, or a replacement for the machine's interface list (null restores both).
  static void SetReachabilityOverride(std::optional<NetworkReachability> r);
  static void SetInterfaceSource(std::function<std::vector<NetworkInterface>()> source);
  static constexpr double kCacheSeconds = 1.0;
};

}  // namespace ih
