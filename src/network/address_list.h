// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "network/net_interfaces.h"

namespace lumivane {

// One "My IP:" entry: the address START binds, and the interface that carries it when
// the machine's interface list named one.
struct AddressEntry {
  std::string address;
  std::string interface;
  // "2.0.0.5  (eth1)", or the address alone: what the list shows, never read back.
  std::string text() const;
  friend bool operator==(const AddressEntry&, const AddressEntry&) = default;
};

// The "My IP:" entries from the addresses of the interfaces that are up and from the host
// name's lookup (nothing when it failed or has not answered yet), each address once:
// Art-Net's customary 2.x and 10.x networks first, then the other addresses, then the
// other loopback addresses (such as Debian's 127.0.1.1), each group with the interfaces'
// addresses in their order before those only the lookup gave, in its order; then
// "0.0.0.0" and "127.0.0.1". When neither source gave an address the list is "0.0.0.0"
// alone. The first entry is the default choice, so it is loopback only when nothing else
// is there.
std::vector<AddressEntry> order_local_addresses(const std::vector<InterfaceAddress>& interfaces,
                                                const std::optional<std::vector<std::string>>& lookup);

}  // namespace lumivane
