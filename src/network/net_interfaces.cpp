// SPDX-License-Identifier: Apache-2.0
#include "network/net_interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <memory>

namespace lumivane {

namespace {

using InterfaceList = std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)>;

InterfaceList list_interfaces() {
  ifaddrs* head = nullptr;
  if (::getifaddrs(&head) != 0) head = nullptr;
  return {head, &::freeifaddrs};
}

Ipv4Address address_of(const sockaddr* address) {
  return Ipv4Address{reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr};
}

}  // namespace

std::optional<LocalInterface> find_local_interface(Ipv4Address address) {
  const auto interfaces = list_interfaces();
  for (const ifaddrs* i = interfaces.get(); i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if (address_of(i->ifa_addr) != address) continue;
    LocalInterface found;
    found.index = static_cast<int>(::if_nametoindex(i->ifa_name));
    if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr != nullptr) {
      found.broadcast = address_of(i->ifa_broadaddr);
    }
    return found;
  }
  return std::nullopt;
}

std::vector<InterfaceAddress> up_interface_ipv4_addresses() {
  std::vector<InterfaceAddress> found;
  const auto interfaces = list_interfaces();
  for (const ifaddrs* i = interfaces.get(); i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    found.push_back({format_ipv4(address_of(i->ifa_addr)), i->ifa_name});
  }
  return found;
}

std::vector<Ipv4Address> multicast_interface_addresses() {
  std::vector<Ipv4Address> addresses;
  const auto interfaces = list_interfaces();
  for (const ifaddrs* i = interfaces.get(); i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_MULTICAST))
      addresses.push_back(address_of(i->ifa_addr));
  }
  return addresses;
}

std::optional<std::vector<std::string>> host_ipv4_addresses() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0) return std::nullopt;
  std::vector<std::string> addresses;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    addresses.push_back(format_ipv4(address_of(a->ai_addr)));
  }
  ::freeaddrinfo(found);
  return addresses;
}

}  // namespace lumivane
