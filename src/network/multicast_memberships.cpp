// SPDX-License-Identifier: Apache-2.0
#include "network/multicast_memberships.h"

#include <algorithm>
#include <cerrno>

#include "network/listening_socket.h"
#include "wire/sacn_codec.h"

namespace lumivane {

namespace {

Ipv4Address group_of(UniverseId universe) { return from_host_order(sacn_multicast_group(universe)); }

}  // namespace

std::error_code MulticastMemberships::apply(const std::vector<UniverseId>& universes,
                                            std::vector<ListenSocket>& sockets) {
  std::error_code first_error;
  const auto wanted = [&](UniverseId universe) {
    return std::ranges::find(universes, universe) != universes.end();
  };
  for (auto it = joined_.begin(); it != joined_.end();) {
    if (wanted(it->universe)) {
      ++it;
      continue;
    }
    GroupSocket& group_socket = group_sockets_[it->group_socket];
    ListenSocket& listen = sockets[group_socket.index];
    const auto error = listen.socket.leave_group(group_of(it->universe), it->interface);
    if (listen.own_groups) {
      // The same group joined on another interface stays on this socket.
      const auto kept = std::ranges::find(*listen.own_groups, group_of(it->universe));
      if (kept != listen.own_groups->end()) listen.own_groups->erase(kept);
    }
    if (error && !first_error) first_error = error;
    --group_socket.members;
    group_socket.full = false;
    it = joined_.erase(it);
  }
  wanted_ = universes;
  failed_.clear();
  for (const UniverseId universe : universes) {
    std::error_code universe_error;
    for (const Ipv4Address interface : setup_.interfaces) {
      const bool joined = std::ranges::any_of(
          joined_, [&](const Membership& m) { return m.universe == universe && m.interface == interface; });
      if (joined) continue;
      const auto error = join(universe, interface, sockets);
      if (error && !first_error) first_error = error;
      if (error && !universe_error) universe_error = error;
    }
    // Not an error of apply(): a machine without a multicast interface simply joins nothing.
    if (setup_.interfaces.empty()) universe_error = std::make_error_code(std::errc::no_such_device);
    const bool joined_somewhere = std::ranges::any_of(joined_, [&](const Membership& m) { return m.universe == universe; });
    if (universe_error && !joined_somewhere) failed_.emplace_back(universe, universe_error);
  }
  return first_error;
}

MembershipReport MulticastMemberships::report() const {
  MembershipReport report{wanted_, {}, failed_};
  for (const Membership& m : joined_) report.joined.push_back(m.universe);
  std::ranges::sort(report.joined);
  const auto [first, last] = std::ranges::unique(report.joined);
  report.joined.erase(first, last);
  return report;
}

std::error_code MulticastMemberships::join(UniverseId universe, Ipv4Address interface,
                                           std::vector<ListenSocket>& sockets) {
  const Ipv4Address group = group_of(universe);
  for (std::size_t i = 0;; ++i) {
    if (i == group_sockets_.size()) {
      try {
        ListenSocket listen{open_listening_socket({Ipv4Address{0}, setup_.port}, setup_.receive_buffer_bytes),
                            std::nullopt, setup_.only_multicast};
        const bool groups_apart = listen.socket.set_multicast_all(false);
        if (!groups_apart) {
          listen.own_groups.emplace();
          listen.socket.enable_packet_info();
        }
        const auto kept = setup_.only_multicast ? UdpSocket::Keeps::Multicast : UdpSocket::Keeps::MulticastAndUnicast;
        if (listen.socket.keep_only(kept)) {
          listen.only_multicast = false;  // the system queues nothing else here
        } else {
          listen.socket.enable_packet_info();
          if (!setup_.only_multicast) listen.broadcast_copies = setup_.broadcasts;
        }
        sockets.push_back(std::move(listen));
      } catch (const std::system_error& error) {
        return error.code();
      }
      group_sockets_.push_back({sockets.size() - 1, 0, false});
    }
    GroupSocket& group_socket = group_sockets_[i];
    if (group_socket.full) continue;
    ListenSocket& listen = sockets[group_socket.index];
    const std::error_code error = listen.socket.join_group(group, interface);
    if (!error) {
      if (listen.own_groups) listen.own_groups->push_back(group);
      ++group_socket.members;
      joined_.push_back({universe, interface, i});
      return {};
    }
    if (error != std::errc::no_buffer_space) return error;
    group_socket.full = true;
    if (group_socket.members == 0) return error;  // not even one fits on a fresh socket
  }
}

}  // namespace lumivane
