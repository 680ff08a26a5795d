// SPDX-License-Identifier: Apache-2.0
#include "network/broadcast_artnet_sender.h"

#include <algorithm>

namespace lumivane {

namespace {

// The text up to (not including) the `count`-th dot.
std::string leading_parts(const std::string& ip, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = ip.find('.', end) + 1;
  return ip.substr(0, end - 1);
}

}  // namespace

BroadcastArtNetSender::OpenedSocket BroadcastArtNetSender::open_socket(const std::string& ip) {
  OpenedSocket opened;
  opened.socket.enable_broadcast();
  opened.socket.enable_address_reuse();
  if (ip == "0.0.0.0") return opened;
  const auto local = parse_ipv4(ip);
  if (!local) {
    opened.bind_error = std::make_error_code(std::errc::invalid_argument);
    return opened;
  }
  try {
    opened.socket.bind({*local, 0});
  } catch (const std::system_error& error) {
    opened.bind_error = error.code();  // left unbound: the system picks the source
  }
  return opened;
}

BroadcastArtNetSender::BroadcastArtNetSender(const std::string& ip, std::uint16_t target_port)
    : BroadcastArtNetSender(open_socket(ip), _get_broadcast_addr(ip), target_port) {}

BroadcastArtNetSender::BroadcastArtNetSender(const std::string& ip, std::uint16_t target_port,
                                             UdpSocket listener)
    : BroadcastArtNetSender(OpenedSocket{std::move(listener), {}}, _get_broadcast_addr(ip), target_port) {}

// The destination is parsed, never looked up: a text such as "192.168.x.255" must not
// become a name query on the network.
BroadcastArtNetSender::BroadcastArtNetSender(OpenedSocket opened, std::string target_ip,
                                             std::uint16_t target_port)
    : ArtDmxSender(std::move(opened.socket), target_ip, parse_ipv4(target_ip), target_port),
      bind_error_(opened.bind_error) {}

std::string BroadcastArtNetSender::_get_broadcast_addr(const std::string& ip) {
  if (ip == "127.0.0.1") return "127.0.0.1";
  if (ip == "0.0.0.0") return "255.255.255.255";
  const bool four_parts = std::count(ip.begin(), ip.end(), '.') == 3;
  if (four_parts) {
    if (ip.starts_with("2.")) return "2.255.255.255";
    if (ip.starts_with("10.")) return "10.255.255.255";
    if (ip.starts_with("192.168.")) return leading_parts(ip, 3) + ".255";
    if (ip.starts_with("172.")) return leading_parts(ip, 2) + ".255.255";
  }
  return "255.255.255.255";
}

void BroadcastArtNetSender::close() { [[maybe_unused]] const std::error_code ignored = close_socket(); }

}  // namespace lumivane
