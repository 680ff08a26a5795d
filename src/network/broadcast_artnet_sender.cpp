#include "network/broadcast_artnet_sender.h"

#include <algorithm>

namespace lumivane {

namespace {

UdpSocket broadcast_socket(const std::string& ip) {
  UdpSocket socket;
  socket.enable_broadcast();
  socket.enable_address_reuse();
  if (ip != "0.0.0.0") {
    try {
      const auto local = parse_ipv4(ip);
      if (!local) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
      socket.bind({*local, 0});
    } catch (const std::system_error&) {
      // Left unbound: datagrams leave from an address and port the system picks.
    }
  }
  return socket;
}

std::optional<Ipv4Endpoint> endpoint_for(const std::string& ip, std::uint16_t port) {
  if (const auto address = parse_ipv4(ip)) return Ipv4Endpoint{*address, port};
  return std::nullopt;
}

// The text up to (not including) the `count`-th dot.
std::string leading_parts(const std::string& ip, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = ip.find('.', end) + 1;
  return ip.substr(0, end - 1);
}

}  // namespace

BroadcastArtNetSender::BroadcastArtNetSender(const std::string& ip, std::uint16_t target_port)
    : target_ip_(_get_broadcast_addr(ip)),
      target_port_(target_port),
      output_(broadcast_socket(ip), endpoint_for(target_ip_, target_port_)) {}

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

void BroadcastArtNetSender::close() {
  // Swallowed: STOP and the tools close this sender on their way out and could do nothing with it.
  [[maybe_unused]] const std::error_code error = output_.close();
}

}  // namespace lumivane
