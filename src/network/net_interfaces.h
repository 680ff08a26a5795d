// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "network/udp_socket.h"

namespace lumivane {

// The local interface that carries an IPv4 address, as far as receiving needs it.
struct LocalInterface {
  int index = 0;
  std::optional<Ipv4Address> broadcast;  // its directed broadcast address, if it has one
};

std::optional<LocalInterface> find_local_interface(Ipv4Address address);

// The IPv4 addresses the machine's host name resolves to, in the order of the lookup,
// or nothing when the lookup fails.
std::optional<std::vector<std::string>> host_ipv4_addresses();

// True when no interface but loopback is up: datagrams cannot leave the machine.
bool network_is_isolated();

}  // namespace lumivane
