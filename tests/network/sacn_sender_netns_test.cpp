// SPDX-License-Identifier: Apache-2.0
// The sACN sender's multicast, between two network namespaces joined by a veth pair.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "network/sacn_sender.h"
#include "support/netns_pair.h"

namespace lumivane {
namespace {

using namespace std::chrono_literals;
using testing::NETNS_A_ADDRESS;
using testing::NETNS_B_ADDRESS;

// Side B: a receiver on 2.0.0.2 in universe 5's group and discovery's, that reads with each
// datagram the TTL it arrived with. It expects from 2.0.0.1: universe 5's levels, its
// announcement, and its three terminating packets, every one with TTL 1.
std::string receiver_side(const std::function<void()>& ready) {
  UdpSocket socket;
  socket.enable_address_reuse();
  socket.bind({Ipv4Address{}, SACN_PORT});
  const Ipv4Address local = *parse_ipv4(NETNS_B_ADDRESS);
  for (const UniverseId universe : {UniverseId{5}, SACN_DISCOVERY_UNIVERSE}) {
    if (auto error = socket.join_group(from_host_order(sacn_multicast_group(universe)), local)) {
      return "join: " + error.message();
    }
  }
  const int on = 1;
  ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_RECVTTL, &on, sizeof on);
  ready();

  int levels = 0, announcements = 0, terminations = 0;
  std::vector<std::uint8_t> buffer(2048);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (terminations < 3 && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{socket.native_handle(), POLLIN, 0};
    if (::poll(&wait, 1, 200) <= 0) continue;
    sockaddr_in from{};
    iovec io{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const auto size = ::recvmsg(socket.native_handle(), &message, 0);
    if (size <= 0) continue;
    int ttl = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
    }
    if (format_ipv4(Ipv4Address{from.sin_addr.s_addr}) != NETNS_A_ADDRESS) return "a datagram from elsewhere";
    if (ttl != 1) return "a datagram with TTL " + std::to_string(ttl);
    const auto packet = decode_sacn({buffer.data(), static_cast<std::size_t>(size)});
    if (const auto* data = std::get_if<SacnDataPacket>(&packet)) {
      if (data->universe != 5) return "data for universe " + std::to_string(data->universe);
      (data->terminated() ? terminations : levels) += 1;
    } else if (std::holds_alternative<SacnDiscoveryPage>(packet)) {
      ++announcements;
    } else {
      return "a datagram the decoder refused";
    }
  }
  if (levels != 1 || announcements != 1 || terminations != 3) {
    return "levels " + std::to_string(levels) + ", announcements " + std::to_string(announcements) +
           ", terminations " + std::to_string(terminations);
  }
  return "";
}

std::string sender_side(const std::function<void()>&) {
  SacnSenderSetup setup;
  setup.interface_ip = NETNS_A_ADDRESS;
  setup.cid = local_sacn_cid();
  SacnSender sender(setup);
  if (sender.setup_error()) return "setup: " + sender.setup_error().message();
  if (!sender.send_levels(5, std::vector<std::uint8_t>(512, 77))) return "the levels were not sent";
  sender.close();
  if (sender.failed() != 0) return std::to_string(sender.failed()) + " datagrams refused";
  return "";
}

TEST(SacnSenderBetweenNamespaces, MulticastLeavesTheChosenInterfaceWithTtlOne) {
  SKIP_UNLESS_NETNS_PAIR();
  testing::expect_netns_pair_runs_clean(sender_side, receiver_side);
}

}  // namespace
}  // namespace lumivane
