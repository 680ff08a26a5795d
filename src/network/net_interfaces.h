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

// One IPv4 address of an interface that is up, with the interface's name ("eth1").
struct InterfaceAddress {
  std::string address;
  std::string interface;
  friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};

// The IPv4 addresses of the machine's interfaces that are up, in the system's order;
// empty when the system cannot list them.
std::vector<InterfaceAddress> up_interface_ipv4_addresses();

// The IPv4 address of every interface that is up and carries multicast.
std::vector<Ipv4Address> multicast_interface_addresses();

// The IPv4 addresses the machine's host name resolves to, in the order of the lookup,
// or nothing when the lookup fails.
std::optional<std::vector<std::string>> host_ipv4_addresses();

}  // namespace lumivane
