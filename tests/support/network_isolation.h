// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <ifaddrs.h>
#include <net/if.h>

namespace lumivane::testing {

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

}  // namespace lumivane::testing
