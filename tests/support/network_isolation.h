// SPDX-License-Identifier: Apache-2.0
#pragma once

#ifdef _WIN32
#include <algorithm>

#include "network/net_interfaces.h"
#else
#include <ifaddrs.h>
#include <net/if.h>
#endif

namespace lumivane::testing {

#ifdef _WIN32
// Windows (and wine, which lists the Linux interfaces): no address but loopback's is up.
inline bool network_is_isolated() {
  const auto up = up_interface_ipv4_addresses();
  return std::ranges::all_of(up, [](const InterfaceAddress& a) { return a.address.starts_with("127."); });
}
#else

// True when no interface but loopback is up: datagrams cannot leave the machine. The tests,
// benchmarks and the soak that broadcast refuse to run anywhere else.
inline bool network_is_isolated() {
  ifaddrs* head = nullptr;
  if (::getifaddrs(&head) != 0) return false;
  bool isolated = true;
  for (const ifaddrs* i = head; i != nullptr; i = i->ifa_next) {
    if ((i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK)) isolated = false;
  }
  ::freeifaddrs(head);
  return isolated;
}
#endif

}  // namespace lumivane::testing
