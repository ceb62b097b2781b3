/*
 * Works out whether the network is reachable by listing the machine's interfaces and classifying
 * them. One process-wide state holds the last answer together with a forced answer and a
 * replacement for the list. A query takes the forced answer first, then the held one while it is
 * fresh, and otherwise reads and classifies again. Both setters and the start of a world mark the
 * held answer stale.
 */
#include "engine/device/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

#include "engine/core/World.h"

namespace ih {

namespace {
struct NetworkState {
  std::optional<NetworkReachability> override;
  std::function<std::vector<NetworkInterface>()> source;
  bool cached = false;
  NetworkReachability value = NetworkReachability::NotReachable;
  // Compared with the current world but not dereferenced, so it may outlive the world it points
  // to.
  const World* world = nullptr;
  float at = 0.f;
};
NetworkState& State() {
  static NetworkState s;
  return s;
}

bool LinkLocal(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    // s_addr is in network byte order, so b[0] is the first printed octet on any host.
    const auto* b = reinterpret_cast<const unsigned char*>(&v4.s_addr);
    return b[0] == 169 && b[1] == 254;
  }
  in6_addr v6{};
  // The mask keeps the top two bits of the second byte, so fe80 to febf match and fec0 does not.
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return v6.s6_addr[0] == 0xfe && (v6.s6_addr[1] & 0xc0) == 0x80;
  return false;
}
// A new world restarts the clock the cache runs on (and may sit where the last one was).
class NetworkCacheReset : public WorldSystem {
 public:
  explicit NetworkCacheReset(World&) { State().cached = false; }
};
IH_WORLD_SYSTEM(NetworkCacheReset, 900);
}  // namespace

const char* NetworkReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ViaCarrier: return "ViaCarrier";
    case NetworkReachability::ViaLocalArea: return "ViaLocalArea";
  }
  return "Unknown";
}

NetworkReachability Network::Classify(const std::vector<NetworkInterface>& interfaces) {
  for (const NetworkInterface& i : interfaces) {
    if (i.loopback || !i.up || !i.running || i.address.empty()) continue;
    if (!LinkLocal(i.address)) return NetworkReachability::ViaLocalArea;
  }
  return NetworkReachability::NotReachable;
}

std::vector<NetworkInterface> Network::ReadMachineInterfaces() {
  std::vector<NetworkInterface> out;
  ifaddrs* list = nullptr;
  // A failed read gives an empty list, which Classify reports as NotReachable.
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    NetworkInterface i;
    i.name = a->ifa_name ? a->ifa_name : "";
    i.up = a->ifa_flags & IFF_UP;
    i.running = a->ifa_flags & IFF_RUNNING;
    i.loopback = a->ifa_flags & IFF_LOOPBACK;
    // Zeroed so that an entry of another family, or without an address, ends up with empty text.
    char text[INET6_ADDRSTRLEN] = {};
    if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    } else if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof text);
    }
    i.address = text;
    out.push_back(std::move(i));
  }
  freeifaddrs(list);
  return out;
}

NetworkReachability Network::reachability() {
  NetworkState& s = State();
  if (s.override) return *s.override;
  const World* w = World::CurrentOrNull();
  const float now = Time::unscaledTime();
  // A read at 5.0 serves a query at 5.9 but not one at 6.0. A clock behind the stored time also
  // forces a read.
  if (w && s.cached && s.world == w && now >= s.at && now - s.at < kCacheSeconds) return s.value;
  s.value = Classify(s.source ? s.source() : ReadMachineInterfaces());
  // Without a world nothing is held, so the next call reads again.
  s.cached = w != nullptr;
  s.world = w;
  s.at = now;
  return s.value;
}

void Network::SetReachabilityOverride(std::optional<NetworkReachability> r) {
  State().override = r;
  State().cached = false;
}

void Network::SetInterfaceSource(std::function<std::vector<NetworkInterface>()> source) {
  State().source = std::move(source);
  State().cached = false;
}

}  // namespace ih
