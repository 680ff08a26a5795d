// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "core/dmx_types.h"
#include "network/datagram_pump.h"

namespace lumivane {

// The sACN multicast groups (E1.31-2016 §9.3.1) a receiver belongs to, on one or more
// interfaces. Linux caps memberships per socket (net.ipv4.igmp_max_memberships, 20 by
// default), so the groups are spread over as many group sockets as the system asks for.
// Each group socket is bound to the wildcard address with IP_MULTICAST_ALL off: it
// receives only the groups joined on it, and since every (group, interface) is joined on
// exactly one socket, no multicast datagram is received twice. A broadcast the system
// queues on every socket bound to the port, so a socket filter (UdpSocket::keep_only)
// keeps broadcasts off the group sockets and the main socket alone reads them: with 256
// groups that is one read per broadcast in place of fifteen. Where no filter can be set
// the group sockets still read them and leave them as copies (DropReason::SocketCopy).
//
// How the groups stand after the latest apply(): the universes asked for, those joined on
// at least one interface, and those joined on none with the first reason (no_such_device
// when no interface carries multicast).
struct MembershipReport {
  std::vector<UniverseId> wanted;
  std::vector<UniverseId> joined;
  std::vector<std::pair<UniverseId, std::error_code>> failed;
};

// Used on the pump's thread only, from its socket tasks.
class MulticastMemberships {
 public:
  struct Setup {
    std::uint16_t port = 0;
    std::vector<Ipv4Address> interfaces;  // where to join, by address
    // True when the receiver is bound to one address: unicast to the machine's other
    // addresses, which a wildcard socket would take, is left out.
    bool only_multicast = false;
    int receive_buffer_bytes = 0;
    // The addresses broadcasts come to (255.255.255.255 and each interface's own), which a
    // group socket without a socket filter leaves to the main socket.
    std::vector<Ipv4Address> broadcasts;
  };

  explicit MulticastMemberships(Setup setup) : setup_(std::move(setup)) {}

  // Joins the groups of `universes` not yet joined and leaves the others, opening group
  // sockets into `sockets` as needed. Answers the first failure; what worked stays.
  std::error_code apply(const std::vector<UniverseId>& universes, std::vector<ListenSocket>& sockets);

  std::size_t memberships() const { return joined_.size(); }
  MembershipReport report() const;

 private:
  struct Membership {
    UniverseId universe = 0;
    Ipv4Address interface;
    std::size_t group_socket = 0;  // index into group_sockets_
  };
  struct GroupSocket {
    std::size_t index = 0;  // into the pump's sockets
    std::size_t members = 0;
    bool full = false;  // the system refused one more membership
  };

  std::error_code join(UniverseId universe, Ipv4Address interface, std::vector<ListenSocket>& sockets);

  const Setup setup_;
  std::vector<Membership> joined_;
  std::vector<GroupSocket> group_sockets_;
  std::vector<UniverseId> wanted_;
  std::vector<std::pair<UniverseId, std::error_code>> failed_;  // by the latest apply()
};

}  // namespace lumivane
